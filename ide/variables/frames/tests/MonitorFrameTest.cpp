// The Monitor Variables frame and its tables, offline: rows, editors, the
// write list, collection and the refresh of the rows in view.
#include "VariableFramesFixture.h"

#include <frames/tests/Screenshot.h>
#include <app/HorizontalTabWidget.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <online/trend/VarMonCurveDialog.h>
#include <variables/tables/VarColumnDelegates.h>
#include <variables/frames/VarMoniterTreeModel.h>
#include <variables/frames/VarMoniterTreeView.h>
#include <variables/frames/VarMonitor.h>
#include <variables/tables/VarTreeOps.h>

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QUndoStack>

#include <memory>

namespace K = PLC_TypeKind;

namespace {

// Four INTs, eight bytes in all, with an array in the middle so that tests meet a nested level. As
// a row it has three children, Speed, Limits and Pos, and five members below it once the two
// elements of Limits are counted.
PLC_DataType axisType()
{
    return PLC_DataType(QStringLiteral("Axis"),
                        {{QStringLiteral("Speed"), PLC_DataType(K::Int)},
                         {QStringLiteral("Limits"), PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 1)},
                         {QStringLiteral("Pos"), PLC_DataType(K::Int)}},
                        K::Struct, false);
}

// Tests run on the tables of the frame's current tab. The type table outlives a single test, so
// the Axis type is registered before each test and removed after it.
class MonitorFrame : public VariableFrames
{
protected:
    void SetUp() override
    {
        VariableFrames::SetUp();
        // Clears what an earlier test may have left, so that Axis is registered into a table
        // without user types.
        removeUserTypes();
        PLC_DataType::registerInTypeTable(axisType());
    }
    void TearDown() override
    {
        removeUserTypes();
        VariableFrames::TearDown();
    }
    // Asked anew at each call, as is the model: adding, switching or opening tabs changes which
    // one is current, and a stored pointer would go on naming the old one.
    VarMoniterTreeView *view() const { return monitor->getCurrentVarTreeView(); }
    VarMoniterTreeModel *model() const { return monitor->currentModel(); }
    // Finds the column by its header title, so the tests do not depend on the column order. The
    // parent is given for members of a structure.
    QModelIndex cell(int row, const QString &title, const QModelIndex &parent = QModelIndex()) const
    {
        return cellIndexByHeader(model(), model()->index(row, 0, parent), title);
    }
    // Gives the display text. Tests that need the stored value read Qt::EditRole instead.
    QString shown(int row, const QString &title, const QModelIndex &parent = QModelIndex()) const
    {
        return model()->data(cell(row, title, parent)).toString();
    }
    // Writes straight into the model, past the cell editors. The given type therefore stays even
    // where it does not fit the address, which the tests of address errors need, as with an INT on
    // M1.
    int addRow(const QString &address, const PLC_DataType &type)
    {
        view()->appendRow();
        const int row = model()->rowCount() - 1;
        model()->setData(cell(row, model()->typeTitle), QVariant::fromValue(type));
        model()->setData(cell(row, model()->addressTitle), address);
        return row;
    }
    // The variable belongs to no list of the PLC until the caller puts it there.
    PLC_VAR_PTR located(const QString &name, const QString &address, const PLC_DataType &type)
    {
        auto var = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), name, type);
        var->setAddress(address);
        return var;
    }
};

// Low byte first, whatever the order of the host. 123 gives 7b 00; -3 gives fd ff, as the masks
// cut the sign extension off each byte.
QByteArray le16(qint16 value)
{
    return QByteArray(1, char(value & 0xff)) + QByteArray(1, char((value >> 8) & 0xff));
}

} // namespace

TEST_F(MonitorFrame, ModifyEnableOfNewLoadedAndTimerRows)
{
    // A new row writes nothing: not enabled, no value to write.
    const int row = addRow("D0", PLC_DataType(K::Int));
    EXPECT_EQ(shown(row, model()->modifyEnableTitle), "No");
    EXPECT_EQ(shown(row, model()->initValueTitle), "");
    // The value cell is locked while the row is not enabled, and opens with the Yes below.
    EXPECT_FALSE(model()->flags(cell(row, model()->initValueTitle)) & Qt::ItemIsEditable);
    // The model takes the choice as a number and shows it as text: 1 reads back as "Yes", 0 as
    // "No".
    model()->setData(cell(row, model()->modifyEnableTitle), 1);
    EXPECT_EQ(shown(row, model()->modifyEnableTitle), "Yes");
    EXPECT_TRUE(model()->flags(cell(row, model()->initValueTitle)) & Qt::ItemIsEditable);
    // A new type brings no value with it either.
    model()->setData(cell(row, model()->typeTitle), QVariant::fromValue(PLC_DataType(K::Dint)));
    EXPECT_EQ(shown(row, model()->initValueTitle), "");

    const int timer = addRow("T0", findTypeByName("T_32Bit"));
    // Empty, not "No": a timer row has no such choice at all.
    EXPECT_EQ(shown(timer, model()->modifyEnableTitle), "");
    for (const QString &title : {model()->modifyEnableTitle, model()->initValueTitle}) {
        EXPECT_FALSE(model()->flags(cell(timer, title)) & Qt::ItemIsEditable);
        // The members of the timer are checked as well as its own row, since an editable member
        // would be a way around the lock.
        for (int m = 0; m < model()->rowCount(model()->index(timer, 0)); ++m)
            EXPECT_FALSE(model()->flags(cell(m, title, model()->index(timer, 0))) & Qt::ItemIsEditable);
    }

    // A saved row with neither an enable element nor a value element. Both missing must read as
    // not enabled.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<frame><moiter_tab tab_name=\"Old\"><VarMonitor><row><AddressColumnId value=\"D4\"/>"
        "<LabelColumnCommentID value=\"\"/><TypeColumnId path=\"\"/><DataType kind=\"4\"/></row>"
        "</VarMonitor></moiter_tab></frame>")));
    QDomElement root = document.documentElement();
    monitor->open(root);
    EXPECT_EQ(shown(0, model()->modifyEnableTitle), "No");
}

// What a saved row's Modify Enable and Modify Value read as: an older
// version's default in an enabled row was never typed; a value the user
// typed, even the default, stays as saved.
TEST_F(MonitorFrame, SavedRowsEnableOnlyValuesTheUserTyped)
{
    // One saved row and what it must show after loading: enableElement is put into the XML as it
    // stands, enabled and shownValue are the expected cell texts.
    struct Case
    {
        const char *what;
        const char *typeName;
        const char *kind;
        const char *enableElement;
        const char *value;
        const char *enabled;
        const char *shownValue;
    };
    // Without user_value, the saved text is compared with the type's default: INT "0" gives "No"
    // and an empty cell, "123" stays "Yes". With user_value="1" the same "0" counts as typed and
    // stays enabled. A typed "5" in a row not enabled keeps its value and remains "No".
    const Case cases[] = {
        {"older default INT", "INT", "8", "<ValueColumnModifyEnableID value=\"1\"/>", "0", "No", ""},
        {"older default BOOL", "BOOL", "1", "<ValueColumnModifyEnableID value=\"1\"/>", "False", "No", ""},
        // Older versions wrote a BOOL's default in several spellings; each is the default all the same.
        {"older default BOOL as 0", "BOOL", "1", "<ValueColumnModifyEnableID value=\"1\"/>", "0", "No", ""},
        {"older default BOOL as FALSE", "BOOL", "1", "<ValueColumnModifyEnableID value=\"1\"/>", "FALSE", "No", ""},
        {"older default REAL as 0.0", "REAL", "14", "<ValueColumnModifyEnableID value=\"1\"/>", "0.0", "No", ""},
        {"older typed TRUE", "BOOL", "1", "<ValueColumnModifyEnableID value=\"1\"/>", "TRUE", "Yes", "TRUE"},
        {"older typed value", "INT", "8", "<ValueColumnModifyEnableID value=\"1\"/>", "123", "Yes", "123"},
        {"older typed, not enabled", "INT", "8", "<ValueColumnModifyEnableID value=\"0\"/>", "5", "No", "5"},
        {"older, no value", "INT", "8", "<ValueColumnModifyEnableID value=\"1\"/>", "", "No", ""},
        {"typed zero", "INT", "8", "<ValueColumnModifyEnableID value=\"1\" user_value=\"1\"/>", "0", "Yes", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument document;
        // The four texts go in by a single arg call, which replaces all places in one pass, so a
        // text is never searched for further place markers.
        ASSERT_TRUE(document.setContent(
            QStringLiteral("<frame><moiter_tab tab_name=\"Old\"><VarMonitor><row><AddressColumnId value=\"D4\"/>"
                           "<LabelColumnCommentID value=\"\"/><TypeColumnId path=\"\"/>"
                           "<InitValueColumnId value=\"%1\"/>%2<DataType name=\"%3\" baseType=\"%4\"/></row>"
                           "</VarMonitor></moiter_tab></frame>")
                .arg(c.value, c.enableElement, c.typeName, c.kind)));
        QDomElement root = document.documentElement();
        monitor->open(root);
        EXPECT_EQ(shown(0, model()->modifyEnableTitle), c.enabled);
        EXPECT_EQ(shown(0, model()->initValueTitle), c.shownValue);
        // Saved again, it reads back the same.
        const QString saved = savedFrame(monitor);
        // setContent replaces the whole tree, so the root must be fetched again; the earlier
        // element belongs to the old content.
        ASSERT_TRUE(document.setContent(saved));
        root = document.documentElement();
        monitor->open(root);
        // The second reading works on what the frame itself wrote. A save that lost the mark of a
        // typed value would turn "typed zero" into "No" here.
        EXPECT_EQ(shown(0, model()->modifyEnableTitle), c.enabled);
        EXPECT_EQ(shown(0, model()->initValueTitle), c.shownValue);
    }
}

TEST_F(MonitorFrame, AddressAndNameEditorsFillTheRow)
{
    // The only variable on D100. The name cell is filled by looking up the address among the PLC's
    // variables.
    plc->globalVars.push_back(located("SPEED", "D100", PLC_DataType(K::Int)));
    const int row = addRow(QString(), PLC_DataType(K::Int));
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->addressTitle), "d100"));
    // Typed in lower case, stored in upper case.
    EXPECT_EQ(model()->data(cell(row, model()->addressTitle), Qt::EditRole).toString(), "D100");
    EXPECT_EQ(shown(row, model()->nameTitle), "SPEED");
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->addressTitle), "d99999"));
    // A refused address leaves the previous one in the cell.
    EXPECT_EQ(model()->data(cell(row, model()->addressTitle), Qt::EditRole).toString(), "D100");
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->addressTitle), "D102"));
    // No variable lies on D102, so the name of the old address must not remain.
    EXPECT_EQ(shown(row, model()->nameTitle), "");
    // A bit operand makes the row BOOL.
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->addressTitle), "M3"));
    EXPECT_EQ(varTypeAt(model(), model()->index(row, 0)).kind(), K::Bool);

    // One name chosen with three rows selected: one step.
    addRow("D0", PLC_DataType(K::Int));
    // Three rows now: M3 as BOOL, D0 and D1. Row 0 is the one whose type has to change below.
    addRow("D1", PLC_DataType(K::Int));
    view()->selectAllRows();
    const int before = monitor->frameUndoStack()->count();
    // The edit is made in one cell, and the commit carries it to every selected row.
    ASSERT_TRUE(editCell(view(), cell(0, model()->nameTitle), [](QWidget *editor) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findText("SPEED"));
    }));
    // Step texts count from 0, so the new step has the index "before". That index exists only if
    // the count has grown, hence the ASSERT.
    ASSERT_EQ(monitor->frameUndoStack()->count(), before + 1);
    EXPECT_EQ(monitor->frameUndoStack()->text(before), "Batch edit");
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(shown(r, model()->addressTitle), "D100") << r;
        EXPECT_EQ(shown(r, model()->nameTitle), "SPEED") << r;
        // Choosing a variable brings its address and type too: row 0 goes from BOOL to INT.
        EXPECT_EQ(varTypeAt(model(), model()->index(r, 0)).kind(), K::Int) << r;
    }
}

// A new row starts with the type of the row above; the operand typed into it
// gives it the operand's own type when that one does not fit.
TEST_F(MonitorFrame, ATypedOperandGivesTheRowItsOwnTypeWhenTheRowsDoesNotFit)
{
    struct Case {
        const char *rowAbove;
        PLC_DataType typeAbove;
        const char *typed;
        QString expected;
    };
    // The third case is the counterpart of the others: REAL fits a D register, so the type taken
    // over from the row above stays and is not reset to INT.
    const Case cases[] = {
        {"Y0", PLC_DataType(K::Bool), "d10", "INT"},
        {"D0", PLC_DataType(K::Int), "Y1", "BOOL"},
        {"D20", PLC_DataType(K::Real), "D30", "REAL"},
        {"D40", PLC_DataType(K::Dint), "T5", "T_32Bit"},
        {"M0", PLC_DataType(K::Bool), "C2", "C_32Bit"},
    };
    for (const Case &c : cases) {
        // Empties the table, so that the row above is the one of this case.
        model()->setRowCount(0);
        addRow(c.rowAbove, c.typeAbove);
        view()->appendRow();
        const int row = model()->rowCount() - 1;
        // Makes sure the type was taken over at all; otherwise the check after typing would prove
        // nothing.
        ASSERT_TRUE(varTypeAt(model(), model()->index(row, 0)).equals(c.typeAbove)) << c.typed;
        ASSERT_TRUE(typeInCell(view(), cell(row, model()->addressTitle), c.typed)) << c.typed;
        EXPECT_EQ(varTypeAt(model(), model()->index(row, 0)).toText(), c.expected) << c.typed;
        EXPECT_FALSE(model()->hasAddressTypeConflict(model()->itemFromIndex(model()->index(row, 0)))) << c.typed;
        // One step takes address and type back.
        monitor->frameUndoStack()->undo();
        EXPECT_TRUE(varTypeAt(model(), model()->index(row, 0)).equals(c.typeAbove)) << c.typed;
        EXPECT_EQ(shown(row, model()->addressTitle), "") << c.typed;
    }
}

TEST_F(MonitorFrame, ModifyEnableChoiceReachesEveryMember)
{
    const int row = addRow("D10", axisType());
    const QModelIndex top = model()->index(row, 0);
    ASSERT_EQ(model()->rowCount(top), 3);
    ASSERT_TRUE(editCell(view(), cell(row, model()->modifyEnableTitle), [](QWidget *editor) {
        // The first entry of the box is "Yes", as the checks below show.
        qobject_cast<QComboBox *>(editor)->setCurrentIndex(0);
    }));
    QList<QModelIndex> members;
    // Collects the cells of the enable column below the structure at every depth, leaving out its
    // own row; that one is checked separately.
    collectRows(model(), top, members, findHeaderColumn(model(), model()->modifyEnableTitle), false);
    ASSERT_EQ(members.size(), 5); // Speed, Limits and its two elements, Pos
    for (const QModelIndex &member : members)
        EXPECT_EQ(model()->data(member).toString(), "Yes");
    EXPECT_EQ(shown(row, model()->modifyEnableTitle), "Yes");
    // One undo must reset all five members. The indexes collected before are used again, which is
    // valid only because neither step adds or removes rows.
    monitor->frameUndoStack()->undo();
    for (const QModelIndex &member : members)
        EXPECT_EQ(model()->data(member).toString(), "No");
}

TEST_F(MonitorFrame, WriteListTakesEnabledRowsWholeStructuresAndNoAddressErrors)
{
    const int enabled = addRow("D100", PLC_DataType(K::Int));
    model()->setData(cell(enabled, model()->modifyEnableTitle), 1);
    model()->setData(cell(enabled, model()->initValueTitle), "123");
    const int disabled = addRow("M0", PLC_DataType(K::Bool));
    // Setting data through the model passes the lock on the value cell. The row thus holds a value
    // while not enabled, so only the enable choice keeps it out of the list.
    model()->setData(cell(disabled, model()->initValueTitle), "TRUE");
    // A bit operand with the type INT. It is enabled and has a value, so only the address error
    // keeps it out.
    const int wrongType = addRow("M1", PLC_DataType(K::Int));
    model()->setData(cell(wrongType, model()->modifyEnableTitle), 1);
    model()->setData(cell(wrongType, model()->initValueTitle), "5");
    // Enabled without a value: nothing to write.
    const int untouched = addRow("D101", PLC_DataType(K::Int));
    model()->setData(cell(untouched, model()->modifyEnableTitle), 1);

    std::vector<PLC_VAR_PTR> list = model()->modifiedValues();
    // Of the four rows only D100 is enabled, has a value and has a type that fits.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name(), "D100");
    EXPECT_EQ(list[0]->valueBytes(), le16(123));

    // A structure with Speed enabled at 7 and the rest at their current values.
    model()->setRowCount(0);
    const int axis = addRow("D20", axisType());
    const QModelIndex top = model()->index(axis, 0);
    // Only Speed is enabled. The structure is written as a whole, so the other members need a
    // current value to fill their bytes.
    model()->setData(cell(0, model()->modifyEnableTitle, top), 1);
    model()->setData(cell(0, model()->initValueTitle, top), "7");
    model()->setData(cell(2, model()->modifyEnableTitle, top), 0);
    // Puts in by hand what polling would have brought: the bytes of -3 for Pos, and 100 and 101
    // for the elements of Limits below.
    model()->setData(cell(2, model()->valueTitle, top), QVariant::fromValue(toValueBytes(le16(-3))));
    const QModelIndex limits = model()->index(1, 0, top);
    for (int e = 0; e < 2; ++e) {
        model()->setData(cell(e, model()->modifyEnableTitle, limits), 0);
        model()->setData(cell(e, model()->valueTitle, limits), QVariant::fromValue(toValueBytes(le16(qint16(100 + e)))));
    }
    model()->setData(cell(1, model()->modifyEnableTitle, top), 0);
    list = model()->modifiedValues();
    ASSERT_EQ(list.size(), 1u);
    // The bytes follow the order of declaration: 07 00, 64 00, 65 00, fd ff. Speed gives its typed
    // value and the rest their current ones, so writing the structure leaves those as they are.
    EXPECT_EQ(list[0]->valueBytes().toHex(), (le16(7) + le16(100) + le16(101) + le16(-3)).toHex());

    // Offline the button is off and the slot sends nothing.
    EXPECT_FALSE(monitor->writeButton()->isEnabled());
    // Called directly, since a click on a disabled button would never reach the slot.
    monitor->on_pushButton_write_clicked();
}

TEST_F(MonitorFrame, TabsRowsAndTheProjectFile)
{
    QPushButton *add = tabAddButton(monitor->tabWidget());
    ASSERT_NE(add, nullptr);
    add->click();
    // The new tab is numbered after the first one, which is "Monitor Variables 1" in the saved
    // text below.
    EXPECT_EQ(monitor->tabWidget()->tabText(1), "Monitor Variables 2");
    monitor->frameUndoStack()->undo();
    EXPECT_EQ(tabPageCount(monitor->tabWidget()), 1);

    // The same variable twice is one row; one without address is left out.
    const PLC_VAR_PTR speed = located("SPEED", "D100", PLC_DataType(K::Int));
    // The result is the number of rows added. Names and addresses that differ only in case count
    // as the same variable.
    EXPECT_EQ(monitor->addToMonitor({speed, located("speed", "d100", PLC_DataType(K::Int))}, false), 1);
    // SPEED already has its row from the call before, and FREE has no address to poll.
    EXPECT_EQ(monitor->addToMonitor({speed, located("FREE", "", PLC_DataType(K::Int))}, false), 0);
    EXPECT_EQ(model()->rowCount(), 1);
    model()->setData(cell(0, model()->modifyEnableTitle), 1);

    monitor->addNewTab("Second", false);
    // The new tab is the current one, so D5 goes into "Second".
    addRow("D5", PLC_DataType(K::Int));
    const QString saved = savedFrame(monitor);
    EXPECT_EQ(saved.count("<moiter_tab "), 2);
    EXPECT_TRUE(saved.contains("<moiter_tab tab_name=\"Monitor Variables 1\"><VarMonitor><row>"));
    EXPECT_TRUE(saved.contains("<moiter_tab tab_name=\"Second\">"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(saved));
    QDomElement root = document.documentElement();
    monitor->open(root);
    // Still two: opening replaces the tabs that were there and does not add to them.
    ASSERT_EQ(tabPageCount(monitor->tabWidget()), 2);
    // The model helpers read the current tab only, so each tab is selected before its rows are
    // checked.
    monitor->tabWidget()->setCurrentIndex(0);
    EXPECT_EQ(shown(0, model()->addressTitle), "D100");
    EXPECT_EQ(shown(0, model()->modifyEnableTitle), "Yes");
    monitor->tabWidget()->setCurrentIndex(1);
    EXPECT_EQ(shown(0, model()->modifyEnableTitle), "No");
    // Saving what was opened gives the same text again, so nothing is lost or reordered on the way
    // through the file.
    EXPECT_EQ(savedFrame(monitor), saved);
}

TEST_F(MonitorFrame, CollectionKeepsVariablesAndRefreshTouchesOnlyRowsInView)
{
    // Far more rows than fit into the window, so that some are certainly out of view.
    for (int r = 0; r < 200; ++r)
        addRow(QStringLiteral("D%1").arg(r), PLC_DataType(K::Int));
    // Row 199 becomes a BOOL on D199, while the 199 rows before it stay valid.
    model()->setData(cell(199, model()->typeTitle), QVariant::fromValue(PLC_DataType(K::Bool)));
    monitor->resize(600, 400);
    // The frame is shown because the rows in view depend on the size and scroll position of a
    // laid-out table.
    monitor->show();
    monitor->setMonitor(true);

    std::vector<PLC_VAR_PTR> vars;
    monitor->collectMonitorVars(vars);
    ASSERT_EQ(vars.size(), 199u); // the BOOL on a D register has an address error
    std::vector<PLC_VAR_PTR> again;
    monitor->collectMonitorVars(again);
    // Compares the shared pointers, not the contents: collecting again must return the same
    // objects, or values already read into them would be lost.
    EXPECT_EQ(again, vars);

    view()->scrollToTop();
    // Variable i gets i + 1, so row 0 has 1 to show. Row 150 has a value too but stays empty
    // because it is out of view.
    for (size_t i = 0; i < vars.size(); ++i)
        vars[i]->setValueBytes(le16(qint16(i + 1)));
    monitor->refreshMonitorView(&vars);
    EXPECT_EQ(shown(0, model()->valueTitle), "1");
    EXPECT_EQ(shown(150, model()->valueTitle), "");
    saveScreenshot(monitor, "screenshots", "monitor-variables");

    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    // Other values than before: variable 198 gets 1199, variable 0 gets 1001. Row 0, now out of
    // view, must still show its old 1.
    for (size_t i = 0; i < vars.size(); ++i)
        vars[i]->setValueBytes(le16(qint16(i + 1001)));
    monitor->refreshMonitorView(&vars);
    EXPECT_EQ(shown(198, model()->valueTitle), "1199");
    EXPECT_EQ(shown(0, model()->valueTitle), "1");

    monitor->setMonitor(false);
    std::vector<PLC_VAR_PTR> none;
    monitor->collectMonitorVars(none);
    // With monitoring off, nothing is collected, though the rows are still there.
    EXPECT_TRUE(none.empty());
}

TEST_F(MonitorFrame, CurveWindowsOpenFromTheSelectorAndTakeTheCurrentRow)
{
    addRow("D0", PLC_DataType(K::Int));
    addRow("D10", axisType());
    monitor->setMonitor(true);
    // The selector counts windows from 1 and curveWindow from 0, so entry 3 opens window 2. Entry
    // 0 closes them all, as the end of the test shows.
    monitor->curveSelector()->setCurrentIndex(3);
    VarMonCurveDialog *third = monitor->curveWindow(2);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(third->windowTitle(), "Var Curve 3");

    // The current row, or member, joins the window once; polling takes it
    // only when no collected variable is equal to it.
    view()->setCurrentIndex(model()->index(0, 0));
    monitor->add_curve(2);
    // Adding the same row again must not give a second curve.
    monitor->add_curve(2);
    // Member 0 of the second row, that is Speed of the structure at D10.
    view()->setCurrentIndex(model()->index(0, 0, model()->index(1, 0)));
    monitor->add_curve(2);
    ASSERT_EQ(third->variables().size(), 2);
    EXPECT_EQ(third->plot()->curveName(1), "D10.Speed(INT)");
    std::vector<PLC_VAR_PTR> vars;
    monitor->collectMonitorVars(vars);
    EXPECT_EQ(vars.size(), 2u);
    model()->setRowCount(0);
    // Emptied so that the size below counts this call alone.
    vars.clear();
    monitor->collectMonitorVars(vars);
    // The table has no rows any more; both variables now come from the curve window, which keeps
    // its own.
    EXPECT_EQ(vars.size(), 2u);

    monitor->curveSelector()->setCurrentIndex(1);
    ASSERT_NE(monitor->curveWindow(0), nullptr);
    // The windows are not just hidden: curveWindow gives null for all four afterwards.
    monitor->curveSelector()->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(monitor->curveWindow(i), nullptr) << i;
}

TEST_F(MonitorFrame, AddCurveOfTheRowMenuPutsTheRowIntoThatCurveWindow)
{
    addRow("D0", PLC_DataType(K::Int));
    view()->setCurrentIndex(model()->index(0, 0));
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(view()->createContextMenu());
    QAction *entry = menuEntry(menu.get(), "Add Curve 2");
    ASSERT_NE(entry, nullptr);
    // Triggering a disabled action does nothing, so this is checked first to tell the two failures
    // apart.
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();

    // No window was opened beforehand; the menu entry has to create it and show it. Entry 2 is
    // index 1.
    VarMonCurveDialog *second = monitor->curveWindow(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    ASSERT_EQ(second->variables().size(), 1);
    EXPECT_EQ(second->plot()->curveName(0), "D0");
    for (int other : {0, 2, 3})
        EXPECT_EQ(monitor->curveWindow(other), nullptr) << other;
    // Closes the curve window before the fixture takes the frame down.
    monitor->curveSelector()->setCurrentIndex(0);
}
