/*
 * Exercises the dialog that writes an axis debug value into the Init Value column of user
 * variables, and the lists that remember which variables were checked. The fixture builds a frame
 * with two variable tabs; the dialog opens on the current one, and tests check rows, filter them
 * and click its buttons. Set writes to the table at once, but the undo step is pushed only on
 * Close, so tests read values and the undo stack at different moments. Rows are found by variable
 * path through the dialog's filtered model, so a hidden row cannot be found. The last test covers
 * the XML form of the check lists without any dialog.
 */
#include <app/HorizontalTabWidget.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/axisdebug/UserVarInitProxies.h>
#include <hardware/axisdebug/UserVarInitValuePickDialog.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

namespace {

// Tests read init values by row number, so the order counts: COUNT is row 0, LONGV row 4 and
// SPEEDV row 5.
const char *const kTableA = "VAR\n"
                            "    COUNT : INT := 1;\n"
                            "    FLAG : BOOL;\n"
                            "    RAW : BYTE;\n"
                            "    NAME : STRING;\n"
                            "    LONGV : DINT := 2;\n"
                            "    SPEEDV : REAL := 0.5;\n"
                            "    LIST : ARRAY[0..1] OF INT;\n"
                            "END_VAR\n";

// A PLC whose user variable frame holds tab A (above) and tab B with one INT.
class InitValueDialog : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        installVariableFrames();
        plc = addPlc(*project, "PLC_0");
        frame = dynamic_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
        ASSERT_NE(frame, nullptr);
        QString error;
        ASSERT_TRUE(frame->setVarText(kTableA, &error)) << error.toStdString();
        // The view is fetched while tab A is still the only one filled; setVarText and
        // getCurrentVarTreeView both work on the current tab.
        tabA = frame->getCurrentVarTreeView();
        tabB = frame->addNewTab("TabB", false);
        // Tab B must be made current first, or its text would go into tab A.
        setCurrentTabPage(frame->getTab(), tabB);
        ASSERT_TRUE(frame->setVarText("VAR\n    OTHER : INT := 3;\n    MORE : UINT;\n    LAST : INT;\nEND_VAR\n", &error))
            << error.toStdString();
        // Leaves tab A current, which is the tab a dialog opens on unless a test switches.
        setCurrentTabPage(frame->getTab(), tabA);
    }
    void TearDown() override
    {
        // The factories are registered by name outside the fixture, so they are cleared here to
        // keep them from reaching later tests.
        for (const char *name : {"User variable", "Var monitor", "Remote Variables", "Program variable"})
            PLC_Project::setStandardFrameFactory(name, nullptr);
        ProjectMag::setUserTypeFormFactory({});
        // Drops the structure types a test may have registered in the shared type table.
        removeUserTypes();
        ProjectFixture::TearDown();
    }

    UserVarTreeModel *model(UserVarTreeView *view) const { return qobject_cast<UserVarTreeModel *>(view->model()); }
    // Reads the variable table itself, not the dialog, so it shows what was really written. The
    // column is looked up by its title and does not depend on column order.
    QString initValue(UserVarTreeView *view, int row) const
    {
        UserVarTreeModel *m = model(view);
        return m->index(row, findHeaderColumn(m, m->initValueTitle)).data(Qt::EditRole).toString();
    }
    // The dialog's row of a variable path, in the tree's model.
    static QModelIndex rowOf(UserVarInitValuePickDialog &dialog, const QString &path)
    {
        QAbstractItemModel *m = dialog.tree()->model();
        // Searches depth first, comparing each row before its children. A std::function is used
        // because the lambda has to call itself.
        std::function<QModelIndex(const QModelIndex &)> find = [&](const QModelIndex &parent) -> QModelIndex {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex index = m->index(r, 0, parent);
                if (varPathAt(m, index) == path)
                    return index;
                const QModelIndex below = find(index);
                if (below.isValid())
                    return below;
            }
            // An invalid index means that the path does not exist or is filtered out. A found
            // index belongs to the model's present state, so it is looked up again for each use.
            return {};
        };
        return find(QModelIndex());
    }
    static bool check(UserVarInitValuePickDialog &dialog, const QString &path)
    {
        return dialog.tree()->model()->setData(rowOf(dialog, path), Qt::Checked, Qt::CheckStateRole);
    }
    // Lists parents ahead of their members, in row order, with only the rows that pass the
    // filters.
    static QStringList visibleNames(UserVarInitValuePickDialog &dialog)
    {
        QStringList names;
        QAbstractItemModel *m = dialog.tree()->model();
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                names << varPathAt(m, m->index(r, 0, parent));
                walk(m->index(r, 0, parent));
            }
        };
        walk(QModelIndex());
        return names;
    }

    PLC_Project *plc = nullptr;
    Var_formForm *frame = nullptr;
    UserVarTreeView *tabA = nullptr;
    UserVarTreeView *tabB = nullptr;
};

} // namespace

TEST_F(InitValueDialog, CheckBoxesOnlyOnNumericLeavesAndNoEdits)
{
    UserVarInitValuePickDialog dialog(plc, "12", 0, {}, nullptr);
    QAbstractItemModel *tree = dialog.tree()->model();
    struct Case
    {
        const char *path;
        bool checkable;
    };
    // Only single numeric values can take the axis value: the BOOL, BYTE and STRING rows get no
    // check box, nor does the array as a whole, though its element LIST[0] does.
    for (const Case &c : {Case{"COUNT", true}, Case{"FLAG", false}, Case{"RAW", false}, Case{"NAME", false},
                          Case{"LONGV", true}, Case{"SPEEDV", true}, Case{"LIST", false}, Case{"LIST[0]", true}}) {
        const QModelIndex row = rowOf(dialog, c.path);
        ASSERT_TRUE(row.isValid()) << c.path;
        EXPECT_EQ(tree->data(row, Qt::CheckStateRole).isValid(), c.checkable) << c.path;
        EXPECT_EQ(bool(tree->flags(row) & Qt::ItemIsUserCheckable), c.checkable) << c.path;
        EXPECT_FALSE(tree->flags(row) & Qt::ItemIsEditable) << c.path;
        // Even a direct write through the model is refused, so the tree cannot be used to edit
        // variables; COUNT still reads 1 below.
        EXPECT_FALSE(tree->setData(row, "99", Qt::EditRole)) << c.path;
    }
    EXPECT_EQ(initValue(tabA, 0), "1");
    ASSERT_TRUE(check(dialog, "COUNT"));
    EXPECT_EQ(dialog.selectedLabel()->text(), "Selected (1):");
    EXPECT_EQ(dialog.checkProxy()->checkedSourceIndexes().size(), 1);
    tree->setData(rowOf(dialog, "COUNT"), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(dialog.checkProxy()->checkedSourceIndexes().isEmpty());
}

TEST_F(InitValueDialog, StructureRowsShowTheirNumericMembers)
{
    namespace K = PLC_TypeKind;
    // The types must be registered before setVarText parses a table that names them.
    typeTable().registerUserType(PLC_DataType(
        QStringLiteral("Motion"), PLC_NamedTypeList{{"pos", PLC_DataType(K::Real)}, {"on", PLC_DataType(K::Bool)}},
        K::Struct, true));
    typeTable().registerUserType(PLC_DataType(
        QStringLiteral("Pair"), PLC_NamedTypeList{{"a", PLC_DataType(K::Int)}, {"b", PLC_DataType(K::Int)}}, K::Struct,
        true));
    // The new tab is made current so that both setVarText and the dialog use it.
    UserVarTreeView *tabC = frame->addNewTab("TabC", false);
    setCurrentTabPage(frame->getTab(), tabC);
    QString error;
    ASSERT_TRUE(frame->setVarText("VAR\n    AXIS : Motion;\n    BOTH : Pair;\n    WIDE : DINT;\nEND_VAR\n", &error))
        << error.toStdString();
    UserVarInitValuePickDialog dialog(plc, "12", 0, {}, nullptr);
    QAbstractItemModel *tree = dialog.tree()->model();
    const struct
    {
        const char *path;
        bool checkable;
    } cases[] = {{"AXIS", false}, {"AXIS.pos", true}, {"AXIS.on", false}, {"BOTH", false}, {"BOTH.a", true}};
    for (const auto &c : cases) {
        const QModelIndex row = rowOf(dialog, c.path);
        ASSERT_TRUE(row.isValid()) << c.path << " in " << visibleNames(dialog).join(' ').toStdString();
        EXPECT_EQ(bool(tree->flags(row) & Qt::ItemIsUserCheckable), c.checkable) << c.path;
    }
    // A structure of INT members is no INT: it goes as a whole, as does the DINT.
    dialog.filterProxy()->setTypeFilter("int");
    EXPECT_TRUE(visibleNames(dialog).isEmpty()) << visibleNames(dialog).join(' ').toStdString();
    dialog.filterProxy()->setTypeFilter({});
    // A text that only a member matches shows the structure with that member.
    dialog.searchField()->setText("pos");
    EXPECT_EQ(visibleNames(dialog), QStringList({"AXIS", "AXIS.pos"}));
}

TEST_F(InitValueDialog, TypeAndTextFilters)
{
    UserVarInitValuePickDialog dialog(plc, "12", 0, {}, nullptr);
    // The type must match in full: LONGV is a DINT and LIST an array of INT, so neither passes the
    // INT filter.
    dialog.typeCombo()->setCurrentIndex(dialog.typeCombo()->findData("INT"));
    EXPECT_EQ(visibleNames(dialog), QStringList({"COUNT"}));
    // The filter ignores the case of the type name.
    dialog.filterProxy()->setTypeFilter("int");
    EXPECT_EQ(visibleNames(dialog), QStringList({"COUNT"}));
    // Entry 0 of the combo lifts the type filter.
    dialog.typeCombo()->setCurrentIndex(0);
    EXPECT_TRUE(visibleNames(dialog).contains("LONGV"));

    // The text matches name, address, type or comment; a member keeps its parent.
    dialog.searchField()->setText("list[");
    // LIST[0] has this text in its path yet does not match, so the search does not compare whole
    // paths.
    EXPECT_TRUE(visibleNames(dialog).isEmpty());
    dialog.searchField()->setText("speedv");
    EXPECT_EQ(visibleNames(dialog), QStringList({"SPEEDV"}));
    // Toggling the case button filters again at once, without a change of the text.
    dialog.caseButton()->setChecked(true);
    EXPECT_TRUE(visibleNames(dialog).isEmpty());
    dialog.searchField()->setText("SPEEDV");
    EXPECT_EQ(visibleNames(dialog), QStringList({"SPEEDV"}));
    dialog.caseButton()->setChecked(false);
    dialog.searchField()->setText("LIST");
    EXPECT_EQ(visibleNames(dialog).first(), "LIST");
}

TEST_F(InitValueDialog, MatchesAreWalkedBothWays)
{
    setCurrentTabPage(frame->getTab(), tabB);
    UserVarInitValuePickDialog dialog(plc, "12", 0, {}, nullptr);
    EXPECT_EQ(dialog.currentTabName(), "TabB");
    // All three rows match through their type, since UINT contains INT; the count is therefore 3
    // although only two variables are INT.
    dialog.searchField()->setText("INT");
    EXPECT_EQ(dialog.matchLabel()->text(), "1 of 3");
    // Stepping back from the first match wraps to the last one.
    dialog.previousButton()->click();
    EXPECT_EQ(dialog.matchLabel()->text(), "3 of 3");
    // Return steps forward and wraps from 3 to 1; with Shift it steps back again.
    QTest::keyClick(dialog.searchField(), Qt::Key_Return);
    EXPECT_EQ(dialog.matchLabel()->text(), "1 of 3");
    QTest::keyClick(dialog.searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(dialog.matchLabel()->text(), "3 of 3");
}

// The check buttons act on the rows the filters leave visible; hidden checks stay.
TEST_F(InitValueDialog, CheckButtonsWorkOnTheVisibleRows)
{
    setCurrentTabPage(frame->getTab(), tabB);
    UserVarInitValuePickDialog dialog(plc, "12", 0, {}, nullptr);
    ASSERT_EQ(dialog.currentTabName(), "TabB");
    const QString more = initValue(tabB, 1);
    // MORE is a UINT, so the INT filter below hides it while it is checked.
    ASSERT_TRUE(check(dialog, "MORE"));
    dialog.typeCombo()->setCurrentIndex(dialog.typeCombo()->findData("INT"));
    ASSERT_EQ(visibleNames(dialog), QStringList({"OTHER", "LAST"}));
    const auto checkedSummary = [&] { return dialog.selectedLabel()->text() + " " + dialog.selectionField()->text(); };
    // Select All adds OTHER and LAST to the hidden MORE, giving 3. Inverting unchecks those two
    // and leaves MORE; inverting again brings back 3. Clear also reaches the hidden row, as the
    // count falls to 0 and not to 1.
    const struct
    {
        const char *button;
        const char *summary;
    } steps[] = {
        {"Select All", "Selected (3): "},
        {"Invert Selection", "Selected (1): MORE"},
        {"Invert Selection", "Selected (3): "},
        {"Clear", "Selected (0): "},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.button);
        QPushButton *button = nullptr;
        for (QPushButton *candidate : dialog.findChildren<QPushButton *>()) {
            if (candidate->text() == QLatin1String(step.button))
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        button->click();
        const QString summary = checkedSummary();
        EXPECT_TRUE(summary.startsWith(step.summary)) << summary.toStdString();
    }
    // With MORE cleared and still hidden, this checks OTHER and LAST only. The filter is lifted
    // before Set, so MORE is visible and is spared for being unchecked, not for being hidden.
    dialog.button("Select All")->click();
    dialog.typeCombo()->setCurrentIndex(0);
    dialog.button("Set")->click();
    dialog.button("Close")->click();
    EXPECT_EQ(QStringList({initValue(tabB, 0), initValue(tabB, 1), initValue(tabB, 2)}), QStringList({"12", more, "12"}))
        << "MORE was cleared and stayed hidden from Select All";
    QStringList paths;
    for (const InitVarCheckEntry &entry : dialog.resultChecks())
        paths << entry.path;
    // Sorted because the test is about which paths are kept, not their order.
    paths.sort();
    EXPECT_EQ(paths, QStringList({"LAST", "OTHER"}));
}

TEST_F(InitValueDialog, SetChecksEveryTypeAndWritesAllOrNothing)
{
    // The blanks around the value are trimmed when the dialog opens.
    UserVarInitValuePickDialog dialog(plc, "  40000 ", 1, {}, nullptr);
    EXPECT_EQ(dialog.valueField()->text(), "40000");
    ASSERT_TRUE(check(dialog, "COUNT"));
    ASSERT_TRUE(check(dialog, "LONGV"));
    {
        // The answerer records each message box as its title, a bar and its text. It lives only in
        // this block, so the later clicks on Set run without it.
        ModalAnswerer answerer;
        dialog.button("Set")->click();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().startsWith(
            dialog.windowTitle() + "|Value \"40000\" is invalid for the following variables:\n\nCOUNT (INT): "))
            << answerer.texts.first().toStdString();
        // 40000 is beyond the INT limit of 32767 but fits a DINT, so only COUNT is named. LONGV
        // must stay unwritten all the same, as the values below show.
        EXPECT_FALSE(answerer.texts.first().contains("LONGV"));
    }
    EXPECT_EQ(initValue(tabA, 0), "1");
    EXPECT_EQ(initValue(tabA, 4), "2");

    QUndoStack *stack = model(tabA)->undoStack;
    ASSERT_NE(stack, nullptr);
    const int steps = stack->count();
    dialog.valueField()->setText(" 300 ");
    dialog.button("Set")->click();
    // The values change in the table right at Set, while the dialog is still open.
    EXPECT_EQ(initValue(tabA, 0), "300");
    EXPECT_EQ(initValue(tabA, 4), "300");
    EXPECT_EQ(dialog.valueLabel()->text(), "Value to write (set 2):");
    dialog.valueField()->setText("301");
    dialog.button("Set")->click();
    // Two Sets have been made and the undo stack has not grown; both are gathered into one step
    // when the dialog closes.
    EXPECT_EQ(stack->count(), steps);
    dialog.button("Close")->click();
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), "Set axis debug value to Init Value");
    EXPECT_EQ(initValue(tabA, 0), "301");
    // One undo goes back to the values from before the dialog, 1 and 2, and not to the 300 of the
    // first Set.
    stack->undo();
    EXPECT_EQ(initValue(tabA, 0), "1");
    EXPECT_EQ(initValue(tabA, 4), "2");
    stack->redo();
    EXPECT_EQ(initValue(tabA, 4), "301");
    EXPECT_EQ(dialog.resultChecks().size(), 2);
}

TEST_F(InitValueDialog, ResetTakesTheSetsBackButKeepsTheirChecks)
{
    QUndoStack *stack = model(tabA)->undoStack;
    const int steps = stack->count();
    // The starting text is read from the table, so the test does not rely on how a REAL is written
    // out.
    const QString before = initValue(tabA, 5);
    UserVarInitValuePickDialog dialog(plc, "7", 0, {}, nullptr);
    ASSERT_TRUE(check(dialog, "SPEEDV"));
    dialog.button("Set")->click();
    EXPECT_EQ(initValue(tabA, 5), "7");
    dialog.button("Reset")->click();
    EXPECT_EQ(initValue(tabA, 5), before);
    // The label loses its count of written variables along with the values.
    EXPECT_EQ(dialog.valueLabel()->text(), "Value to write:");
    EXPECT_TRUE(dialog.checkProxy()->checkedSourceIndexes().isEmpty());
    dialog.button("Close")->click();
    // With everything taken back there is no change to record, so Close pushes no undo step.
    EXPECT_EQ(stack->count(), steps);
    // The entry comes from the Set, not from the current checks, which Reset has just emptied.
    ASSERT_EQ(dialog.resultChecks().size(), 1);
    EXPECT_EQ(dialog.resultChecks().first().path, "SPEEDV");
    EXPECT_EQ(dialog.resultChecks().first().type, "REAL");
}

TEST_F(InitValueDialog, ChecksAreRememberedPerTab)
{
    const QString a = tabPageText(frame->getTab(), tabA);
    // COUNT is the one that matches, through a lower-case tab name. LONGV is recorded as REAL but
    // is a DINT, and GONE has no row.
    const InitVarCheckList opening = {{a.toLower(), "COUNT", "INT"}, {a, "LONGV", "REAL"}, {a, "GONE", ""}};
    UserVarInitValuePickDialog dialog(plc, "5", 0, opening, nullptr);
    // Case of the tab does not matter; a changed type or a missing path checks nothing.
    EXPECT_EQ(dialog.checkProxy()->checkedSourceIndexes().size(), 1);
    ASSERT_TRUE(check(dialog, "SPEEDV"));
    dialog.tabCombo()->setCurrentIndex(1);
    EXPECT_EQ(dialog.currentTabName(), "TabB");
    ASSERT_TRUE(check(dialog, "OTHER"));
    // Coming back to tab A must restore COUNT and SPEEDV, hence 2; OTHER belongs to tab B and is
    // not counted here.
    dialog.tabCombo()->setCurrentIndex(0);
    EXPECT_EQ(dialog.selectedLabel()->text(), "Selected (2):");
    QStringList working;
    // The working list spans both tabs. Tab names are lowered and the list sorted, so neither
    // spelling nor order decides the result.
    for (const InitVarCheckEntry &e : dialog.workingChecks())
        working << e.tab.toLower() + "/" + e.path;
    working.sort();
    QStringList expected = {a.toLower() + "/COUNT", a.toLower() + "/SPEEDV", "tabb/OTHER"};
    expected.sort();
    EXPECT_EQ(working, expected);
    dialog.button("Close")->click();
    // Closing without a Set hands back the opening list, including the entries that matched no
    // row; the checks made in between are dropped.
    EXPECT_TRUE(sameChecks(dialog.resultChecks(), opening));
}

TEST_F(InitValueDialog, LockedTabsAndMissingForms)
{
    frame->setVarLockedWithUndo(tabA, true);
    {
        // Must exist before the dialog, because the message about the locked tab already appears
        // while the dialog opens.
        ModalAnswerer answerer;
        UserVarInitValuePickDialog dialog(plc, "5", 0, {}, nullptr);
        EXPECT_TRUE(answerer.texts.contains(QString("User variables|Tab \"%1\" is locked and cannot be modified.")
                                                .arg(tabPageText(frame->getTab(), tabA))));
        // Rows of a locked tab can still be checked; it is Set that refuses.
        ASSERT_TRUE(check(dialog, "COUNT"));
        answerer.texts.clear();
        dialog.button("Set")->click();
        EXPECT_EQ(answerer.texts, QStringList({dialog.windowTitle() + "|This variable tab is locked and cannot be modified."}));
    }
    EXPECT_EQ(initValue(tabA, 0), "1");
    ModalAnswerer answerer;
    // Without a PLC the dialog still opens, and silently: the only message recorded is the one
    // from Set. The third argument picks the quantity, 1 being the speed.
    UserVarInitValuePickDialog empty(nullptr, "5", 1, {}, nullptr);
    EXPECT_EQ(empty.windowTitle(), "Set Speed to user variable Init Value");
    empty.button("Set")->click();
    EXPECT_EQ(answerer.texts, QStringList({empty.windowTitle() + "|User variable model is not available."}));
}

TEST(InitVarChecks, ListsReadAndWrittenInTheirElements)
{
    QDomDocument document;
    QDomElement page = document.createElement("HSPulseDebugForm");
    document.appendChild(page);
    writeInitVarChecks(document, page, 0, {{"T", "A.b[2]", "INT"}, {"T", "", "INT"}, {"T", "C", ""}});
    // Writing the same list again replaces its element instead of adding another, so three writes
    // leave two children.
    writeInitVarChecks(document, page, 0, {{"T", "A.b[2]", "INT"}, {"T", "C", ""}});
    // An empty list still gets its element, with no entries in it.
    writeInitVarChecks(document, page, 1, {});
    QStringList children;
    for (QDomElement e = page.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName() + "/" + QString::number(e.childNodes().size());
    EXPECT_EQ(children, QStringList({"InitVarChecksPosition/2", "InitVarChecksSpeed/0"}));
    // The second entry has an empty type, which is stored by leaving the attribute out and reads
    // back as empty.
    const QDomElement second = page.firstChildElement().firstChildElement().nextSiblingElement();
    EXPECT_FALSE(second.hasAttribute("type"));
    const InitVarCheckList read = readInitVarChecks(page, 0);
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read.at(0).sameAs({"T", "A.b[2]", "INT"}));
    EXPECT_TRUE(read.at(1).sameAs({"T", "C", ""}));
    EXPECT_TRUE(readInitVarChecks(page, 1).isEmpty());
    // An element without any stored list reads as an empty list, just like a list stored empty.
    EXPECT_TRUE(readInitVarChecks(document.createElement("other"), 0).isEmpty());
}
