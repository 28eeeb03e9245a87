#pragma once

#include <hardware/ops/ChannelAddresses.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The records and readers behind the slot tree of a hardware proposal review:
// which channel of which module group each mapping and binding lands on.

enum ProposalItemRole {
    SlotNumberRole = Qt::UserRole,
    ItemKindRole = Qt::UserRole + 1,
    AutoSlotRole = Qt::UserRole + 2,
    MappingIndexRole = Qt::UserRole + 3,
    ChannelStatusRole = Qt::UserRole + 6,
    ConflictRole = Qt::UserRole + 7, // bool: a proposed slot that an earlier proposal takes already
};

enum ProposalItemKind { InstalledSlotItem = 0, ProposedSlotItem = 1, ChannelGroupItem = 2, ChannelRowItem = 3 };

enum ChannelStatus { UnassignedChannel = 0, NewBinding = 1, SpareChannel = 2, OccupiedChannel = 3 };

struct ProposalSlotEntry
{
    int sortKey = 0;
    int slot = -1;
    int origin = 0; // 0 installed, 1 proposed
    QString module;
    QString roleText;
    bool autoSlot = false;
    bool conflicting = false;
    QJsonArray mappings;
    QList<int> mappingIndexes;
    QJsonArray bindings;
};

struct ChannelRow
{
    int status = SpareChannel;
    int channel = -1;
    int mappedChannel = -1;
    QString varName;
    QString ioKind;
    QString address;
    bool atPending = false;
    int mappingIndex = -1;
};

struct ModuleDataGroup
{
    QString name;
    QString direction;
    QString dataType;
    int channels = 1;
    int firstChannel = 1;
};

struct ChannelDisplayRow
{
    int status = SpareChannel;
    int channel = -1;
    QString varName;
    QString ioKind;
    QString address;
    int mappingIndex = -1;
};

struct ChannelGroup
{
    QString name;
    QString direction;
    QString dataType;
    QList<ChannelDisplayRow> rows;
};

QList<ChannelRow> collectChannelRows(const ProposalSlotEntry &entry, const AddressSet &projectAddresses,
                                     const AddressSet &pulseAddresses);
QList<ChannelGroup> buildChannelGroups(const ProposalSlotEntry &entry, const AddressSet &projectAddresses,
                                       const AddressSet &pulseAddresses, const QString &family);
QList<ModuleDataGroup> moduleDataGroups(const QString &family, const QString &module);
bool groupAcceptsCategory(const ModuleDataGroup &group, const QString &category);
int channelGroupRank(const ModuleDataGroup &group);
QString channelLabel(const QString &direction, const QString &dataType, int channel, const QString &address);
int addressChannelNumber(const QString &address, int fallback);
QString channelVarNameText(const ChannelDisplayRow &row);

// "di", "do", "analog" or empty for a kind; "di", "do", "analog" or "unknown" for an address.
QString ioCategoryOfKind(const QString &kind);
QString ioCategoryOfAddress(const QString &address);
QString requirementLabel(const QJsonObject &request);

struct AllocationIssueReport
{
    bool hasIssues = false;
    QString userText;
    QString aiText;
};

// The planned mappings, skipped requirements and diagnostics of a propose result as numbered issue lines.
AllocationIssueReport analyzeAllocationIssues(const QJsonObject &proposeResult);
