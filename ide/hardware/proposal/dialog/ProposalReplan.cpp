#include "HardwareConfigProposalDialog.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

QComboBox *selectorOf(const QTreeWidget *tree, QTreeWidgetItem *item)
{
    return tree ? qobject_cast<QComboBox *>(tree->itemWidget(item, 2)) : nullptr;
}

QJsonValue valueOr(const QJsonObject &object, const char *key)
{
    return object.contains(QLatin1String(key)) ? object.value(QLatin1String(key)) : QJsonValue(QJsonValue::Undefined);
}

} // namespace

namespace {

AddressSet addressSetOf(const QJsonArray &texts)
{
    AddressSet set;
    for (const QJsonValue &text : texts)
        insertAddress(text.toString(), &set);
    canonicaliseAddressSet(&set);
    return set;
}

} // namespace

void HardwareConfigProposalDialog::loadPulseWizardAddresses()
{
    if (!m_hardwareconfig)
        return;
    QJsonObject wizard = pulseWizard();
    if (wizard.isEmpty())
        wizard = m_requestArgs.value(k("pulse_wizard")).toObject();
    const QJsonArray used = HardwareConfigOps::usedIoAddresses(m_hardwareconfig, wizard);
    m_projectAddressSet = addressSetOf(used);
    m_pulseAddressSet = addressSetOf(HardwareConfigOps::pulseWizardAddresses(m_hardwareconfig, wizard));
    m_mergeCache.channelRows = m_hardwareconfig->ioChannelRows();
    m_mergeCache.installedSlots = m_hardwareconfig->slotLayoutJson().value(k("slots")).toArray();
    m_mergeCache.usedAddressKeys.clear();
    for (const QJsonValue &text : used)
        m_mergeCache.usedAddressKeys.append(text.toString());
    m_mergeCache.proposedChannels = QJsonArray();
    m_mergeCache.slotsText.clear();
    m_mergeCache.valid = true;
}

void HardwareConfigProposalDialog::ensureMergeCache()
{
    if (!m_hardwareconfig || m_mergeCache.valid)
        return;
    QJsonObject document = m_requestArgs;
    const QJsonObject wizard = pulseWizard();
    if (!wizard.isEmpty())
        document.insert(k("pulse_wizard"), wizard);
    fillProposalSnapshot(m_hardwareconfig, document, &m_mergeCache);
}

QJsonObject HardwareConfigProposalDialog::mergeProposal(const QJsonArray &slotLayout, const QJsonArray &variables,
                                                        const QJsonObject &document, const QJsonArray &hints)
{
    return HardwareConfigOps::mergeProposal(m_hardwareconfig, slotLayout, variables, document, hints, &m_mergeCache);
}

void HardwareConfigProposalDialog::scheduleReplan()
{
    if (!m_replanning && m_replanTimer)
        m_replanTimer->start();
}

bool HardwareConfigProposalDialog::replanProposal()
{
    if (!m_hardwareconfig || m_replanning)
        return false;
    // The plan holds one module per slot: a later proposal for a taken slot stays out of it and is kept as it is.
    if (!m_proposedSlotItems.isEmpty())
        collectProposedSlotsFromTree();
    QJsonArray conflicting;
    for (const QPair<int, int> &conflict : slotConflicts(m_proposedSlotChanges))
        conflicting.append(m_proposedSlotChanges.at(conflict.second));
    const QJsonArray variables = collectHardwareVariables();
    const QJsonArray previous = m_currentMappings;
    QJsonObject document = m_requestArgs;
    const QJsonObject wizard = pulseWizard();
    if (!wizard.isEmpty())
        document.insert(k("pulse_wizard"), wizard);
    ensureMergeCache();
    const QJsonArray layout = currentSlotLayout();
    const QByteArray layoutText = QJsonDocument(layout).toJson(QJsonDocument::Compact);
    const bool layoutChanged = layoutText != m_lastSlotsJson;
    QJsonArray hints;
    if (!layoutChanged || m_lastSlotsJson.isEmpty()) {
        // A mapping cannot keep a channel of a module that left the layout: a deleted slot, another module
        // chosen in a slot's selector, or a renumbered module now standing in the deleted one's slot.
        QMap<int, QString> inLayout;
        for (const QJsonValue &value : layout)
            inLayout.insert(jsonInt(value.toObject().value(k("slot")), -1), value.toObject().value(k("module")).toString().trimmed());
        for (const QJsonValue &value : previous) {
            const int slot = jsonInt(value.toObject().value(k("slot")), -1);
            const QString module = value.toObject().value(k("module")).toString().trimmed();
            const auto there = inLayout.constFind(slot);
            if (slot < 0
                || (there != inLayout.constEnd()
                    && (module.isEmpty() || there->isEmpty() || module.compare(*there, Qt::CaseInsensitive) == 0)))
                hints.append(value);
        }
    }
    if (m_suppressAutoAddModule)
        document.insert(k("allow_auto_add_module"), false);

    const QJsonObject result = mergeProposal(layout, variables, document, hints);
    if (result.value(k("ok")) != QJsonValue(true))
        return false;

    m_lastSlotsJson = layoutText;
    const QJsonArray mappings = result.value(k("requirement_mappings")).toArray();
    const bool same = sameMappings(previous, mappings);
    const bool namesOnly = !same && onlyNamesChanged(previous, mappings);
    m_replanning = true;
    m_currentMappings = mappings;
    m_resultMappings = mappings;
    m_proposedSlotChanges = result.value(k("proposed_slot_changes")).toArray();
    for (const QJsonValue &change : qAsConst(conflicting))
        m_proposedSlotChanges.append(change);
    m_unsupportedAssignments = result.value(k("unsupported_assignments")).toArray();
    if (!(same && !layoutChanged)) {
        if (namesOnly && !layoutChanged) {
            refreshChannelVariableNames(mappings);
        } else {
            rebuildSlotTree();
            rewireSlotModuleSelectors();
        }
    }
    m_replanning = false;
    return true;
}

void HardwareConfigProposalDialog::replanAfterSlotChange()
{
    m_lastSlotsJson.clear();
    m_proposedSlotItems.clear();
    if (m_hardwareconfig && replanProposal())
        return;
    // Without a plan the tree still shows the slots before the edit; rebuild it from the edited state so the
    // slots a confirmation collects are the ones the user sees.
    m_replanning = true;
    rebuildSlotTree();
    rewireSlotModuleSelectors();
    m_replanning = false;
}

void HardwareConfigProposalDialog::collectProposedSlotsFromTree()
{
    QJsonArray collected;
    for (QTreeWidgetItem *item : qAsConst(m_proposedSlotItems)) {
        if (!item)
            continue;
        const bool autoSlot = item->data(0, AutoSlotRole).toBool();
        const int slot = item->data(0, SlotNumberRole).toInt();
        QComboBox *selector = selectorOf(m_slotTree, item);
        QString module = selector ? selector->currentText().trimmed() : QString();
        if (module.isEmpty())
            module = item->text(2).trimmed();
        if (module.isEmpty())
            continue;
        QJsonObject entry;
        if (!autoSlot && slot > 0)
            entry.insert(k("slot"), slot);
        entry.insert(k("module"), module);
        collected.append(entry);
    }
    m_proposedSlotChanges = collected;
}

void HardwareConfigProposalDialog::normalizeProposedSlots()
{
    QSet<int> occupied;
    for (const QJsonValue &value : m_existingSlots) {
        const int slot = jsonInt(value.toObject().value(k("slot")), 0);
        if (slot > 0)
            occupied.insert(slot);
    }
    struct Entry
    {
        int slot;
        QString module;
    };
    QList<Entry> entries;
    for (const QJsonValue &value : m_proposedSlotChanges) {
        const QJsonObject change = value.toObject();
        const QString module = change.value(k("module")).toString().trimmed();
        if (!module.isEmpty())
            entries.append({jsonInt(change.value(k("slot")), 0), module});
    }
    const auto key = [](const Entry &e) { return e.slot < 1 ? 1000000 : e.slot; };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return key(a) < key(b); });

    QJsonArray emitted;
    QMap<int, int> moved;
    int n = 1;
    for (const Entry &entry : qAsConst(entries)) {
        if (n > m_maxSlots)
            break;
        while (occupied.contains(n))
            ++n;
        if (n > m_maxSlots)
            break;
        emitted.append(QJsonObject{{k("slot"), n}, {k("module"), entry.module}});
        if (entry.slot > 0)
            moved.insert(entry.slot, n);
        occupied.insert(n);
        ++n;
    }

    bool unchanged = emitted.size() == m_proposedSlotChanges.size();
    for (int i = 0; unchanged && i < emitted.size(); ++i) {
        const QJsonObject a = emitted.at(i).toObject();
        const QJsonObject b = m_proposedSlotChanges.at(i).toObject();
        unchanged = jsonInt(a.value(k("slot")), 0) == jsonInt(b.value(k("slot")), 0)
            && a.value(k("module")).toString() == b.value(k("module")).toString();
    }
    if (unchanged)
        return;
    m_proposedSlotChanges = emitted;
    if (moved.isEmpty())
        return;
    QJsonArray mappings;
    for (const QJsonValue &value : m_currentMappings) {
        QJsonObject mapping = value.toObject();
        const int slot = jsonInt(mapping.value(k("slot")), -1);
        if (moved.contains(slot))
            mapping.insert(k("slot"), moved.value(slot));
        mappings.append(mapping);
    }
    m_currentMappings = mappings;
    m_resultMappings = mappings;
}

QJsonArray HardwareConfigProposalDialog::currentSlotLayout() const
{
    QMap<int, QString> modules;
    QSet<int> proposed;
    for (const QJsonValue &value : m_existingSlots) {
        const QJsonObject slot = value.toObject();
        const int number = jsonInt(slot.value(k("slot")), -1);
        if (number >= 0)
            modules.insert(number, slot.value(k("module")).toString().trimmed());
    }
    // A slot holds the module of its first proposal; later ones for it wait for the user.
    for (const QJsonValue &value : m_proposedSlotChanges) {
        const QJsonObject change = value.toObject();
        const int number = jsonInt(change.value(k("slot")), 0);
        const QString module = change.value(k("module")).toString().trimmed();
        if (number > 0 && !module.isEmpty() && !proposed.contains(number)) {
            modules.insert(number, module);
            proposed.insert(number);
        }
    }
    if (m_slotTree) {
        for (QTreeWidgetItem *item : m_proposedSlotItems) {
            const int number = item->data(0, SlotNumberRole).toInt();
            QComboBox *selector = selectorOf(m_slotTree, item);
            if (number > 0 && proposed.contains(number) && !item->data(0, ConflictRole).toBool() && selector
                && !selector->currentText().trimmed().isEmpty())
                modules.insert(number, selector->currentText().trimmed());
        }
    }
    QJsonArray layout;
    for (auto it = modules.cbegin(); it != modules.cend(); ++it)
        layout.append(QJsonObject{{k("slot"), it.key()}, {k("module"), it.value()}});
    return layout;
}

QJsonArray HardwareConfigProposalDialog::collectHardwareVariables() const
{
    QJsonArray variables;
    if (!m_hardwareVariableTable)
        return variables;
    for (int row = 0; row < m_hardwareVariableTable->rowCount(); ++row) {
        const QTableWidgetItem *nameItem = m_hardwareVariableTable->item(row, 0);
        const QString name = nameItem ? nameItem->text().trimmed() : QString();
        const QString kind = currentKind(qobject_cast<QComboBox *>(m_hardwareVariableTable->cellWidget(row, 1)));
        if (name.isEmpty() || kind.isEmpty())
            continue;
        QJsonObject entry{{k("var_name"), name}, {k("io_kind"), kind}};
        const QTableWidgetItem *commentItem = m_hardwareVariableTable->item(row, 3);
        const QString comment = commentItem ? commentItem->text().trimmed() : QString();
        if (!comment.isEmpty())
            entry.insert(k("comment"), comment);
        variables.append(entry);
    }
    return variables;
}

QJsonArray HardwareConfigProposalDialog::collectUserVariables() const
{
    QJsonArray variables;
    if (!m_userVariableTable)
        return variables;
    for (int row = 0; row < m_userVariableTable->rowCount(); ++row) {
        const QTableWidgetItem *nameItem = m_userVariableTable->item(row, 0);
        const QString name = nameItem ? nameItem->text().trimmed() : QString();
        if (name.isEmpty())
            continue;
        auto *selector = qobject_cast<QComboBox *>(m_userVariableTable->cellWidget(row, 1));
        QJsonObject entry{{k("name"), name}, {k("type"), selector ? selector->currentText().trimmed() : QStringLiteral("REAL")}};
        const QTableWidgetItem *commentItem = m_userVariableTable->item(row, 2);
        const QString comment = commentItem ? commentItem->text().trimmed() : QString();
        if (!comment.isEmpty())
            entry.insert(k("comment"), comment);
        variables.append(entry);
    }
    return variables;
}

QList<QPair<int, int>> HardwareConfigProposalDialog::slotConflicts(const QJsonArray &slotChanges)
{
    QList<QPair<int, int>> conflicts;
    QMap<int, int> first; // slot -> position of its first proposal
    for (int index = 0; index < slotChanges.size(); ++index) {
        const QJsonObject change = slotChanges.at(index).toObject();
        const QJsonValue slot = change.value(k("slot"));
        if (!slot.isDouble() || slot.toInt() < 1 || change.value(k("module")).toString().trimmed().isEmpty())
            continue;
        const auto earlier = first.constFind(slot.toInt());
        if (earlier != first.constEnd())
            conflicts.append({*earlier, index});
        else
            first.insert(slot.toInt(), index);
    }
    return conflicts;
}

bool HardwareConfigProposalDialog::sameBinding(const QJsonObject &a, const QJsonObject &b)
{
    for (const char *key : {"io_kind", "at", "slot", "channel", "placeholder", "at_pending"}) {
        if (valueOr(a, key) != valueOr(b, key))
            return false;
    }
    return true;
}

bool HardwareConfigProposalDialog::sameMappings(const QJsonArray &a, const QJsonArray &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject x = a.at(i).toObject(), y = b.at(i).toObject();
        if (!sameBinding(x, y) || x.value(k("var_name")) != y.value(k("var_name")))
            return false;
    }
    return true;
}

bool HardwareConfigProposalDialog::onlyNamesChanged(const QJsonArray &a, const QJsonArray &b)
{
    if (a.size() != b.size())
        return false;
    bool renamed = false;
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject x = a.at(i).toObject(), y = b.at(i).toObject();
        if (!sameBinding(x, y))
            return false;
        renamed = renamed || x.value(k("var_name")) != y.value(k("var_name"));
    }
    return renamed;
}

void HardwareConfigProposalDialog::refreshChannelVariableNames(const QJsonArray &mappings)
{
    if (!m_slotTree)
        return;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < m_slotTree->topLevelItemCount(); ++i)
        pending.append(m_slotTree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        for (int child = 0; child < item->childCount(); ++child)
            pending.append(item->child(child));
        const QVariant index = item->data(0, MappingIndexRole);
        if (item->data(0, ItemKindRole).toInt() != ChannelRowItem || !index.isValid())
            continue;
        const int i = index.toInt();
        if (i >= 0 && i < mappings.size()) {
            item->setText(1, mappings.at(i).toObject().value(k("var_name")).toString().trimmed());
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
}

void HardwareConfigProposalDialog::rewireSlotModuleSelectors()
{
    for (QTreeWidgetItem *item : qAsConst(m_proposedSlotItems)) {
        QComboBox *selector = selectorOf(m_slotTree, item);
        if (!selector)
            continue;
        disconnect(selector, nullptr, this, nullptr);
        connect(selector, QOverload<int>::of(&QComboBox::activated), this, &HardwareConfigProposalDialog::scheduleReplan);
    }
}
