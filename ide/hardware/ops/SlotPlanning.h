#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

// The slot level of the proposal engine: requirement lists, kind pinning,
// merged slot plans and the channels of proposed modules.
QJsonArray requirementEntries(const QJsonObject &arguments);
// Resolves requested kinds against the family's catalogue; pins records every requested kind.
class RequirementKinds
{
public:
    explicit RequirementKinds(const QJsonArray &moduleRecords) : m_records(moduleRecords) {}
    QJsonObject normalizeRequireIoKind(const QJsonObject &requirement);
    QJsonArray normalizeRequirementKinds(const QJsonArray &entries);
    const QMap<QString, QString> &pins() const { return m_pins; }

private:
    QJsonArray m_records;
    QHash<QString, QString> m_cache;
    QMap<QString, QString> m_pins;
};
QJsonObject pinnedKindDiagnostics(const QJsonObject &document, const QJsonArray &moduleRecords, QJsonArray *diagnostics);

class Hardwareconfig;
// Relative allocation: free channels of the configured hardware serve requirements before new modules do.
void reuseExistingChannels(const Hardwareconfig *frame, const QJsonArray &slotEntries, const QJsonObject &pulseWizard,
                           const QJsonObject &arguments, QJsonArray *remaining, QJsonArray *satisfied);

// New modules for the entries that reuse left: planned module entries, skipped entries and diagnostics.
struct SlotPlan
{
    QJsonArray planned;
    QJsonArray skipped;
    QJsonArray diagnostics;
    bool failed = false; // a resolver failure that ends the proposal
    QString error;
    QString message;
    QJsonArray candidates;
};
SlotPlan planSlotEntries(const QJsonArray &moduleRecords, const QJsonArray &entries, int slotCount, int installedCount);

QJsonObject skippedRequirementEntry(const QJsonObject &request, const QString &error, const QString &message);
// A module without slot that finds none within the slot limit is reported in diagnostics.
QJsonObject mergeSlotPlan(const QJsonObject &layout, const QJsonObject &proposal, QJsonArray *diagnostics = nullptr);
QJsonArray proposedSlotChanges(const QJsonArray &installedSlots, const QJsonArray &mergedSlots);
int installedModuleCount(const QJsonArray &layoutSlots);
int freeExtendSlotCount(const QJsonArray &slotList, int slotCount);
QJsonArray proposedChannels(const QString &family, const QJsonArray &slotList);
