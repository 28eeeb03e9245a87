/*
 * Fills and edits the two variable tables of the hardware proposal dialog, and adds or deletes
 * slots in its slot tree. The fill methods turn JSON rows into cells and selector widgets; the
 * button handlers then add, remove or convert rows directly in the tables, which hold the user's
 * edits. Each wired kind selector stores its own row number, so inserting or removing hardware
 * rows must be followed by rewireHardwareKindSelectors. Slot edits first collect the tree into
 * m_proposedSlotChanges, change that array and then re-plan. User variables stay out of the plan,
 * so adding or removing them schedules nothing.
 */
#include "HardwareConfigProposalDialog.h"

#include <agent/base/IoKindCatalog.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/ops/ChannelAddresses.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <QComboBox>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Wraps the characters without copying them, so the key must outlive the result. The callers here
// pass string literals, which do.
QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

// The selector shows the types in this order. REAL has to stay in the list: makeTypeSelector looks
// it up as its fallback, and without it the index would be -1 and nothing would be selected.
const QStringList &userVarTypes()
{
    static const QStringList types{QStringLiteral("BOOL"), QStringLiteral("INT"), QStringLiteral("DINT"),
                                   QStringLiteral("REAL"), QStringLiteral("STRING")};
    return types;
}

void setUpTable(QTableWidget *table, const QStringList &headers, int rows)
{
    // The columns have to exist before the labels are set, because labels are applied to existing
    // columns only.
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(rows);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setAlternatingRowColors(true);
}

// Must run after setUpTable, since a resize mode can only be given to a column that exists. The
// user can drag the width of column 0, stretchColumn takes the remaining space and the other
// columns fit their contents.
void setUpHeader(QTableWidget *table, int nameColumnWidth, int stretchColumn)
{
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(48);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    for (int column = 1; column < table->columnCount(); ++column)
        header->setSectionResizeMode(column, column == stretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // A requested width of 100 becomes 120, while 200 stays 200.
    table->setColumnWidth(0, std::max(nameColumnWidth, 120));
}

// For the type column of the hardware table: its text follows from the IO kind, and
// onHardwareKindChanged would overwrite anything typed there.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A cell without an item reads as empty. Cells filled through setCellWidget get no item here, so
// IO kinds and user types cannot be read this way.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

// With an empty kind the first entry stays selected, as a combo box selects the first item it
// receives: for kinds di and do, an empty value ends up as di.
QComboBox *HardwareConfigProposalDialog::makeKindSelector(const QStringList &kindIds, const QString &current)
{
    auto *selector = new QComboBox;
    selector->setObjectName(QStringLiteral("ioKindSelector"));
    for (const QString &id : kindIds)
        selector->addItem(IoKindCatalog::instance().labelFor(id), id);
    const QString kind = current.trimmed();
    // The match is case-sensitive, so "DI" does not find "di" and would be listed as an entry of
    // its own.
    const int index = selector->findData(kind, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        selector->setCurrentIndex(index);
    } else if (!kind.isEmpty()) {
        // A kind outside the list is kept rather than replaced. The insertion moves the old
        // selection down to index 1, so the new entry has to be selected explicitly.
        selector->insertItem(0, IoKindCatalog::instance().labelFor(kind), kind);
        selector->setCurrentIndex(0);
    }
    return selector;
}

QComboBox *HardwareConfigProposalDialog::makeTypeSelector(const QString &type)
{
    auto *selector = new QComboBox;
    selector->setObjectName(QStringLiteral("typeSelector"));
    selector->addItems(userVarTypes());
    QString wanted = type.trimmed();
    if (wanted.isEmpty())
        wanted = QStringLiteral("REAL");
    // MatchFixedString ignores case, so "real" finds REAL. A type that is not offered, such as
    // LREAL, gives -1 and falls back to REAL.
    int index = selector->findText(wanted, Qt::MatchFixedString);
    if (index < 0)
        index = userVarTypes().indexOf(QStringLiteral("REAL"));
    selector->setCurrentIndex(index);
    return selector;
}

// Returns the id stored with the entry, not the label shown. The label serves only when an entry
// has no id, and a null selector gives an empty string.
QString HardwareConfigProposalDialog::currentKind(const QComboBox *selector)
{
    if (!selector)
        return QString();
    const QString data = selector->currentData(Qt::UserRole).toString();
    return (data.isEmpty() ? selector->currentText() : data).trimmed();
}

// The type column shows the "type" of the JSON row as it is; it is derived from the kind only when
// the kind changes or a row is added by hand. The selectors are not connected here, which is the
// job of rewireHardwareKindSelectors.
void HardwareConfigProposalDialog::fillHardwareVariableTable(QTableWidget *table, const QJsonArray &rows,
                                                             const QStringList &kindIds, int nameColumnWidth)
{
    if (!table)
        return;
    setUpTable(table, {tr("Variable Name"), tr("IO Type"), tr("Variable Type"), tr("Description")}, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        table->setItem(i, 0, new QTableWidgetItem(row.value(k("name")).toString()));
        table->setCellWidget(i, 1, makeKindSelector(kindIds, row.value(k("io_kind")).toString()));
        table->setItem(i, 2, readOnlyItem(row.value(k("type")).toString()));
        table->setItem(i, 3, new QTableWidgetItem(row.value(k("comment")).toString()));
    }
    setUpHeader(table, nameColumnWidth, 3);
}

void HardwareConfigProposalDialog::fillUserVariableTable(QTableWidget *table, const QJsonArray &rows, int nameColumnWidth)
{
    if (!table)
        return;
    setUpTable(table, {tr("Variable Name"), tr("Variable Type"), tr("Description")}, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        table->setItem(i, 0, new QTableWidgetItem(row.value(k("name")).toString()));
        table->setCellWidget(i, 1, makeTypeSelector(row.value(k("type")).toString()));
        table->setItem(i, 2, new QTableWidgetItem(row.value(k("comment")).toString()));
    }
    setUpHeader(table, nameColumnWidth, 2);
}

// Appends at the end, so existing row numbers stay valid. The new selector has no connection until
// the caller rewires.
void HardwareConfigProposalDialog::addHardwareVariableRow(QTableWidget *table, const QStringList &kindIds,
                                                          const QString &name, const QString &kind,
                                                          const QString &comment)
{
    if (!table)
        return;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(name));
    table->setCellWidget(row, 1, makeKindSelector(kindIds, kind));
    table->setItem(row, 2, readOnlyItem(varTypeForIoKind(kind)));
    table->setItem(row, 3, new QTableWidgetItem(comment));
}

void HardwareConfigProposalDialog::addUserVariableRow(QTableWidget *table, const QString &name, const QString &type,
                                                      const QString &comment)
{
    if (!table)
        return;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(name));
    table->setCellWidget(row, 1, makeTypeSelector(type));
    table->setItem(row, 2, new QTableWidgetItem(comment));
}

// Returns row numbers in descending order, each once. Without selected items the current row
// stands in, and without that the list is empty.
QList<int> HardwareConfigProposalDialog::selectedRows(const QTableWidget *table)
{
    QList<int> rows;
    if (!table)
        return rows;
    // A selected row yields one item per filled cell, hence the check for duplicates.
    for (const QTableWidgetItem *item : table->selectedItems()) {
        if (!rows.contains(item->row()))
            rows.append(item->row());
    }
    if (rows.isEmpty() && table->currentRow() >= 0)
        rows.append(table->currentRow());
    // Callers remove rows in this order: with rows 0 and 2 selected, removing 2 first leaves row 0
    // where it was.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

// Compares trimmed names without regard to case. An empty name never counts as present, and a
// skipRow of -1 skips nothing.
bool HardwareConfigProposalDialog::nameInColumn(const QTableWidget *table, int column, const QString &name, int skipRow)
{
    const QString wanted = name.trimmed();
    if (!table || wanted.isEmpty())
        return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (row != skipRow && cellText(table, row, column).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Run this after every insertion or removal of hardware rows, or a selector would write the type
// into the row it used to stand in.
void HardwareConfigProposalDialog::rewireHardwareKindSelectors()
{
    m_wiredKindSelectorRows.clear();
    if (!m_hardwareVariableTable)
        return;
    for (int row = 0; row < m_hardwareVariableTable->rowCount(); ++row) {
        auto *selector = qobject_cast<QComboBox *>(m_hardwareVariableTable->cellWidget(row, 1));
        if (!selector)
            continue;
        // Removes the connection of an earlier pass. Without this a selector would call the
        // handler once for each rewiring it has been through.
        disconnect(selector, nullptr, this, nullptr);
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, selector](int) { onHardwareKindChanged(selector); });
        selector->setProperty("hwVarRow", row);
        m_wiredKindSelectorRows.insert(row);
    }
}

// Reached only through the connections made above, so the table exists. The bounds check covers a
// stored row number that no longer fits the table.
void HardwareConfigProposalDialog::onHardwareKindChanged(QComboBox *selector)
{
    const int row = selector->property("hwVarRow").toInt();
    if (row >= 0 && row < m_hardwareVariableTable->rowCount()) {
        if (QTableWidgetItem *type = m_hardwareVariableTable->item(row, 2))
            type->setText(varTypeForIoKind(currentKind(selector)));
    }
    scheduleReplan();
}

void HardwareConfigProposalDialog::onAddHardwareVariable()
{
    if (!m_hardwareVariableTable)
        return;
    // The counter only moves forward: after DI_1 has been added and renamed, the next row is still
    // DI_2.
    const QString name = QStringLiteral("DI_%1").arg(m_nextHardwareVariableNumber++);
    addHardwareVariableRow(m_hardwareVariableTable, m_ioKindIds, name, QStringLiteral("di"), QString());
    rewireHardwareKindSelectors();
    scheduleReplan();
}

void HardwareConfigProposalDialog::onAddUserVariable()
{
    addUserVariableRow(m_userVariableTable, QString(), QStringLiteral("REAL"), QString());
}

void HardwareConfigProposalDialog::onRemoveHardwareVariables()
{
    removeVariables(m_hardwareVariableTable, tr("Select one or more hardware variable rows first."));
}

void HardwareConfigProposalDialog::onRemoveUserVariables()
{
    removeVariables(m_userVariableTable, tr("Select one or more user variable rows first."));
}

// Serves both tables; nothingSelected is the text shown when there is no row to remove.
void HardwareConfigProposalDialog::removeVariables(QTableWidget *table, const QString &nothingSelected)
{
    if (!table)
        return;
    const QList<int> rows = selectedRows(table);
    if (rows.isEmpty()) {
        showMessage(ModernMessageBox::Information, this, tr("Remove Selected"), nothingSelected);
        return;
    }
    // The table's own signals are held back so that handlers connected to it do not run for each
    // removed row. The rows come in descending order, so the numbers still to be removed stay
    // valid.
    table->blockSignals(true);
    for (int row : rows)
        table->removeRow(row);
    table->blockSignals(false);
    // Only the hardware rows take part in the plan.
    if (table == m_hardwareVariableTable) {
        rewireHardwareKindSelectors();
        scheduleReplan();
    }
}

namespace {

// Holds what survives a conversion. The IO kind is not carried over, and type stays empty on the
// way to the hardware table.
struct ConvertedRow
{
    QString name;
    QString type;
    QString comment;
};

} // namespace

// The selected rows of one table as entries for the other; false after a warning, with nothing changed.
static bool takeConvertibleRows(QWidget *parent, const QTableWidget *from, const QTableWidget *to, const QList<int> &rows,
                                bool toUser, QList<ConvertedRow> *taken)
{
    const QString title = HardwareConfigProposalDialog::tr("Convert Variable");
    // Holds lower-case names, so "Motor" and "motor" in one selection count as duplicates.
    QSet<QString> names;
    for (int row : rows) {
        const QString name = cellText(from, row, 0);
        QString problem;
        if (name.isEmpty())
            problem = HardwareConfigProposalDialog::tr("Variable name cannot be empty.");
        else if (HardwareConfigProposalDialog::nameInColumn(to, 0, name, -1))
            problem = (toUser ? HardwareConfigProposalDialog::tr("Variable name \"%1\" already exists in user variables.")
                              : HardwareConfigProposalDialog::tr("Variable name \"%1\" already exists in hardware variables."))
                          .arg(name);
        else if (names.contains(name.toLower()))
            problem = HardwareConfigProposalDialog::tr("Variable name \"%1\" is duplicated in the selection.").arg(name);
        if (!problem.isEmpty()) {
            HardwareConfigProposalDialog::showMessage(ModernMessageBox::Warning, parent, title, problem);
            return false;
        }
        names.insert(name.toLower());
        ConvertedRow entry;
        entry.name = name;
        if (toUser) {
            // The text is passed on as shown. A type the user table does not offer, such as UINT,
            // becomes REAL later in makeTypeSelector.
            entry.type = cellText(from, row, 2);
            if (entry.type.isEmpty())
                entry.type = QStringLiteral("REAL");
            entry.comment = from->item(row, 3) ? from->item(row, 3)->text() : QString();
        } else {
            entry.comment = from->item(row, 2) ? from->item(row, 2)->text() : QString();
        }
        taken->append(entry);
    }
    return true;
}

void HardwareConfigProposalDialog::onConvertToUserVariable()
{
    convertVariables(true);
}

void HardwareConfigProposalDialog::onConvertToHardwareVariable()
{
    convertVariables(false);
}

void HardwareConfigProposalDialog::convertVariables(bool toUser)
{
    if (!m_hardwareVariableTable || !m_userVariableTable)
        return;
    QTableWidget *from = toUser ? m_hardwareVariableTable : m_userVariableTable;
    QTableWidget *to = toUser ? m_userVariableTable : m_hardwareVariableTable;
    const QList<int> rows = selectedRows(from);
    if (rows.isEmpty()) {
        showMessage(ModernMessageBox::Information, this, tr("Convert Variable"),
                    toUser ? tr("Select one or more hardware variable rows first.")
                           : tr("Select one or more user variable rows first."));
        return;
    }
    QList<ConvertedRow> taken;
    // All rows are checked before the first one is removed, so a refused name leaves both tables
    // untouched.
    if (!takeConvertibleRows(this, from, to, rows, toUser, &taken))
        return;
    from->blockSignals(true);
    to->blockSignals(true);
    for (int row : rows)
        from->removeRow(row);
    // The rows were taken from the bottom up, so walking backwards restores their order: rows 0
    // and 2 were taken as 2, 0 and are appended as 0, 2. A variable that becomes a hardware
    // variable starts as kind di.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it) {
        if (toUser)
            addUserVariableRow(to, it->name, it->type, it->comment);
        else
            addHardwareVariableRow(to, m_ioKindIds, it->name, QStringLiteral("di"), it->comment);
    }
    from->blockSignals(false);
    to->blockSignals(false);
    rewireHardwareKindSelectors();
    scheduleReplan();
}

// Stops at the first clash and reports it through message, which may be null. Hardware names are
// collected first, so that the second loop can check user names against both sets. Case is
// ignored, and the text quotes the later spelling.
bool HardwareConfigProposalDialog::validateVariableNames(QString *message) const
{
    QSet<QString> hardwareNames, userNames;
    const auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    for (const QJsonValue &value : collectHardwareVariables()) {
        const QString name = value.toObject().value(k("var_name")).toString().trimmed();
        if (hardwareNames.contains(name.toLower()))
            return fail(tr("Duplicate hardware variable name \"%1\".").arg(name));
        hardwareNames.insert(name.toLower());
    }
    for (const QJsonValue &value : collectUserVariables()) {
        const QString name = value.toObject().value(k("name")).toString().trimmed();
        if (userNames.contains(name.toLower()))
            return fail(tr("Duplicate user variable name \"%1\".").arg(name));
        if (hardwareNames.contains(name.toLower()))
            return fail(tr("Variable name \"%1\" is duplicated between hardware and user variables.").arg(name));
        userNames.insert(name.toLower());
    }
    return true;
}

bool HardwareConfigProposalDialog::slotHasOccupiedChannels(const QTreeWidgetItem *item) const
{
    if (!item)
        return false;
    // An unset role converts to 0, which could equal an enum value, so isValid has to confirm that
    // the role was set.
    if (item->data(0, ItemKindRole).toInt() == ChannelRowItem && item->data(0, ItemKindRole).isValid()
        && item->data(0, ChannelStatusRole).toInt() == OccupiedChannel && item->data(0, ChannelStatusRole).isValid())
        return true;
    for (int child = 0; child < item->childCount(); ++child) {
        if (slotHasOccupiedChannels(item->child(child)))
            return true;
    }
    return false;
}

void HardwareConfigProposalDialog::onAddSlot()
{
    if (m_expansionModules.isEmpty()) {
        showMessage(ModernMessageBox::Warning, this, tr("Add Slot"), tr("No expansion modules available in the current PLC hardware catalog."));
        return;
    }
    // A module chosen in the tree may not have reached m_proposedSlotChanges yet; collecting first
    // keeps that choice through the re-plan.
    collectProposedSlotsFromTree();
    QSet<int> occupied;
    for (const QJsonArray &list : {m_existingSlots, m_proposedSlotChanges}) {
        for (const QJsonValue &value : list) {
            const int slot = jsonInt(value.toObject().value(k("slot")), 0);
            if (slot > 0)
                occupied.insert(slot);
        }
    }
    // Zero means that no slot was found. With slots 1 and 2 installed, 3 proposed and a maximum of
    // 4, this yields 4. Proposals without a positive number reserve nothing.
    int free = 0;
    for (int slot = 1; slot <= m_maxSlots && free == 0; ++slot) {
        if (!occupied.contains(slot))
            free = slot;
    }
    if (free == 0) {
        showMessage(ModernMessageBox::Warning, this, tr("Add Slot"), tr("No free expansion slots available (1..%1).").arg(m_maxSlots));
        return;
    }
    m_proposedSlotChanges.append(QJsonObject{{k("slot"), free}, {k("module"), m_expansionModules.first()}});
    replanAfterSlotChange();
}

void HardwareConfigProposalDialog::onDeleteSlot()
{
    if (!m_slotTree)
        return;
    QTreeWidgetItem *top = m_slotTree->currentItem();
    if (!top) {
        showMessage(ModernMessageBox::Information, this, tr("Delete Slot"), tr("Select a proposed slot or unassigned slot first."));
        return;
    }
    // A group or channel row stands for the slot it belongs to.
    while (top->parent())
        top = top->parent();
    const int kind = top->data(0, ItemKindRole).toInt();
    const int slot = top->data(0, SlotNumberRole).isValid() ? top->data(0, SlotNumberRole).toInt() : 0;
    const bool proposed = top->data(0, ItemKindRole).isValid() && kind == ProposedSlotItem;
    const bool deletable = proposed || slot < 0 || slot == 99999 || top->text(0) == tr("Unassigned Slot");
    if (!deletable) {
        showMessage(ModernMessageBox::Information, this, tr("Delete Slot"), tr("Only proposed slots or the unassigned slot can be deleted."));
        return;
    }
    // Asked before anything changes, with No as the default, so declining leaves the proposal as
    // it was.
    if (slotHasOccupiedChannels(top)
        && showMessage(ModernMessageBox::Question, this, tr("Delete Slot"),
                                 tr("This slot has channels occupied by the current project. Are you sure you want to delete it?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // The two sorts of proposed slot go in different ways: a numbered one leaves
    // m_proposedSlotItems before the tree is collected, an unnumbered one is filtered out of the
    // collected array.
    const bool autoSlot = top->data(0, AutoSlotRole).toBool();
    // A numbered slot goes with its own item only: another proposal may name the same slot.
    if (proposed && !autoSlot)
        m_proposedSlotItems.removeOne(top);
    collectProposedSlotsFromTree();
    if (proposed) {
        if (autoSlot) {
            // Deleting one unnumbered slot drops them all: of the slots 2, none and 0, only 2 is
            // kept.
            QJsonArray kept;
            for (const QJsonValue &value : m_proposedSlotChanges) {
                const QJsonObject change = value.toObject();
                if (change.contains(k("slot")) && jsonInt(change.value(k("slot")), 0) > 0)
                    kept.append(change);
            }
            m_proposedSlotChanges = kept;
        }
        // Closes the gap: with slot 1 installed and slot 2 deleted, the module proposed for slot 3
        // moves to 2.
        normalizeProposedSlots();
    } else {
        // Deleting the unassigned slot deletes its variables too. Their mappings have no slot,
        // which reads as -1, and their names select the table rows. Blank names are left out so
        // that unnamed rows are not removed.
        QSet<QString> names;
        QJsonArray kept;
        for (const QJsonValue &value : m_currentMappings) {
            const QJsonObject mapping = value.toObject();
            if (jsonInt(mapping.value(k("slot")), -1) < 0) {
                const QString name = mapping.value(k("var_name")).toString().trimmed().toLower();
                if (!name.isEmpty())
                    names.insert(name);
            } else {
                kept.append(mapping);
            }
        }
        if (m_hardwareVariableTable) {
            for (int row = m_hardwareVariableTable->rowCount() - 1; row >= 0; --row) {
                if (names.contains(cellText(m_hardwareVariableTable, row, 0).toLower()))
                    m_hardwareVariableTable->removeRow(row);
            }
            rewireHardwareKindSelectors();
        }
        m_currentMappings = kept;
        m_resultMappings = kept;
    }
    // Set for this re-plan alone, which could otherwise add a module back for the variables that
    // just lost theirs. Later edits plan normally again.
    m_suppressAutoAddModule = true;
    replanAfterSlotChange();
    m_suppressAutoAddModule = false;
}
