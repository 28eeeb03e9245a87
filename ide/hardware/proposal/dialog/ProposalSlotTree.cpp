#include "HardwareConfigProposalDialog.h"

#include <agent/base/IoKindCatalog.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QMap>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>

namespace {

QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

// Unassigned channels and conflicting slots.
const QColor kMissingBackground(255, 210, 210);

void colourRow(QTreeWidgetItem *item, int status)
{
    QColor background;
    switch (status) {
    case UnassignedChannel:
        background = kMissingBackground;
        item->setForeground(1, QBrush(Qt::darkRed));
        break;
    case NewBinding:
        background = QColor(220, 255, 220);
        break;
    case OccupiedChannel:
        background = QColor(255, 255, 200);
        break;
    default:
        return;
    }
    for (int column = 0; column < 3; ++column)
        item->setBackground(column, background);
}

void addChannelRowItem(QTreeWidgetItem *groupItem, const ChannelDisplayRow &row, const QString &direction,
                       const QString &dataType)
{
    auto *item = new QTreeWidgetItem(groupItem);
    item->setData(0, ItemKindRole, ChannelRowItem);
    item->setData(0, ChannelStatusRole, row.status);
    if (row.mappingIndex >= 0)
        item->setData(0, MappingIndexRole, row.mappingIndex);
    item->setText(0, row.channel < 1 ? QStringLiteral("?") : channelLabel(direction, dataType, row.channel, row.address));
    item->setText(1, channelVarNameText(row));
    item->setText(2, IoKindCatalog::instance().labelFor(row.ioKind));
    colourRow(item, row.status);
}

void addChannelGroupItems(QTreeWidgetItem *slotItem, QList<ChannelGroup> groups)
{
    const auto rank = [](const ChannelGroup &g) { return channelGroupRank({g.name, g.direction, g.dataType, 1, 1}); };
    std::stable_sort(groups.begin(), groups.end(), [&](const ChannelGroup &a, const ChannelGroup &b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a.name < b.name;
    });
    for (const ChannelGroup &group : groups) {
        auto *groupItem = new QTreeWidgetItem(slotItem);
        groupItem->setData(0, ItemKindRole, ChannelGroupItem);
        groupItem->setText(0, group.name);
        groupItem->setText(2, group.name);
        for (const ChannelDisplayRow &row : group.rows)
            addChannelRowItem(groupItem, row, group.direction, group.dataType);
        groupItem->setExpanded(true);
    }
}

} // namespace

void HardwareConfigProposalDialog::rebuildSlotTree()
{
    if (!m_slotTree)
        return;
    m_slotTree->clear();
    m_proposedSlotItems.clear();

    QMap<int, ProposalSlotEntry> entries;
    const auto entryAt = [&](int key) -> ProposalSlotEntry & { return entries[key]; };
    for (const QJsonValue &value : m_existingSlots) {
        const QJsonObject slot = value.toObject();
        const int key = jsonInt(slot.value(k("slot")), 0);
        ProposalSlotEntry &entry = entryAt(key);
        entry.slot = key;
        entry.origin = 0;
        entry.module = slot.value(k("module")).toString().trimmed();
        entry.roleText = key == 0 || slot.value(k("role")).toString().trimmed() == QLatin1String("coupler") ? tr("Coupler")
                                                                                                           : tr("Expansion");
    }
    int autoKey = 90000;
    // A later proposal for a slot stands apart: sharing the entry would hide one of the two.
    int conflictKey = 100000;
    QSet<int> conflicting;
    for (const QPair<int, int> &conflict : slotConflicts(m_proposedSlotChanges))
        conflicting.insert(conflict.second);
    for (int index = 0; index < m_proposedSlotChanges.size(); ++index) {
        const QJsonObject change = m_proposedSlotChanges.at(index).toObject();
        const QJsonValue slotValue = change.value(k("slot"));
        const bool numbered = slotValue.isDouble() && slotValue.toInt() > 0;
        const bool conflict = conflicting.contains(index);
        const int key = conflict ? conflictKey++ : numbered ? slotValue.toInt() : autoKey++;
        ProposalSlotEntry &entry = entryAt(key);
        entry.slot = numbered ? slotValue.toInt() : -1;
        entry.origin = 1;
        entry.module = change.value(k("module")).toString().trimmed();
        entry.autoSlot = !numbered;
        entry.conflicting = conflict;
    }
    for (int index = 0; index < m_currentMappings.size(); ++index) {
        const QJsonObject mapping = m_currentMappings.at(index).toObject();
        int key = jsonInt(mapping.value(k("slot")), -1);
        if (key < 0)
            key = 99999;
        ProposalSlotEntry &entry = entryAt(key);
        entry.slot = key == 99999 ? -1 : key;
        entry.mappings.append(mapping);
        entry.mappingIndexes.append(index);
        if (entry.module.isEmpty())
            entry.module = mapping.value(k("module")).toString().trimmed();
    }
    for (const QJsonValue &value : m_proposeResult.value(k("hardware_bindings")).toArray()) {
        const QJsonObject binding = value.toObject();
        const int key = jsonInt(binding.value(k("slot")), -1);
        if (key < 0)
            continue;
        const bool fresh = !entries.contains(key);
        ProposalSlotEntry &entry = entryAt(key);
        if (fresh)
            entry.slot = key;
        entry.bindings.append(binding);
    }

    QList<ProposalSlotEntry> kept;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        ProposalSlotEntry entry = it.value();
        if (entry.module.isEmpty() && entry.mappings.isEmpty() && entry.bindings.isEmpty())
            continue;
        entry.sortKey = entry.slot == 0 ? 0
            : entry.slot < 0            ? 900000
                                        : entry.slot * 10 + (entry.conflicting ? 5 : entry.origin == 0 ? 1 : 0);
        kept.append(entry);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ProposalSlotEntry &a, const ProposalSlotEntry &b) { return a.sortKey < b.sortKey; });
    for (const ProposalSlotEntry &entry : kept)
        addSlotItem(entry);

    if (m_slotTree->topLevelItemCount() == 0)
        new QTreeWidgetItem(m_slotTree, {tr("No hardware configuration data")});
}

void HardwareConfigProposalDialog::addSlotItem(const ProposalSlotEntry &entry)
{
    const bool proposed = entry.origin == 1;
    const QString status = entry.conflicting ? tr("Conflicting") : proposed ? tr("Proposed") : tr("Installed");
    const QString module = entry.module.isEmpty() ? QStringLiteral("-") : entry.module;
    auto *item = new QTreeWidgetItem(m_slotTree);
    if (entry.slot < 0)
        item->setText(0, proposed ? tr("Slot (auto) — %1 (%2)").arg(module, status) : tr("Unassigned Slot"));
    else
        item->setText(0, tr("Slot %1 — %2 (%3)").arg(entry.slot).arg(module, status));
    item->setData(0, SlotNumberRole, entry.slot);
    item->setData(0, ItemKindRole, entry.origin);
    item->setData(0, AutoSlotRole, entry.autoSlot);
    item->setData(0, ConflictRole, entry.conflicting);
    if (entry.conflicting) {
        item->setToolTip(0, tr("Another proposed module takes slot %1 already.").arg(entry.slot));
        for (int column = 0; column < 3; ++column)
            item->setBackground(column, kMissingBackground);
    }

    if (entry.slot == 0) {
        item->setText(2, tr("Coupler"));
    } else if (proposed) {
        auto *selector = new QComboBox;
        selector->setObjectName(QStringLiteral("slotModuleSelector"));
        selector->addItems(m_expansionModules);
        if (!entry.module.isEmpty()) {
            int index = selector->findText(entry.module, Qt::MatchFixedString);
            if (index < 0) {
                selector->insertItem(0, entry.module);
                index = 0;
            }
            selector->setCurrentIndex(index);
        }
        m_slotTree->setItemWidget(item, 2, selector);
        m_proposedSlotItems.append(item);
    } else {
        const QString type = m_moduleTypes.value(entry.module);
        item->setText(2, type.isEmpty() ? entry.roleText : type);
    }

    const QList<ChannelGroup> groups = buildChannelGroups(entry, m_projectAddressSet, m_pulseAddressSet, m_plcFamily);
    const bool anyRow = std::any_of(groups.begin(), groups.end(), [](const ChannelGroup &g) { return !g.rows.isEmpty(); });
    if (anyRow) {
        addChannelGroupItems(item, groups);
    } else {
        auto *none = new QTreeWidgetItem(item, {tr("(No channels)"), QStringLiteral("-"), QStringLiteral("-")});
        none->setData(0, ItemKindRole, ChannelRowItem);
    }
    item->setExpanded(true);
}
