/*
 * Undoes and redoes changes to a Modbus command table and to pulse and counter frames by putting
 * captured states back. Row commands hold one value per column, the import command holds two whole
 * tables, and the frame commands hold cloned XML documents. The caller captures around its own
 * change and then pushes the command; since a push calls redo at once, each redo first asks m_skip
 * whether to pass. Table replays run under a raised replay counter, frame replays with recording
 * switched off.
 */
#include "ConfigTableCommands.h"

#include <QDomElement>
#include <QScrollBar>
#include <QTabWidget>

// Reads any text as hexadecimal, so "10" becomes "16"; call it only for text known to be
// hexadecimal. Text that does not parse, such as "HG", an empty string or a number beyond 64 bits,
// comes back exactly as given, with its spaces and case.
QString hexDecText(const QString &text)
{
    QString t = text.trimmed().toUpper();
    if (t.startsWith(QLatin1Char('H')))
        t.remove(0, 1);
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok, 16);
    return ok ? QString::number(value) : text;
}

namespace {

// Holds the replay counter at 1 for the length of a scope, early returns included. It sets the
// counter instead of adding to it, so two of these must not overlap on one view: the end of the
// inner one would put it back to 0.
struct Replay
{
    explicit Replay(ModbusCommandTableOps *view) : m_view(view) { m_view->replayCounter() = 1; }
    ~Replay() { m_view->replayCounter() = 0; }
    ModbusCommandTableOps *m_view;
};

// Reads the model, not the cell editors. A cell without data still adds an invalid QVariant, so
// list positions match column numbers.
QList<QVariant> roleValues(ModbusCommandTableOps *view, int row)
{
    QList<QVariant> values;
    QStandardItemModel *model = view->commandModel();
    for (int c = 0; c < model->columnCount(); ++c)
        values << model->data(model->index(row, c), Qt::UserRole);
    return values;
}

// Stops at the shorter of the two lengths; columns beyond the list keep what they had.
void setRoleValues(ModbusCommandTableOps *view, int row, const QList<QVariant> &values)
{
    QStandardItemModel *model = view->commandModel();
    for (int c = 0; c < model->columnCount() && c < values.size(); ++c) {
        if (!model->item(row, c))
            model->setItem(row, c, new QStandardItem);
        model->setData(model->index(row, c), values[c], Qt::UserRole);
    }
}

// Opens a frame on a snapshot without recording it as a change.
void reloadForm(ConfigFormOps *form, const QDomDocument &snapshot, int tab)
{
    // QDom elements are handles to shared nodes, so whatever open() writes into this element also
    // changes the stored snapshot.
    QDomElement element = snapshot.documentElement();
    if (!form || element.isNull())
        return;
    // The earlier setting is put back afterwards, so a form that was not recording stays that way.
    const bool recording = form->recordsChanges();
    form->setRecordsChanges(false);
    form->open(element);
    // A tab of -1 leaves the current page alone, which is how the counter frame's command calls
    // this.
    if (tab >= 0 && form->axisTabs())
        form->axisTabs()->setCurrentIndex(tab);
    form->setRecordsChanges(recording);
}

} // namespace

ModbusConfigInsertRowCmd::ModbusConfigInsertRowCmd(ModbusCommandTableOps *view, int row, QUndoCommand *parent)
    : QUndoCommand(parent), m_row(row), m_view(view)
{
}

// Reads the cell editors, so the row and its editors must still exist.
void ModbusConfigInsertRowCmd::captureRow()
{
    m_values.clear();
    QStandardItemModel *model = m_view->commandModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        QVariant value = m_view->cellEditorValue(m_row, c);
        // With hexadecimal display on, column 6 shows hexadecimal text while the stored value is
        // decimal: an editor showing "1F" is kept as "31".
        if (c == 6 && m_view->hexDisplay() && !value.toString().isEmpty())
            value = hexDecText(value.toString());
        m_values << value;
    }
}

void ModbusConfigInsertRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    Replay replay(m_view);
    const int row = m_view->insertEmptyRow(m_row);
    // Without an earlier captureRow the list is empty and does not match the column count, so the
    // inserted row stays blank.
    if (m_values.size() == m_view->commandModel()->columnCount())
        setRoleValues(m_view, row, m_values);
    m_view->setupRowEditors(row);
    m_view->renumberRows();
    m_view->ensureCurrentCell();
}

void ModbusConfigInsertRowCmd::undo()
{
    Replay replay(m_view);
    m_view->removeCommandRow(m_row);
    m_view->renumberRows();
    m_view->ensureCurrentCell();
}

ModbusConfigDeleteRowCmd::ModbusConfigDeleteRowCmd(ModbusCommandTableOps *view, int row, QUndoCommand *parent)
    : QUndoCommand(parent), m_row(row), m_view(view)
{
}

// Must run before the row is removed, as undo has no other source for its values.
void ModbusConfigDeleteRowCmd::captureRow()
{
    m_values = roleValues(m_view, m_row);
}

void ModbusConfigDeleteRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    Replay replay(m_view);
    m_view->removeCommandRow(m_row);
    m_view->setupRowEditors(m_row);
    m_view->renumberRows();
    m_view->ensureCurrentCell();
}

void ModbusConfigDeleteRowCmd::undo()
{
    Replay replay(m_view);
    const int row = m_view->insertEmptyRow(m_row);
    // Values go in before setupRowEditors, the order every replay here keeps.
    setRoleValues(m_view, row, m_values);
    m_view->setupRowEditors(row);
    m_view->renumberRows();
    m_view->ensureCurrentCell();
}

ModbusConfigUpdateRowCmd::ModbusConfigUpdateRowCmd(ModbusCommandTableOps *view, int row) : m_row(row), m_view(view) {}

void ModbusConfigUpdateRowCmd::captureOldRow()
{
    // The old values come from the model and the new ones from the editors, so this must run
    // before the edit reaches the model.
    m_oldValues = roleValues(m_view, m_row);
    m_oldRowCount = m_view->commandModel()->rowCount();
}

void ModbusConfigUpdateRowCmd::captureNewRow()
{
    m_newValues.clear();
    for (int c = 0; c < m_view->commandModel()->columnCount(); ++c)
        m_newValues << m_view->cellEditorValue(m_row, c);
    m_newRowCount = m_view->commandModel()->rowCount();
}

// Compares column by column and ignores the row counts. A column missing from the old values reads
// as an invalid QVariant, and without captureNewRow the answer is false.
bool ModbusConfigUpdateRowCmd::isChanged() const
{
    for (int c = 0; c < m_newValues.size(); ++c)
        if (m_newValues[c] != m_oldValues.value(c))
            return true;
    return false;
}

void ModbusConfigUpdateRowCmd::redo()
{
    if (m_skip.passRedo())
        return;
    Replay replay(m_view);
    setRoleValues(m_view, m_row, m_newValues);
    m_view->setupRowEditors(m_row);
    // The edit may also have added a row at the end. If the table grew from 5 rows to 6, undo
    // brings it back to 5, and redo finds 6 == 5 + 1 and appends the row again.
    if (m_newRowCount == m_view->commandModel()->rowCount() + 1) {
        m_view->addEmptyRow();
        m_view->setupRowEditors(m_view->commandModel()->rowCount() - 1);
        m_view->renumberRows();
    }
}

void ModbusConfigUpdateRowCmd::undo()
{
    Replay replay(m_view);
    setRoleValues(m_view, m_row, m_oldValues);
    m_view->setupRowEditors(m_row);
    // Takes the extra row away only if it is there: with 5 rows before the edit and 6 now, the
    // last one goes.
    if (m_view->commandModel()->rowCount() == m_oldRowCount + 1)
        m_view->removeCommandRow(m_view->commandModel()->rowCount() - 1);
}

ModbusConfigImportCmd::ModbusConfigImportCmd(ModbusCommandTableOps *view, QUndoCommand *parent)
    : QUndoCommand(parent), m_view(view)
{
}

// Fills the given table with a detached copy, so later edits in the view do not reach it. Clearing
// it first lets a second capture replace the first.
void ModbusConfigImportCmd::capture(QStandardItemModel &table, int &scroll)
{
    QStandardItemModel *model = m_view->commandModel();
    table.clear();
    table.setColumnCount(model->columnCount());
    table.setRowCount(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            auto *item = new QStandardItem;
            item->setData(m_view->cellEditorValue(r, c), Qt::UserRole);
            // The bound variable, status variable and word count travel with the row.
            if (c == 0)
                for (int role = Qt::UserRole + 10; role <= Qt::UserRole + 12; ++role)
                    item->setData(model->data(model->index(r, 0), role), role);
            table.setItem(r, c, item);
        }
    scroll = m_view->commandScrollBar() ? m_view->commandScrollBar()->value() : 0;
}

void ModbusConfigImportCmd::captureOldTable()
{
    capture(m_oldTable, m_oldScroll);
}

void ModbusConfigImportCmd::captureNewTable()
{
    capture(m_newTable, m_newScroll);
}

void ModbusConfigImportCmd::load(const QStandardItemModel &table, int scroll)
{
    Replay replay(m_view);
    QStandardItemModel *model = m_view->commandModel();
    // Runs from the last row up, so a removal does not shift the rows still to be removed.
    for (int r = model->rowCount() - 1; r >= 0; --r)
        m_view->removeCommandRow(r);
    for (int r = 0; r < table.rowCount(); ++r) {
        m_view->addEmptyRow();
        const int row = model->rowCount() - 1;
        QList<QVariant> values;
        for (int c = 0; c < table.columnCount(); ++c)
            values << table.data(table.index(r, c), Qt::UserRole);
        setRoleValues(m_view, row, values);
        for (int role = Qt::UserRole + 10; role <= Qt::UserRole + 12; ++role)
            model->setData(model->index(row, 0), table.data(table.index(r, 0), role), role);
        m_view->setupRowEditors(row);
    }
    m_view->renumberRows();
    // The scroll position comes last because a scroll bar clamps values to its range, which
    // depends on the rows being there.
    if (QScrollBar *bar = m_view->commandScrollBar())
        bar->setValue(scroll);
}

void ModbusConfigImportCmd::redo()
{
    if (m_skip.passRedo())
        return;
    load(m_newTable, m_newScroll);
}

void ModbusConfigImportCmd::undo()
{
    load(m_oldTable, m_oldScroll);
}

HSPulseCmd::HSPulseCmd(ConfigFormOps *form) : m_form(form) {}

void HSPulseCmd::setSnapshots(int oldTab, const QDomDocument &oldDocument, int newTab, const QDomDocument &newDocument)
{
    m_oldTab = oldTab;
    // Assigning a QDomDocument shares its nodes. The deep clone keeps later changes to the
    // caller's document out of the snapshot.
    m_old = oldDocument.cloneNode(true).toDocument();
    m_newTab = newTab;
    m_new = newDocument.cloneNode(true).toDocument();
}

void HSPulseCmd::load(const QDomDocument &snapshot, int tab)
{
    reloadForm(m_form, snapshot, tab);
}

void HSPulseCmd::redo()
{
    if (m_skip.passRedo())
        return;
    load(m_new, m_newTab);
}

void HSPulseCmd::undo()
{
    load(m_old, m_oldTab);
}

HscCmd::HscCmd(ConfigFormOps *form) : m_form(form) {}

void HscCmd::setSnapshots(const QDomDocument &oldDocument, const QDomDocument &newDocument)
{
    m_old = oldDocument.cloneNode(true).toDocument();
    m_new = newDocument.cloneNode(true).toDocument();
}

void HscCmd::load(const QDomDocument &snapshot)
{
    reloadForm(m_form, snapshot, -1);
}

void HscCmd::redo()
{
    if (m_skip.passRedo())
        return;
    load(m_new);
}

void HscCmd::undo()
{
    load(m_old);
}
