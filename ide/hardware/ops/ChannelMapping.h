#pragma once

#include "ChannelAddresses.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

class Hardwareconfig;
class PLC_Project;

// Which channel each requested variable gets: a free channel of the installed
// hardware, a channel of a proposed module, or none yet (a placeholder).
bool areasCompatible(int kindArea, int addressArea, const QString &varType, bool relaxed);
bool channelAcceptsKind(const QString &family, const QJsonObject &row, const QString &kind, const QString &varType,
                        bool relaxed);
bool sameChannel(const QJsonObject &a, const QJsonObject &b);
QHash<QString, QString> preferredAddresses(const QJsonObject &arguments);
QSet<QString> skippedRequirementKeys(const QJsonArray &skipped);
int countKindVariables(const QJsonArray &variables, const QString &kind, int start);
QSet<QString> stringSetFromArray(const QJsonArray &array);
QJsonArray arrayFromStringSet(const QSet<QString> &set);

// The PLC family of the frame's CPU; empty without a frame.
QString frameFamily(const Hardwareconfig *frame);
// Addresses of the candidate rows that the PLC's variables, the user variable
// frame's visible rows and the ladder operands already name.
AddressSet usedAddressesInProject(PLC_Project *plc, const QJsonArray &candidateRows);
AddressSet occupiedAddresses(const Hardwareconfig *frame, const QJsonArray &rows, const QJsonObject &pulseWizard);

// The at, slot, channel and module of a binding: what sameChannel compares.
QJsonObject channelKeyOf(const QJsonObject &binding);
// Row pickers of a recomputation from earlier bindings.
QJsonObject pickRowForVariable(int preferredIndex, const QString &name, const QString &kind, const QJsonArray &rows,
                               QSet<int> *usedIndices, const QString &family);
int firstMatchingFreeRow(const QJsonArray &rows, const QJsonObject &key, const QSet<int> &usedIndices,
                         const AddressSet &occupied);
void markRowUsed(const QJsonObject &binding, const QJsonArray &rows, const QJsonArray &proposed, QSet<int> *usedRows,
                 QSet<int> *usedProposed, AddressSet *occupied);

// The state of one matching pass over the frame's channel rows and the proposed channels.
class ChannelSearch
{
public:
    ChannelSearch(const QString &family, const QJsonArray &rows, const QJsonArray &proposed, const AddressSet &occupied);

    int findChannelAt(const QString &address, const QString &kind, const QString &varType) const;
    int findFreeChannel(const QString &kind, const QString &varType) const;
    QJsonObject takeFreeChannel(const QString &kind, const QString &varType);
    QJsonObject takeProposedChannel(const QString &kind);
    // A free channel, else a proposed one; source names which (placeholder for none).
    QJsonObject takeChannel(const QString &kind, const QString &varType, QString *source);
    // Marks the row's index and address used.
    QJsonObject takeRow(int index);
    void markBindingUsed(const QJsonObject &binding);
    void setProposed(const QJsonArray &proposed) { m_proposed = proposed; }

    AddressSet occupied;
    QSet<int> usedRows;
    QSet<int> usedProposed;

private:
    bool isFree(int index) const;

    QString m_family;
    QJsonArray m_rows;
    QJsonArray m_proposed;
};

// Names the points of the requirements of one call: a requirement's varName element,
// else "IO_n" with a counter from 1, which without varName the user-variables names go before.
class PointNames
{
public:
    explicit PointNames(const QJsonArray &userVariables) : m_userVariables(userVariables) {}
    QString next(const QJsonObject &requirement, int index);
    int userCursor() const { return m_cursor; }

private:
    QJsonArray m_userVariables;
    int m_cursor = 0;
    int m_counter = 1;
};

// The bindings of the propose mode, in requirement order (the propose result's requirement_mappings).
QJsonArray buildRequirementMappings(const QJsonObject &arguments, const Hardwareconfig *frame, const QJsonArray &changes,
                                    const QJsonArray &satisfied, const QSet<QString> &skippedKeys);
