// The User variables frame on a real PLC project: names, registration,
// attributes, locks, tabs, the find bar and the project file.
#include "VariableFramesFixture.h"

#include <frames/tests/CommandWindow.h>
#include <frames/tests/Screenshot.h>
#include <app/HorizontalTabWidget.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/VarMoniterTreeModel.h>
#include <variables/frames/VarMonitor.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>

#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QUndoCommand>

namespace K = PLC_TypeKind;

namespace {

// The helpers work on the current tab, so the same row number means another row once a test adds,
// opens or switches tabs. Cells are found by column title, which keeps the tests independent of
// the column order.
class UserVariables : public VariableFrames
{
protected:
    UserVarTreeView *view() const { return userFrame->getCurrentVarTreeView(); }
    UserVarTreeModel *model() const { return qobject_cast<UserVarTreeModel *>(view()->model()); }
    QModelIndex cell(int row, const QString &title) const
    {
        return cellIndexByHeader(model(), model()->index(row, 0), title);
    }
    QString shown(int row, const QString &title) const { return model()->data(cell(row, title)).toString(); }
    // Appends a row of type INT to the current tab and returns its number. The type goes in before
    // name and address, so a test that wants another type changes it afterwards. An empty name or
    // address leaves that cell untouched.
    int addRow(const QString &name, const QString &address = QString())
    {
        view()->appendRow();
        const int row = model()->rowCount() - 1;
        model()->setData(cell(row, model()->typeTitle), QVariant::fromValue(PLC_DataType(K::Int)));
        if (!name.isEmpty())
            model()->setData(cell(row, model()->nameColumnTitle()), name);
        if (!address.isEmpty())
            typeInCell(view(), cell(row, model()->keyColumnTitle()), address);
        return row;
    }
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < tabPageCount(userFrame->getTab()); ++i)
            titles << userFrame->getTab()->tabText(i);
        return titles;
    }
};

} // namespace

TEST_F(UserVariables, NamesAreUpperCaseUniqueSymbolsAndStayRegistered)
{
    const int row = addRow(QString());
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->nameColumnTitle()), "motor"));
    EXPECT_EQ(model()->data(cell(row, model()->nameColumnTitle()), Qt::EditRole).toString(), "MOTOR");
    EXPECT_NE(plc->lookupVar("MOTOR", PLC_DataType(K::Int)), nullptr);

    // Another tab holds PUMP; names are unique over the whole frame.
    userFrame->addNewTab(QString(), false);
    // addRow() works on the current tab, here the new one; the switch back below makes row mean
    // the MOTOR row again.
    addRow("PUMP");
    userFrame->getTab()->setCurrentIndex(0);
    const struct
    {
        const char *typed;
        const char *why;
    } refused[] = {{"Pump", "another tab has it"}, {"D100", "a device operand"}, {"X0", "an input"},
                   {"TRUE", "a literal"},          {"1ABC", "a leading digit"},  {"A.B", "a dot"},
                   {"A+B", "a plus sign"}};
    // A refused name must leave the old one in place, so MOTOR is expected after each attempt.
    // Pump fails against PUMP because names are compared without regard to case.
    for (const auto &c : refused) {
        typeInCell(view(), cell(row, model()->nameColumnTitle()), QString::fromLatin1(c.typed));
        EXPECT_EQ(model()->data(cell(row, model()->nameColumnTitle()), Qt::EditRole).toString(), "MOTOR") << c.why;
    }

    // Clearing the name is accepted and the variable goes.
    ASSERT_TRUE(typeInCell(view(), cell(row, model()->nameColumnTitle()), ""));
    EXPECT_EQ(plc->lookupVar("MOTOR", PLC_DataType(K::Int)), nullptr);
}

TEST_F(UserVariables, AttributesFollowTheAddressAndTheFile)
{
    const int plain = addRow("SPEED", "D10");
    EXPECT_EQ(shown(plain, model()->nvmTitle), "No");
    EXPECT_EQ(shown(plain, model()->externalAccessTitle), "Yes");
    const PLC_VAR_PTR speed = plc->lookupVar("SPEED", PLC_DataType(K::Int));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->address(), "D10");
    EXPECT_TRUE(speed->externalAccess());

    // System bits keep their device's initial value and attributes.
    const int system = addRow("READY");
    model()->setData(cell(system, model()->typeTitle), QVariant::fromValue(PLC_DataType(K::Bool)));
    model()->setData(cell(system, model()->keyColumnTitle()), "SM0");
    for (const QString &title : {model()->initValueTitle, model()->nvmTitle, model()->externalAccessTitle})
        EXPECT_FALSE(model()->flags(cell(system, title)) & Qt::ItemIsEditable) << title.toStdString();
    // The address stays editable, so the row can be moved off the system bit again.
    for (const QString &title :
         {model()->nameColumnTitle(), model()->keyColumnTitle(), model()->typeTitle, model()->descriptionTitle})
        EXPECT_TRUE(model()->flags(cell(system, title)) & Qt::ItemIsEditable) << title.toStdString();

    // Timers and counters carry no user variables, in either case.
    for (const char *address : {"T5", "c3"}) {
        // The name is built in upper case, ON_T5 and ON_C3, while the address keeps its case: c3
        // must be recognised as a counter too.
        const int row = addRow(QStringLiteral("ON_%1").arg(address).toUpper());
        model()->setData(cell(row, model()->keyColumnTitle()), QString::fromLatin1(address));
        // The row loses its type and its variable name, so it no longer stands for a variable
        // although addRow() had given it both.
        EXPECT_FALSE(varTypeAt(model(), model()->index(row, 0)).isValid()) << address;
        EXPECT_EQ(model()->rowVariableName(model()->index(row, 0)), QString()) << address;
    }

    // A row written before External Access existed reads "No".
    QDomDocument document;
    // The row carries Nvm but no ExternalAccessColumnID element. The missing element reads as No,
    // although a new row starts with Yes.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<user_var_tab tab_name=\"Old\" locked=\"0\"><Var_formForm><row>"
        "<AddressColumnId value=\"D20\"/><LabelColumnCommentID value=\"OLD\"/><TypeColumnId path=\"\"/>"
        "<InitValueColumnId value=\"5\"/><ValueColumnCommentID value=\"\"/><NvmColumnId value=\"1\"/>"
        "<DataType kind=\"4\"/></row></Var_formForm></user_var_tab>")));
    QDomElement root = document.createElement("frame");
    // open() takes the tabs as children of the frame's element, so the single tab is wrapped in
    // one. Opening replaces the tabs there were, which makes row 0 the OLD row.
    root.appendChild(document.documentElement().cloneNode(true));
    userFrame->open(root);
    EXPECT_EQ(shown(0, model()->nvmTitle), "Yes");
    EXPECT_EQ(shown(0, model()->externalAccessTitle), "No");
}

// "Add to Current AI" hands the tab's path to the main window's chat.
TEST_F(UserVariables, AddToCurrentAiSendsTheTabPathToTheChat)
{
    addRow("A1", "D100");
    CommandWindow window;
    // The window takes the main window's place only while the entry is triggered. It is a local
    // object, so the old pointer has to be put back before the test ends, or the project would
    // keep a dangling one.
    QWidget *before = plc->project->mainWindow;
    plc->project->mainWindow = &window;
    view()->selectAllRows();
    std::unique_ptr<QMenu> menu(view()->createContextMenu());
    menuEntry(menu.get(), "Add to Current AI")->trigger();
    plc->project->mainWindow = before;
    EXPECT_EQ(window.received, QList<QStringList>{{"PLC_0/User variable/User Variables 1"}});
}

TEST_F(UserVariables, LockedTabsRefuseEditsButStillMonitor)
{
    addRow("A1", "D100");
    addRow("A2", "D101");
    // The lock goes through the undo stack, which the test relies on further down when undo()
    // unlocks the tab.
    userFrame->setVarLockedWithUndo(view(), true);
    EXPECT_FALSE(model()->flags(cell(0, model()->descriptionTitle)) & Qt::ItemIsEditable);
    // The model itself refuses the write, not only the item flags, so code that goes past the cell
    // editor is stopped too.
    EXPECT_FALSE(model()->setData(cell(0, model()->descriptionTitle), "x"));
    EXPECT_FALSE(userFrame->addRowButton()->isEnabled());
    view()->selectAllRows();
    std::unique_ptr<QMenu> menu(view()->createContextMenu());
    // The entry that would change rows is disabled on a locked tab; those that only read them, for
    // the monitor or the chat, stay available.
    EXPECT_FALSE(menuEntry(menu.get(), "Auto-number Addresses")->isEnabled());
    EXPECT_TRUE(menuEntry(menu.get(), "Add to Monitor")->isEnabled());
    EXPECT_TRUE(menuEntry(menu.get(), "Add to Current AI")->isEnabled());
    EXPECT_EQ(view()->tabPath(), "PLC_0/User variable/User Variables 1");
    view()->addSelectionToMonitor();
    EXPECT_EQ(monitor->currentModel()->rowCount(), 2);
    userFrame->resize(1000, 400);
    saveScreenshot(userFrame, "screenshots", "user-variables");

    // Undo unlocks and the lock button says so.
    auto *lockButton = qobject_cast<QToolButton *>(userFrame->getTab()->tabBar()->tabButton(0, QTabBar::LeftSide));
    ASSERT_NE(lockButton, nullptr);
    EXPECT_EQ(lockButton->toolTip(), "Unlock this tab");
    userFrame->frameUndoStack()->undo();
    EXPECT_FALSE(view()->isLocked());
    EXPECT_EQ(lockButton->toolTip(), "Lock this tab");

    // One address and name in different case are one variable.
    model()->setData(cell(1, model()->keyColumnTitle()), "d100");
    model()->setData(cell(1, model()->nameColumnTitle()), "a1");
    EXPECT_EQ(view()->selectedVariables(view()->selectedVariableRows()).size(), 1);
}

TEST_F(UserVariables, TabsAreNumberedAndLockedTabsKeepTheirTitle)
{
    EXPECT_EQ(tabTitles(), QStringList({"User Variables 1"}));
    QPushButton *add = tabAddButton(userFrame->getTab());
    ASSERT_NE(add, nullptr);
    add->click();
    add->click();
    EXPECT_EQ(tabTitles(), QStringList({"User Variables 1", "User Variables 2", "User Variables 3"}));
    // Renaming the second tab frees the title User Variables 2, but the next tab does not fill the
    // gap and becomes number 4.
    userFrame->getTab()->setTabText(1, "Inputs");
    add->click();
    EXPECT_EQ(tabTitles().last(), "User Variables 4");

    userFrame->setVarLockedWithUndo(userFrame->tabView(0), true);
    // The answerer has to exist before the signal is sent: the refusal shows a message box that
    // would otherwise wait for a user.
    ModalAnswerer answerer;
    auto *bar = qobject_cast<HorizontalTabar *>(userFrame->getTab()->tabBar());
    // The new text is already in place when the signal arrives with the new and the old name, so
    // refusing means putting the old title back, not just ignoring the signal.
    userFrame->getTab()->setTabText(0, "Renamed");
    emit bar->sigtabNameChanged(0, "Renamed", "User Variables 1");
    EXPECT_EQ(userFrame->getTab()->tabText(0), "User Variables 1");
    EXPECT_EQ(answerer.texts, QStringList({"Locked|This variable tab is locked and cannot be modified."}));
}

TEST_F(UserVariables, FindBarCountsWrapsAndReportsBadPatterns)
{
    addRow("MOTOR");
    addRow("PUMP");
    addRow("MOTOR2");
    // The text motor matches rows 0 and 2 without regard to case. The first step lands on row 2,
    // the next wraps to the first match, and findPrevious() wraps back to the last.
    QLineEdit *field = userFrame->findField();
    field->setText("motor");
    EXPECT_EQ(userFrame->findCountLabel()->text(), "1 of 2");
    userFrame->findNext();
    EXPECT_EQ(userFrame->findCountLabel()->text(), "2 of 2");
    EXPECT_EQ(view()->currentIndex().row(), 2);
    userFrame->findNext();
    EXPECT_EQ(userFrame->findCountLabel()->text(), "1 of 2");
    userFrame->findPrevious();
    EXPECT_EQ(userFrame->findCountLabel()->text(), "2 of 2");
    // With option 1 the name has to match as a whole: MOTOR still counts for motor, MOTOR2 does
    // not.
    userFrame->findOption(1)->setChecked(true);
    EXPECT_EQ(userFrame->findCountLabel()->text(), "1 of 1");
    userFrame->findOption(1)->setChecked(false);

    // An unmatched bracket is a bad pattern only as a regular expression.
    field->setText("MOTOR[");
    // Both searches find nothing, so the count alone cannot tell a broken pattern from a missing
    // text; the properties st_invalid and st_notfound do.
    userFrame->findOption(2)->setChecked(true);
    EXPECT_EQ(userFrame->findCountLabel()->text(), "0 of 0");
    EXPECT_TRUE(field->property("st_invalid").toBool());
    userFrame->findOption(2)->setChecked(false);
    EXPECT_EQ(userFrame->findCountLabel()->text(), "0 of 0");
    EXPECT_FALSE(field->property("st_invalid").toBool());
    EXPECT_TRUE(field->property("st_notfound").toBool());
}

TEST_F(UserVariables, TabsSaveAndReopenWithRowsAndLocks)
{
    addRow("SPEED", "D10");
    model()->setData(cell(0, model()->nvmTitle), 1);
    // The new tab becomes the current one, so START and the lock belong to Inputs while SPEED
    // stays in the first tab.
    userFrame->addNewTab("Inputs", false);
    addRow("START", "X0");
    userFrame->setVarLockedWithUndo(view(), true);
    const QString saved = savedFrame(userFrame);
    EXPECT_TRUE(saved.contains("<NvmColumnId value=\"1\"/><ExternalAccessColumnID value=\"1\"/>"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(saved));
    QDomElement root = document.documentElement();
    QStringList tabs;
    for (QDomElement tab = root.firstChildElement("user_var_tab"); !tab.isNull(); tab = tab.nextSiblingElement())
        tabs << tab.attribute("tab_name") + "|" + tab.attribute("locked");
    EXPECT_EQ(tabs, QStringList({"User Variables 1|0", "Inputs|1"}));

    // Opening replaces the tabs there were: the frame holds two again, not four. The lock of
    // Inputs comes back too, and it does not keep the tab's row from being loaded and START from
    // being registered.
    userFrame->open(root);
    EXPECT_EQ(tabTitles(), QStringList({"User Variables 1", "Inputs"}));
    EXPECT_TRUE(userFrame->tabView(1)->isLocked());
    EXPECT_FALSE(userFrame->tabView(0)->isLocked());
    EXPECT_NE(plc->lookupVar("START", PLC_DataType(K::Bool)), nullptr);
    EXPECT_TRUE(plc->lookupVar("SPEED", PLC_DataType(K::Int))->nvm());
    QDomDocument again;
    // A second save has to give the same two rows and two tabs; more would mean that opening had
    // added to the old content.
    ASSERT_TRUE(again.setContent(savedFrame(userFrame)));
    EXPECT_EQ(again.documentElement().elementsByTagName("row").size(), 2);
    EXPECT_EQ(again.documentElement().elementsByTagName("user_var_tab").size(), 2);
}

// The rows the frame reads from the project file it saves again as they were, cell by cell: scalars with their
// Nvm, external access, comment, display format and value bytes, a row without a format, an array's member rows
// with their offsets, a locked tab. A declared variable's row, as the frame appends it, saves as the data's.
TEST_F(UserVariables, TheFrameSavesTheRowsItReadAsItReadThemAndDeclaredRowsAsTheDataMakesThem)
{
    // The address argument is the whole attribute text, not just a value, because members of an
    // array carry two offsets beside it. An empty format drops the format element altogether.
    const auto cells = [](const char *address, const char *name, const char *path, const char *init, const char *value,
                          const char *format, const char *comment, int nvm, int external) {
        // The seven strings go in by one arg() call as %1 to %7, and the two numbers that follow
        // fill the lowest markers left, %8 and then %9.
        return QStringLiteral("<AddressColumnId %1/><LabelColumnCommentID value=\"%2\"/><TypeColumnId path=\"%3\"/>"
                              "<InitValueColumnId value=\"%4\"/><ValueColumnId value=\"%5\"/>%6"
                              "<ValueColumnCommentID value=\"%7\"/><NvmColumnId value=\"%8\"/>"
                              "<ExternalAccessColumnID value=\"%9\"/>")
            .arg(QString::fromLatin1(address), QString::fromLatin1(name), QString::fromLatin1(path),
                 QString::fromLatin1(init), QString::fromLatin1(value),
                 *format ? QStringLiteral("<ValueColumnShowFromatID value=\"%1\"/>").arg(QString::fromLatin1(format))
                         : QString(),
                 QString::fromLatin1(comment))
            .arg(nvm)
            .arg(external);
    };
    // Value bytes come low byte first: 12 is written as 12,0. Table holds its members as nested
    // rows, the second at offset 2, and only the outer rows have a DataType element of their own.
    const QString file =
        "<frame><user_var_tab locked=\"0\" tab_name=\"Mixed\"><Var_formForm>"
        "<row>" + cells("value=\"D100\"", "Level", "", "12", "12,0", "0", "Tank level", 1, 1)
        + "<DataType baseType=\"8\" name=\"\"/></row>"
        "<row>" + cells("value=\"M101\"", "Pump", "", "True", "", "", "", 0, 0)
        + "<DataType baseType=\"1\" name=\"\"/></row>"
        "<row>" + cells("value=\"D110\"", "Table", "", "", "", "", "", 0, 1)
        + "<DataType baseType=\"127\" name=\"\"><subType name=\"ARRAY0\"><DataType baseType=\"8\" name=\"\"/>"
          "</subType><subType name=\"ARRAY1\"><DataType baseType=\"8\" name=\"\"/></subType></DataType>"
          "<row>" + cells("value=\"\" value_offset0=\"0\" value_offset1=\"0\"", "ARRAY0", "ARRAY0", "3", "3,0", "0", "first", 0, 1)
        + "</row><row>" + cells("value=\"\" value_offset0=\"2\" value_offset1=\"0\"", "ARRAY1", "ARRAY1", "0", "", "16", "", 0, 1)
        + "</row></row></Var_formForm></user_var_tab>"
          "<user_var_tab locked=\"1\" tab_name=\"Held\"><Var_formForm><row>"
        + cells("value=\"M100\"", "Flag", "", "False", "", "100", "", 0, 1)
        + "<DataType baseType=\"1\" name=\"\"/></row></Var_formForm></user_var_tab></frame>";
    QDomDocument read;
    ASSERT_TRUE(setBoundedDomContent(read, file.toUtf8()));
    QDomElement root = read.documentElement();
    userFrame->open(root);
    const auto saved = [this] {
        QDomDocument document;
        QDomElement frame = document.createElement(QStringLiteral("frame"));
        document.appendChild(frame);
        userFrame->save(&document, &frame);
        return serializeDomDocument(document, false);
    };
    EXPECT_EQ(saved(), serializeDomDocument(read, false));

    // Declared: a scalar with its initial value, comment and Nvm, a bit, an array; each gets its address first.
    const auto declared = [this](const char *name, const char *type) {
        auto var = std::make_shared<PLC_Var>(plc, QString::fromLatin1(name),
                                             PLC_DataType::fromDeclarationText(QString::fromLatin1(type)));
        return var;
    };
    // The variables start without an address. The append sets one on these same objects, which is
    // why the loop below can read the address from vars and build the expected row from them.
    std::vector<PLC_VAR_PTR> vars{declared("Speed", "INT"), declared("Lamp", "BOOL"), declared("Grid", "ARRAY[0..2] OF INT")};
    ASSERT_TRUE(vars[0]->setInitialValueText(QStringLiteral("7")));
    vars[0]->setComment(QStringLiteral("set point"));
    vars[0]->setNvm(true);
    QString error;
    ASSERT_TRUE(userFrame->appendParsedUserVarsForMainProgram(vars, &error)) << error.toStdString();
    UserVarTreeView *tab = userFrame->findUserVarTabByName(declaredUserVarTabTitle());
    ASSERT_NE(tab, nullptr);
    auto *rows = qobject_cast<UserVarTreeModel *>(tab->model());
    ASSERT_EQ(rows->rowCount(), int(vars.size()));
    for (int r = 0; r < rows->rowCount(); ++r) {
        SCOPED_TRACE(vars[size_t(r)]->name().toStdString());
        EXPECT_FALSE(vars[size_t(r)]->address().isEmpty());
        QDomDocument document;
        const QModelIndex row = rows->index(r, 0);
        // One side is the row as the model would save it, the other is made from the variable
        // alone, without the frame.
        document.appendChild(userVarRowElement(document, rows->savedRow(row, row)));
        QDomDocument expected;
        expected.appendChild(userVarRowElement(expected, declaredUserVarRow(*vars[size_t(r)])));
        EXPECT_EQ(serializeDomDocument(document, false), serializeDomDocument(expected, false));
    }
    // Speed keeps its mixed case here, unlike a name typed into a cell, which is turned into upper
    // case.
    EXPECT_TRUE(saved().contains("<LabelColumnCommentID value=\"Speed\"/><TypeColumnId path=\"\"/>"
                                 "<InitValueColumnId value=\"7\"/>"));
}

TEST_F(UserVariables, DeclarationTextReplacesTheCurrentTab)
{
    addRow("OLD", "D50");
    // The command is there so that the count of 0 below proves something: replacing the rows
    // clears the undo stack. The stack owns the command and deletes it.
    userFrame->frameUndoStack()->push(new QUndoCommand("kept"));
    auto speed = std::make_shared<PLC_Var>(nullptr, "SPEED", PLC_DataType(K::Int));
    ASSERT_TRUE(speed->setInitialValueText("7"));
    speed->setComment("rpm");
    speed->setNvm(true);
    QString error;
    ASSERT_TRUE(userFrame->setParsedUserVars({speed}, &error)) << error.toStdString();
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(shown(0, model()->nameColumnTitle()), "SPEED");
    EXPECT_EQ(shown(0, model()->initValueTitle), "7");
    EXPECT_EQ(shown(0, model()->descriptionTitle), "rpm");
    EXPECT_EQ(shown(0, model()->nvmTitle), "Yes");
    EXPECT_EQ(userFrame->frameUndoStack()->count(), 0);
    EXPECT_EQ(plc->lookupVar("OLD", PLC_DataType(K::Int)), nullptr);
    EXPECT_NE(plc->lookupVar("SPEED", PLC_DataType(K::Int)), nullptr);

    ASSERT_TRUE(userFrame->setVarText("VAR\n    LEVEL : REAL := 1.5;\nEND_VAR\n", &error)) << error.toStdString();
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(shown(0, model()->nameColumnTitle()), "LEVEL");
    EXPECT_EQ(varTypeAt(model(), model()->index(0, 0)).kind(), K::Real);
    // A declaration without a type fails with an error text, and the LEVEL row of the last good
    // text stays.
    EXPECT_FALSE(userFrame->setVarText("VAR\n    LEVEL : ;\nEND_VAR\n", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(model()->rowCount(), 1);

    // Empty text empties the tab; a locked tab refuses with the reason.
    ASSERT_TRUE(userFrame->setVarText(QString(), &error)) << error.toStdString();
    EXPECT_EQ(model()->rowCount(), 0);
    userFrame->setVarLockedWithUndo(view(), true);
    EXPECT_FALSE(userFrame->setVarText(QString(), &error));
    EXPECT_EQ(error, "This variable tab is locked and cannot be modified.");
}

TEST_F(UserVariables, AssistantToolPathsListCreateAndRenameTabs)
{
    userFrame->addNewTab("IO", false);
    userFrame->addNewTab(" ", false);  // no text: not a path
    userFrame->addNewTab("Hidden", false);
    userFrame->getTab()->setTabVisible(tabPageCount(userFrame->getTab()) - 1, false);
    userFrame->getTab()->setTabText(tabPageCount(userFrame->getTab()) - 2, " ");
    const QStringList paths = project->allToolPaths();
    // IO comes before User Variables 1 although its tab was added later, so the list does not
    // follow the tab order. The blank and the hidden tab are left out.
    EXPECT_EQ(paths.filter("User variable/"), QStringList({"PLC_0/User variable/IO", "PLC_0/User variable/User Variables 1"}));

    ToolPathTarget target;
    EXPECT_EQ(project->resolveToolPath("PLC_0/User variable/io", target), QString());
    EXPECT_EQ(target.frame, userFrame);
    EXPECT_EQ(target.kind, "user_var");
    // The target keeps the tab name as the caller wrote it, io and not IO, so whoever uses it has
    // to look the tab up without regard to case.
    EXPECT_EQ(target.subTarget, "io");

    // Creation finds a tab ignoring case and adds a missing one without an undo command.
    const int tabs = tabPageCount(userFrame->getTab());
    AiCreateResult found = project->createByPath({"PLC_0/User variable/io", {}, {}, {}});
    EXPECT_TRUE(found.ok && found.existed && !found.created) << qPrintable(found.message);
    AiCreateResult added = project->createByPath({"PLC_0/User variable/Alarms", {}, {}, {}});
    EXPECT_TRUE(added.ok && added.created && !added.existed) << qPrintable(added.message);
    EXPECT_EQ(added.path, "PLC_0/User variable/Alarms");
    EXPECT_EQ(tabPageCount(userFrame->getTab()), tabs + 1);
    EXPECT_EQ(userFrame->getTab()->tabText(tabs), "Alarms");
    EXPECT_EQ(userFrame->frameUndoStack()->count(), 0);
    EXPECT_TRUE(project->allToolPaths().contains("PLC_0/User variable/Alarms"));
    // Starts as true to show that the call resets it when a blank name yields no tab.
    bool created = true;
    EXPECT_EQ(userFrame->ensureUserVarTab("  ", &created), nullptr);
    EXPECT_FALSE(created);

    userFrame->setVarLockedWithUndo(userFrame->findUserVarTabByName("Alarms"), true);
    struct Case
    {
        QString path;
        QString newName;
        QString code;  // empty: renamed
        QString message;
        QString newPath;
    };
    // The cases run in this order and build on each other: the first turns IO into Inputs, which
    // the next three use. INPUTS differs only in case, so it succeeds but leaves title and path at
    // Inputs, while alarms is taken by Alarms because case does not count. A hidden tab is
    // reported as not found, and Alarms was locked just above.
    const Case cases[] = {
        {"PLC_0/User variable/io", "Inputs", "", "", "PLC_0/User variable/Inputs"},
        {"PLC_0/User variable/Inputs", "INPUTS", "", "", "PLC_0/User variable/Inputs"},
        {"PLC_0/User variable/Inputs", "In-puts", "invalid_name",
         "Tab name must use ASCII letters, digits, and underscore only", ""},
        {"PLC_0/User variable/Inputs", "alarms", "name_conflict", "Tab name alarms already exists", ""},
        {"PLC_0/User variable/Hidden", "Shown", "path_not_found", "User variable tab Hidden not found", ""},
        {"PLC_0/User variable/Alarms", "Faults", "var_tab_locked",
         "User variable tab Alarms is locked and cannot be modified", ""},
    };
    for (const Case &c : cases) {
        const AiFrameRenameResult result = project->renameByPath(c.path, c.newName);
        SCOPED_TRACE((c.path + " -> " + c.newName).toStdString());
        EXPECT_EQ(result.ok, c.code.isEmpty());
        EXPECT_EQ(result.errorCode, c.code);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.newPath, c.newPath);
        if (result.ok) {
            EXPECT_EQ(result.details.value("kind").toString(), "user_var");
        }
    }
    EXPECT_EQ(project->renameByPath("PLC_0/User variable/Inputs", "Inputs").details.value("unchanged"), true);
    EXPECT_EQ(tabTitles().mid(0, 2), QStringList({"User Variables 1", "Inputs"}));
    // The frame is asked directly here. A new name of blanks counts as not given, with another
    // code than the invalid_name for In-puts.
    EXPECT_EQ(userFrame->aiRenameUserVarTab("Inputs", " ").errorCode, "missing_required_params");
}
