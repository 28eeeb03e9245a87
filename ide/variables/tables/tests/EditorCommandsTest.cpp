/*
 * Checks undo commands for editor text, variable tables, Modbus command tables and configuration
 * forms by pushing, undoing and redoing them on small hosts. The pattern is mostly the same:
 * capture the old state, make the change, capture the new state, push. Because QUndoStack::push()
 * runs redo() at once, a command must cope with a change that has already been made. Replaying
 * must not record new steps either, which the hosts make visible through a replay counter and a
 * recording flag.
 */
#include "VarTablesFixture.h"

#include <ladder/doc/undo/LadderCommands.h>
#include <variables/tables/ConfigTableCommands.h>
#include <variables/tables/EditorTextCommands.h>
#include <variables/tables/VarTreeCommands.h>

#include <QDomDocument>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>

namespace K = PLC_TypeKind;

TEST(EditorCommands, OneReplacementOfFindAndReplaceUndoesWithTheOldTextSelected)
{
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("a := speed;\nb := speed + 1;"));
    auto cursor = std::make_shared<QTextCursor>(editor.document());
    // Takes the second "speed", so the one in the first line shows whether the replacement touches
    // more than the cursor's selection.
    const int at = editor.toPlainText().lastIndexOf(QStringLiteral("speed"));
    cursor->setPosition(at);
    // Keeping the anchor selects the five characters of "speed". The command replaces that
    // selection, not a search result.
    cursor->setPosition(at + 5, QTextCursor::KeepAnchor);
    QUndoStack stack;
    // The 4 is handed back by both signals below, so the receiver learns which row the step
    // belongs to.
    auto *command = new ModifyPlantTextCmd(&editor, cursor, QStringLiteral("rate"), 4);
    int undone = -1;
    int redone = -1;
    // Connected before the push, because the push already runs the first redo and its signal would
    // otherwise be missed.
    QObject::connect(command, &ModifyPlantTextCmd::sigUndo, [&undone](int row) { undone = row; });
    QObject::connect(command, &ModifyPlantTextCmd::sigRedo, [&redone](int row) { redone = row; });
    stack.push(command);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a := speed;\nb := rate + 1;"));
    EXPECT_EQ(redone, 4);
    stack.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a := speed;\nb := speed + 1;"));
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("speed"));
    EXPECT_EQ(editor.textCursor().selectionStart(), at);
    // The document's own undo history stays empty. Otherwise the same replacement could be undone
    // a second time there, behind the back of the command stack.
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_EQ(undone, 4);
    stack.redo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a := speed;\nb := rate + 1;"));
}

TEST_F(VarTableTest, PasteIntoAPouPanelUndoesTextAndTableInOneStep)
{
    addVar(QStringLiteral("a"), QString(), PLC_DataType(K::Int));
    QPlainTextEdit declarations;
    declarations.setPlainText(QStringLiteral("VAR\n  a : INT;\nEND_VAR"));
    auto *text = new ReplacePlantTextCmd(&declarations);
    auto *table = new ReplaceVarTreeModelCmd(model);
    // Both old states must be captured before the text or the table changes, and both new ones
    // after the two changes. A capture in between would mix the states.
    text->captureOldText();
    table->captureOldModel();
    declarations.setPlainText(QStringLiteral("VAR\n  a : INT;\n  b : BOOL;\nEND_VAR"));
    addVar(QStringLiteral("b"), QString(), PLC_DataType(K::Bool));
    text->captureNewText();
    table->captureNewModel();
    // The group makes one step of the two commands, so the declaration text and the table cannot
    // be undone separately and drift apart.
    stack.push(new GroupCmds({text, table}));
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(declarations.toPlainText(), QStringLiteral("VAR\n  a : INT;\nEND_VAR"));
    EXPECT_EQ(columnTexts(model->nameTitle), QStringList{"a"});
    stack.redo();
    EXPECT_TRUE(declarations.toPlainText().contains(QStringLiteral("b : BOOL")));
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"a", "b"}));
}

namespace {

// The least Modbus command table: values in the user role, one editor
// value per cell, and a trailing empty row after an edit of the last row.
class MiniModbusTable : public ModbusCommandTableOps
{
public:
    MiniModbusTable()
    {
        // Columns run from 0 to 6. Column 0 carries the row number, column 1 the address and
        // column 6 the values that may be shown in hexadecimal.
        model.setColumnCount(7);
        bar.setRange(0, 100);
    }
    // The interface wants a modifiable model from a const method, while this table holds its model
    // by value; hence the cast.
    QStandardItemModel *commandModel() const override { return const_cast<QStandardItemModel *>(&model); }
    // Returned by reference so that a command can change it while replaying. edit() ignores
    // changes as long as it is not zero.
    int &replayCounter() override { return replay; }
    bool hexDisplay() const override { return hex; }
    // A cell without an entry gives an invalid QVariant.
    QVariant cellEditorValue(int row, int column) const override { return editors.value({row, column}); }
    int insertEmptyRow(int index) override
    {
        QList<QStandardItem *> items;
        for (int c = 0; c < model.columnCount(); ++c)
            items << new QStandardItem;
        model.insertRow(index, items);
        // The editor map is keyed by row, so it has to move along with the model. The new row has
        // no editor values until setupRowEditors() or a caller supplies them.
        shiftEditors(index, 1);
        return index;
    }
    void addEmptyRow() override { insertEmptyRow(model.rowCount()); }
    void removeCommandRow(int row) override
    {
        if (row < 0)
            return;
        model.removeRow(row);
        shiftEditors(row, -1);
    }
    // Copies the model's values into the editor map and overwrites what was there. A row outside
    // the table is ignored.
    void setupRowEditors(int row) override
    {
        if (row < 0 || row >= model.rowCount())
            return;
        for (int c = 0; c < model.columnCount(); ++c)
            editors[{row, c}] = model.data(model.index(row, c), Qt::UserRole);
    }
    void renumberRows() override
    {
        for (int r = 0; r < model.rowCount(); ++r) {
            // Numbers start at 1 and go into both the model and the editor map, so that a capture
            // from either source sees the same number.
            model.setData(model.index(r, 0), r + 1, Qt::UserRole);
            editors[{r, 0}] = r + 1;
        }
    }
    void ensureCurrentCell() override {}
    QScrollBar *commandScrollBar() const override { return const_cast<QScrollBar *>(&bar); }

    // A user edit of one cell, recorded as the real editors do.
    void edit(QUndoStack &stack, int row, int column, const QVariant &value)
    {
        if (replay != 0)
            return;
        auto *command = new ModbusConfigUpdateRowCmd(this, row);
        // The old row must be captured before the map and the model take the new value.
        command->captureOldRow();
        editors[{row, column}] = value;
        model.setData(model.index(row, column), value, Qt::UserRole);
        // The extra row is appended before the new state is captured, because undoing this edit
        // has to remove it as well.
        if (row == model.rowCount() - 1) {
            addEmptyRow();
            setupRowEditors(model.rowCount() - 1);
            renumberRows();
        }
        command->captureNewRow();
        // A pushed command belongs to the stack; one that changed nothing is never pushed and must
        // be deleted here.
        if (command->isChanged())
            stack.push(command);
        else
            delete command;
    }
    QList<QVariant> column(int c) const
    {
        QList<QVariant> values;
        for (int r = 0; r < model.rowCount(); ++r)
            values << model.data(model.index(r, c), Qt::UserRole);
        return values;
    }

    QStandardItemModel model;
    QMap<QPair<int, int>, QVariant> editors;
    QScrollBar bar;
    int replay = 0;
    bool hex = false;

private:
    // Renumbers the keys after a row was inserted or removed. With from = 2 and by = -1, the
    // entries of row 2 are dropped, row 3 becomes row 2 and row 1 stays. With from = 0 and by = 1,
    // all rows move down by one.
    void shiftEditors(int from, int by)
    {
        // Built as a new map, since moving keys in place could overwrite entries not yet visited.
        QMap<QPair<int, int>, QVariant> shifted;
        for (auto it = editors.constBegin(); it != editors.constEnd(); ++it) {
            const int row = it.key().first;
            if (by < 0 && row == from)
                continue;
            shifted[{row >= from ? row + by : row, it.key().second}] = it.value();
        }
        editors = shifted;
    }
};

// Expects an empty table, because it addresses the new rows from 0. Row r gets the address D(100 +
// r), so the third row holds D102.
void fillRows(MiniModbusTable &table, int rows)
{
    for (int r = 0; r < rows; ++r) {
        table.addEmptyRow();
        table.model.setData(table.model.index(r, 1), QStringLiteral("D%1").arg(100 + r), Qt::UserRole);
        table.setupRowEditors(r);
    }
    table.renumberRows();
}

} // namespace

TEST(ModbusCommands, RowEditsDeletesAndImportsPushUndoRedo)
{
    QUndoStack stack;
    MiniModbusTable table;
    fillRows(table, 3);

    // Editing the last row appends an empty row; undo takes both back.
    table.edit(stack, 2, 1, QStringLiteral("D500"));
    // Index 2 was the last of three rows, so the edit has appended a fourth.
    ASSERT_EQ(table.model.rowCount(), 4);
    stack.undo();
    EXPECT_EQ(table.model.rowCount(), 3);
    EXPECT_EQ(table.column(1)[2], QVariant(QStringLiteral("D102")));
    stack.redo();
    EXPECT_EQ(table.model.rowCount(), 4);
    EXPECT_EQ(table.column(1)[2], QVariant(QStringLiteral("D500")));
    // An edit that changes nothing records nothing.
    table.edit(stack, 0, 1, QStringLiteral("D100"));
    EXPECT_EQ(stack.count(), 1);

    // Delete row 3 of 5 and undo: back at 3 with its values, numbered 1 to 5.
    stack.clear();
    table.model.setRowCount(0);
    // Resetting the row count does not go through removeCommandRow(), so the editor map must be
    // cleared separately or it would keep values of rows that are gone.
    table.editors.clear();
    fillRows(table, 5);
    auto *remove = new ModbusConfigDeleteRowCmd(&table, 2);
    // Captured while the row still exists; after the removal, index 2 would be the following row.
    remove->captureRow();
    table.removeCommandRow(2);
    table.renumberRows();
    stack.push(remove);
    // The row was removed before the push. Four rows, not three, show that the first redo does not
    // delete another one.
    EXPECT_EQ(table.model.rowCount(), 4);
    stack.undo();
    EXPECT_EQ(table.column(1),
              (QList<QVariant>{QStringLiteral("D100"), QStringLiteral("D101"), QStringLiteral("D102"),
                               QStringLiteral("D103"), QStringLiteral("D104")}));
    EXPECT_EQ(table.column(0), (QList<QVariant>{1, 2, 3, 4, 5}));
    // A counter left above zero would make the table ignore later edits.
    EXPECT_EQ(table.replay, 0);

    // An import undone gives the old rows back and scrolls to where the table was.
    table.bar.setValue(30);
    // The position 30 is captured together with the old rows, and the 0 set further down with the
    // new ones; undo and redo each restore their own.
    auto *import = new ModbusConfigImportCmd(&table);
    import->captureOldTable();
    table.model.setRowCount(0);
    table.editors.clear();
    fillRows(table, 2);
    table.bar.setValue(0);
    import->captureNewTable();
    stack.push(import);
    stack.undo();
    EXPECT_EQ(table.model.rowCount(), 5);
    EXPECT_EQ(table.column(1)[4], QVariant(QStringLiteral("D104")));
    EXPECT_EQ(table.bar.value(), 30);
    stack.redo();
    EXPECT_EQ(table.model.rowCount(), 2);
    EXPECT_EQ(table.bar.value(), 0);

    // An inserted row of pasted values keeps them; hexadecimal texts of column 6 are stored in decimal.
    table.hex = true;
    table.insertEmptyRow(0);
    // Set in the editor map only, as after a paste, so the value must be captured from there and
    // not from the empty model item.
    table.editors[{0, 6}] = QStringLiteral(" h1f ");
    auto *insert = new ModbusConfigInsertRowCmd(&table, 0);
    insert->captureRow();
    stack.push(insert);
    stack.undo();
    EXPECT_EQ(table.model.rowCount(), 2);
    stack.redo();
    // The blanks and the "h" are stripped and 1f is read as 1 * 16 + 15 = 31. The result is stored
    // as text.
    EXPECT_EQ(table.model.data(table.model.index(0, 6), Qt::UserRole), QVariant(QStringLiteral("31")));
}

namespace {

// The least pulse axis frame: its XML is one attribute per axis page, and a
// frame that reloads while recording would record the reload.
class MiniPulseForm : public ConfigFormOps
{
public:
    MiniPulseForm(QUndoStack &stack) : m_stack(stack)
    {
        tabs.addTab(new QWidget, QStringLiteral("Axis1"));
        tabs.addTab(new QWidget, QStringLiteral("Axis2"));
    }
    bool recordsChanges() const override { return recording; }
    void setRecordsChanges(bool on) override { recording = on; }
    void open(QDomElement &element) override
    {
        const QDomDocument before = snapshot();
        speed = element.attribute(QStringLiteral("speed"));
        // Makes a careless replay visible: if undo called open() without first turning recording
        // off, another command would land on the stack.
        if (recording) {
            auto *command = new HSPulseCmd(this);
            command->setSnapshots(-1, before, -1, snapshot());
            m_stack.push(command);
        }
    }
    QTabWidget *axisTabs() const override { return const_cast<QTabWidget *>(&tabs); }
    QDomDocument snapshot() const
    {
        // A new document each time. Copies of a QDomDocument share their nodes, so reusing one
        // would let a later change alter an earlier snapshot.
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("HSPulse"));
        root.setAttribute(QStringLiteral("speed"), speed);
        doc.appendChild(root);
        return doc;
    }

    QString speed = QStringLiteral("100");
    bool recording = true;
    QTabWidget tabs;

private:
    QUndoStack &m_stack;
};

} // namespace

TEST(ConfigCommands, UndoingAnAxisChangeReloadsTheOldXmlAndRecordsNothing)
{
    QUndoStack stack;
    MiniPulseForm form(stack);
    const QDomDocument before = form.snapshot();
    form.speed = QStringLiteral("250");
    form.tabs.setCurrentIndex(1);
    auto *command = new HSPulseCmd(&form);
    // The arguments pair each page index with its XML: page 0 with speed 100 before, page 1 with
    // speed 250 after.
    command->setSnapshots(0, before, 1, form.snapshot());
    stack.push(command);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(form.speed, QStringLiteral("100"));
    EXPECT_EQ(form.tabs.currentIndex(), 0);
    // Recording must be on again after the replay, or the user's next changes would be lost to
    // undo.
    EXPECT_TRUE(form.recording);
    stack.redo();
    EXPECT_EQ(form.speed, QStringLiteral("250"));
    EXPECT_EQ(form.tabs.currentIndex(), 1);
    // Both replays went through open(), yet no step was added.
    EXPECT_EQ(stack.count(), 1);

    // This command takes two snapshots and no page indexes. Its old state is the 250 left by the
    // redo above.
    auto *counter = new HscCmd(&form);
    QDomDocument old = form.snapshot();
    form.speed = QStringLiteral("7");
    counter->setSnapshots(old, form.snapshot());
    stack.push(counter);
    stack.undo();
    EXPECT_EQ(form.speed, QStringLiteral("250"));
    EXPECT_EQ(stack.count(), 2);
}
