/*
 * Exercises the ladder program editor as a user or the build would: through its menus, tool bars,
 * keys, mouse and clipboard, and through direct calls to compile, navigate and monitor. Tests that
 * use the fixture start from a new program of four empty networks, fill some with cells, act on
 * the editor and then read back labels, generated text, undo state or widgets. The helpers ahead
 * of the tests open a network's header menu without a user and swap the project's main window for
 * the length of a scope. Several tests need a shown frame and some event passes first, because
 * layout, views and focus settle there.
 */
#include "EditorFixture.h"

#include <frames/tests/CommandWindow.h>
#include <ladder/Coil_Element.h>
#include <ladder/CommentDialog.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDScene.h>
#include <ladder/doc/NetworkCommands.h>
#include <ladder/SimpleCells.h>
#include <ladder/CallBoxRules.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/networkselectCtrl.h>

#include <frames/EditorCreatorRegistry.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <TestScreenshots.h>

namespace {

// Expected labels in list order: numbered(3) gives Network_1, Network_2, Network_3.
QStringList numbered(int count)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all << QStringLiteral("Network_%1").arg(i);
    return all;
}

// The enabled state of each entry of a network's header menu, by text.
QMap<QString, bool> headerMenu(ldeditsForm *editor, LDEditbaseForm *network)
{
    QMap<QString, bool> entries;
    // The entries are read as soon as the menu is announced. The zero timer closes the menu on a
    // later event pass, so nobody has to dismiss it.
    auto connection = QObject::connect(editor, &ldeditsForm::networkMenuShown, [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                entries.insert(a->text(), a->isEnabled());
        }
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    network->onWidget3ContextMenuRequested(QPoint(2, 2));
    // The lambda holds a reference to the local map, so it must be disconnected before this
    // function returns.
    QObject::disconnect(connection);
    return entries;
}

// Presses an entry of a network's header menu with the keyboard, as a user picks it.
void pressHeaderEntry(ldeditsForm *editor, LDEditbaseForm *network, const QString &text)
{
    auto connection = QObject::connect(editor, &ldeditsForm::networkMenuShown, [text](QMenu *menu) {
        // The key press waits for a later event pass, so the lambda copies the text and the menu
        // pointer. With the menu as context object, the timer does nothing if the menu is gone by
        // then.
        QTimer::singleShot(0, menu, [menu, text] {
            for (QAction *a : menu->actions()) {
                if (a->text() == text) {
                    // Return triggers the active entry, so the entry has to be made active first.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when no entry has the text; closing the menu keeps the test from waiting on
            // it.
            menu->close();
        });
    });
    network->onWidget3ContextMenuRequested(QPoint(2, 2));
    QObject::disconnect(connection);
}

// The project's main window while it lives.
struct MainWindowSwap
{
    // The old window is saved by the initialiser before the body overwrites it.
    MainWindowSwap(ProjectMag *project, QWidget *window) : project(project), before(project->mainWindow)
    {
        project->mainWindow = window;
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
    // project does not keep a pointer to a dead test window.
    ~MainWindowSwap() { project->mainWindow = before; }
    ProjectMag *project;
    QWidget *before;
};

} // namespace

using Editor = EditorFixture;

TEST_F(Editor, NewMainProgramAndNewLadderBlockShowFourNetworks)
{
    // This local project hides the fixture's one: here the main program and the block are created
    // by the project itself, not by openFrame.
    ProjectMag project;
    PLC_Project *plcProject = project.addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"),
                                             QStringLiteral("QV110"), 0x110);
    ASSERT_NE(plcProject, nullptr);
    auto *mainEditor = dynamic_cast<ldeditsForm *>(plcProject->mainFrame()->editor());
    ASSERT_NE(mainEditor, nullptr);
    QStringList mainLabels;
    for (LDEditbaseForm *n : mainEditor->networkList())
        mainLabels << n->networkLabel();
    EXPECT_EQ(mainLabels, numbered(4));

    ProgramEditorFrame *block = plcProject->getFBs()->newBlock(
        QStringLiteral("Motor"), plcProject->getFBs()->pathPrefix(), 0, QString());
    ASSERT_NE(block, nullptr);
    auto *blockEditor = dynamic_cast<ldeditsForm *>(block->editor());
    ASSERT_NE(blockEditor, nullptr);
    // A new function block starts with as many networks as a main program and also has a variable
    // panel.
    EXPECT_EQ(blockEditor->networkList().size(), 4);
    EXPECT_NE(blockEditor->variablePanel(), nullptr);
}

TEST_F(Editor, LastNetworkCannotBeDeleted)
{
    // QMap::value gives false for a missing text, so a true result shows that the entry is both
    // present and enabled.
    EXPECT_TRUE(headerMenu(editor, net(1)).value(QStringLiteral("Delete network")));
    EXPECT_TRUE(headerMenu(editor, net(1)).value(QStringLiteral("Add to Current AI")));
    // The reference is made of the folder path and name set in openFrame, then '#' and the
    // network's label.
    EXPECT_EQ(net(2)->aiReferenceText(), QStringLiteral("QV110/Main#Network_2"));
    // Starting from four networks, three deletions of the first one leave one. The loop relies on
    // each deletion shortening the list.
    while (editor->networkList().size() > 1) {
        editor->selectNetworkCell(net(1), 0, 0, true);
        editor->del_network();
    }
    // One more deletion with a single network left must change nothing, and it is refused without
    // an error text, as the last check of this test shows.
    editor->selectNetworkCell(net(1), 0, 0, true);
    editor->del_network();
    EXPECT_EQ(labels(), numbered(1));
    const QMap<QString, bool> menu = headerMenu(editor, net(1));
    EXPECT_FALSE(menu.value(QStringLiteral("Delete network")));
    EXPECT_TRUE(menu.value(QStringLiteral("Copy network")));
    // The clipboard belongs to the whole application and may hold a network from elsewhere, so
    // Replace may be enabled here, but only if that format is present.
    EXPECT_FALSE(menu.value(QStringLiteral("Replace network")) && !QApplication::clipboard()->mimeData()->hasFormat(
                                                                      QStringLiteral("LDEIDT_CLONE")));
    EXPECT_TRUE(editor->takeCollectedErrors().isEmpty());
}

TEST_F(Editor, CompileJoinsNetworksWithHeadersAndSkipsExcludedOnes)
{
    place(1, contact(0, 0, "X0"));
    place(1, coil(1, 0, "Y0"));
    place(2, contact(0, 0, "X1"));
    place(2, coil(1, 0, "Y1"));
    // Starts as true, so the later check for false shows that compile wrote the flag.
    bool failed = true;
    const QString header = QStringLiteral("/*********%1**********/\r");
    const QString one = header.arg("Network_1") + "LD X0\rOUT Y0\r";
    const QString two = header.arg("Network_2") + "LD X1\rOUT Y1\r";
    // Networks without cells still contribute their header line.
    const QString empty = header.arg("Network_3") + header.arg("Network_4");
    EXPECT_EQ(editor->compile(&failed, plc.get(), 0), one + two + empty);
    EXPECT_FALSE(failed);

    // Locking changes nothing; exclusion leaves the network out entirely.
    net(1)->setLocked(true);
    net(2)->setExcluded(true);
    EXPECT_EQ(editor->compile(&failed, plc.get(), 0), one + empty);
    for (LDEditbaseForm *n : editor->networkList())
        n->setExcluded(true);
    // With all networks excluded the text is empty although nothing failed, so callers have to
    // tell failure by the flag and not by empty text.
    EXPECT_EQ(editor->compile(&failed, plc.get(), 0), QString());
    EXPECT_FALSE(failed);
}

TEST_F(Editor, OneFailingNetworkEmptiesTheProgramWhileEveryNetworkReports)
{
    place(1, contact(0, 0, "X8"));   // no such input: X is octal
    place(1, coil(1, 0, "Y0"));
    place(2, contact(0, 0, "D0"));   // a contact cannot read a word
    place(2, coil(1, 0, "Y1"));
    bool failed = false;
    // A single failing network is enough to empty the whole result, yet compilation goes on to the
    // end: the messages checked below come from both failing networks.
    EXPECT_EQ(editor->compile(&failed, plc.get(), 0), QString());
    EXPECT_TRUE(failed);
    QStringList networks;
    for (const BuildMessage &m : messages)
        networks << m.network;
    EXPECT_TRUE(networks.contains("Network_1")) << messageTexts().join('\n').toStdString();
    EXPECT_TRUE(networks.contains("Network_2")) << messageTexts().join('\n').toStdString();

    // An excluded failing network keeps the program buildable.
    net(1)->setExcluded(true);
    net(2)->setExcluded(true);
    // The text is not empty because networks 3 and 4, which hold no cells, still give their
    // headers.
    EXPECT_EQ(editor->compile(&failed, plc.get(), 0).isEmpty(), false);
    EXPECT_FALSE(failed);
}

TEST_F(Editor, JumpTargetNetworkStartsWithItsPointerInModeZero)
{
    place(1, contact(0, 0, "X0"));
    // The jump names its target by network label; the PLC maps that label to a pointer number.
    place(1, box(1, 0, "CJ", {"Network_3"}));
    place(3, contact(0, 0, "X1"));
    place(3, coil(1, 0, "Y1"));
    const int pointer = plc->jumpPointer(QStringLiteral("Network_3"));
    ASSERT_GE(pointer, 0);
    bool failed = true;
    const QString il = net(3)->compileNetwork(plc.get(), 0, &failed);
    EXPECT_FALSE(failed);
    // The pointer line comes before the network's code: for pointer 0 the text starts with P0, a
    // carriage return and a space.
    EXPECT_TRUE(il.startsWith(QStringLiteral("P%1\r ").arg(pointer))) << il.toStdString();
    // Mode 1 gives the same network without the pointer line.
    EXPECT_FALSE(net(3)->compileNetwork(plc.get(), 1, &failed).startsWith(QLatin1Char('P')));
    // No jump names Network_2, so it has no pointer line.
    EXPECT_EQ(net(2)->pointerLabelLine(plc.get(), &failed), QString());
}

TEST_F(Editor, DiagnosticsAreOrderedAndClassified)
{
    // Without a PLC the result is one plain error text, and nothing is compiled.
    EXPECT_EQ(editor->compileDiagnostics(nullptr).errors,
              QStringList{QStringLiteral("PLC is not ready for compile diagnostics")});

    place(2, contact(0, 0, "D0"));
    place(2, coil(1, 0, "Y0"));
    place(1, contact(0, 0, "X8"));
    place(1, coil(1, 0, "Y1"));
    const ProgramEditorDiagnostics d = editor->compileDiagnostics(plc.get());
    ASSERT_GE(d.messages.size(), 2u);
    // Neighbours are compared by row and then by column, and equal positions may follow each
    // other: (0,0), (0,1), (1,0) is in order, (0,1), (0,0) is not.
    for (size_t i = 1; i < d.messages.size(); ++i) {
        const BuildMessage &a = d.messages[i - 1];
        const BuildMessage &b = d.messages[i];
        EXPECT_TRUE(a.row < b.row || (a.row == b.row && a.column <= b.column));
    }
    // Both mistakes count as errors, so there are as many error texts as messages and none is
    // sorted out as a warning.
    EXPECT_EQ(int(d.errors.size()), int(d.messages.size()));
}

TEST(EditorTexts, CollectedTextsStartingWithWarningAreWarnings)
{
    // The word must open the text, but case and leading blanks do not matter; further on in the
    // text it does not count. The escaped bytes are UTF-8, which is why the loop converts with
    // fromUtf8.
    struct Case
    {
        const char *text;
        bool warning;
    } cases[] = {{"Warning: x", true}, {"WARNING y", true}, {"wArN z", true}, {"\xe8\xad\xa6\xe5\x91\x8a: a", true},
                 {"Error: b", false},  {"  warning padded", true}, {"a warning later", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isWarningText(QString::fromUtf8(c.text)), c.warning) << c.text;
}

TEST_F(Editor, NetworkOperationsRenumberAndUndoAsOneStep)
{
    QUndoStack *stack = editor->undoStack();
    editor->selectNetworkCell(net(2), 0, 0, true);
    // Three networks go in with one call and come out with one undo: 4 + 3 = 7 labels without a
    // gap, then 4 again.
    editor->insertNetworks(3, false);
    EXPECT_EQ(labels(), numbered(7));
    stack->undo();
    EXPECT_EQ(labels(), numbered(4));

    // A new network at index 2 of five; redo brings back the same widget.
    editor->selectNetworkCell(net(4), 0, 0, true);
    editor->insertNetworks(1, true);
    ASSERT_EQ(labels(), numbered(5));
    editor->selectNetworkCell(net(3), 0, 0, true);
    editor->insertNetworks(1, false);
    // The pointer is kept to compare identity after redo; a freshly made widget with the same
    // label would not pass.
    LDEditbaseForm *inserted = net(3);
    EXPECT_EQ(labels(), numbered(6));
    stack->undo();
    EXPECT_EQ(labels(), numbered(5));
    stack->redo();
    EXPECT_EQ(net(3), inserted);
    EXPECT_EQ(labels(), numbered(6));
}

TEST_F(Editor, DeleteReplaceAndImportKeepTheirWidgets)
{
    QUndoStack *stack = editor->undoStack();
    // Deleting the last of three makes network 2 current.
    editor->selectNetworkCell(net(4), 0, 0, true);
    editor->del_network();
    ASSERT_EQ(labels(), numbered(3));
    editor->selectNetworkCell(net(3), 0, 0, true);
    editor->del_network();
    // The deleted network was current and last, so the one before it becomes current.
    EXPECT_EQ(editor->currentNetwork(), net(2));
    // Two deletions take two undo steps.
    stack->undo();
    stack->undo();
    ASSERT_EQ(labels(), numbered(4));

    // Replacing by a clipboard network keeps position and label.
    place(1, contact(0, 0, "X5"));
    // The copy goes through the clipboard, from where replaceNetworkOnClone takes it below.
    net(1)->copyNetwork();
    LDEditbaseForm *old = net(3);
    editor->selectNetworkCell(old, 0, 0, true);
    editor->replaceNetworkOnClone();
    // The replacement is another widget. It takes the label of position 3 although it was copied
    // from Network_1, and its single cell is the X5 contact.
    EXPECT_NE(net(3), old);
    EXPECT_EQ(net(3)->networkLabel(), QStringLiteral("Network_3"));
    EXPECT_EQ(net(3)->ldScene()->elementList.size(), 1);
    stack->undo();
    // Undo puts back the old widget itself, so pointers held to it stay meaningful.
    EXPECT_EQ(net(3), old);

    // An import replaces the list; undo restores it in order.
    const QList<LDEditbaseForm *> before = editor->networkList();
    QList<LDEditbaseForm *> imported{editor->newNetworkWidget(), editor->newNetworkWidget()};
    // The command is given the networks of the two widgets and not the widgets themselves; the
    // editor must still show exactly those widgets.
    stack->push(new ImportNetwork(editor->program(), {imported.at(0)->network(), imported.at(1)->network()}));
    EXPECT_EQ(editor->networkList(), imported);
    stack->undo();
    EXPECT_EQ(editor->networkList(), before);
    EXPECT_EQ(labels(), numbered(4));
    stack->redo();
    // Redo reuses the imported widgets as well, in the same order.
    EXPECT_EQ(editor->networkList(), imported);
}

TEST_F(Editor, BreakpointsStayWithTheirNetwork)
{
    place(3, contact(0, 0, "X0"));
    editor->setBreakpoint(net(3), true);
    // Network 2 holds no cells, and a direct call still sets its breakpoint; the refusal for empty
    // networks is checked on the header button in a later test.
    editor->setBreakpoint(net(2), true);
    ASSERT_EQ(editor->breakpointMap().keys(), (QStringList{"Network_2", "Network_3"}));
    editor->selectNetworkCell(net(2), 0, 0, true);
    editor->del_network();
    EXPECT_EQ(editor->breakpointMap().keys(), QStringList{"Network_2"});
    EXPECT_EQ(editor->breakpointMap().value("Network_2").line, 2);
    EXPECT_TRUE(net(2)->isBreakpointChecked());
    editor->undoStack()->undo();
    // Undo moves the surviving entry back to Network_3, but the restored network returns without
    // the breakpoint it had before the deletion.
    EXPECT_EQ(editor->breakpointMap().keys(), QStringList{"Network_3"});
    EXPECT_EQ(editor->breakpointMap().value("Network_3").line, 3);
    EXPECT_FALSE(net(2)->isBreakpointChecked());
}

TEST_F(Editor, LocationsAndGoTo)
{
    // Adds the rows that the locations below point to.
    net(2)->ldScene()->insertEmptyRows(1, 3);
    // Rows and columns in a location count from 1 while the cursor counts from 0, so row 3, column
    // 1 lands on cursor 2, 0. The block path in front is skipped and the label matches in any
    // case.
    editor->gotoLocation(QStringLiteral("QV110/Main network_2 row: 3,col: 1"));
    EXPECT_EQ(editor->currentNetwork(), net(2));
    EXPECT_EQ(net(2)->cursorRow(), 2);
    EXPECT_EQ(net(2)->cursorColumn(), 0);
    // The editor's own location text shows the cursor counted from 0, so it does not repeat the
    // numbers that were passed in.
    EXPECT_EQ(editor->locationText(), QStringLiteral("LD: Network_2 row: 2,col: 0"));
    editor->gotoLocation(QStringLiteral("Network_1"));
    // A location without row and column goes to the first cell.
    EXPECT_EQ(editor->locationText(), QStringLiteral("LD: Network_1 row: 0,col: 0"));
    // A reference location as the Chinese catalogue writes it.
    editor->gotoLocation(QString::fromUtf8(" Network_2 行:4 列:2"));
    // Row 4 and column 2 of the text become cursor 3, 1.
    EXPECT_EQ(editor->locationText(), QStringLiteral("LD: Network_2 row: 3,col: 1"));

    for (const char *text : {"2", "network_2", "NETWORK_2"}) {
        editor->gotoNetworkIndex(1);
        // A bare number works like a label, and labels match in any case.
        EXPECT_TRUE(editor->gotoNetwork(QString::fromLatin1(text), 0, 0)) << text;
        EXPECT_EQ(editor->currentNetwork(), net(2)) << text;
    }
    // An unknown network gives false and one collected error, and the current network stays as it
    // was.
    EXPECT_FALSE(editor->gotoNetwork(QStringLiteral("9"), 0, 0));
    EXPECT_EQ(editor->takeCollectedErrors(), QStringList{"Network not found"});
    EXPECT_EQ(editor->currentNetwork(), net(2));
}

TEST_F(Editor, ZoomStopsAtItsBoundsAndScalesNewNetworks)
{
    EXPECT_EQ(editor->zoomPercentages().first(), 200);
    EXPECT_EQ(editor->zoomPercentages().last(), 50);
    // From 200 down to 50 in steps of 10: 150 / 10 + 1 = 16 entries.
    EXPECT_EQ(editor->zoomPercentages().size(), 16);
    // Here zoomIn lowers the percentage. The two ends are 15 steps apart, so twenty calls run past
    // the end and must stop there.
    for (int i = 0; i < 20; ++i)
        editor->zoomIn();
    EXPECT_EQ(editor->zoomBox()->currentText(), QStringLiteral("50%"));
    EXPECT_DOUBLE_EQ(net(1)->zoom(), 0.5);
    for (int i = 0; i < 20; ++i)
        editor->zoomOut();
    EXPECT_EQ(editor->zoomBox()->currentText(), QStringLiteral("200%"));
    // Goes back to 100% from whatever zoom is set.
    editor->refreshZoom();
    EXPECT_DOUBLE_EQ(net(1)->zoom(), 1.0);

    editor->zoomBox()->setCurrentText(QStringLiteral("150%"));
    editor->selectNetworkCell(net(1), 0, 0, true);
    editor->insertNetworks(1, true);
    // A network inserted while the editor is at 150% takes that zoom at once, both in its own
    // value and in the scale of its view.
    EXPECT_DOUBLE_EQ(net(2)->zoom(), 1.5);
    EXPECT_DOUBLE_EQ(net(2)->view()->transform().m11(), 1.5);
}

TEST_F(Editor, NetworkHeightNoteAndVariablePanel)
{
    {
        // Row height and border width are pinned in this scope, because the exact pixel height
        // checked below depends on them as well as on the rows and the zoom.
        PrivateLadderSettings settings;
        EXPECT_TRUE(settings.set(QStringLiteral("Rect_HIGH"), 50));
        EXPECT_TRUE(settings.set(QStringLiteral("BORDER_WIGHT"), 2));
        net(1)->ldScene()->insertEmptyRows(1, 2);
        net(1)->setZoom(1.5);
        EXPECT_EQ(net(1)->height(), 261);
    }

    // The button shows the first line of the note, cut to 30 characters: 40 give 30 plus four
    // dots, exactly 30 stay whole, and an empty note shows the word Note.
    struct NoteCase
    {
        QString note;
        QString shown;
    } notes[] = {{QString(40, 'a'), QString(30, 'a') + "...."},
                 {QString(30, 'b'), QString(30, 'b')},
                 {"first line\nsecond", "first line"},
                 {QString(), "Note"}};
    for (const NoteCase &c : notes) {
        net(1)->setNote(c.note);
        EXPECT_EQ(net(1)->noteButtonText(), c.shown);
    }

    // A function block's editor has the variable panel. This call replaces the frame, so pointers
    // to the earlier networks are no longer valid.
    openFrame(3);
    frame->resize(600, 800);
    frame->show();
    QSplitter *splitter = editor->splitter();
    // The splitter gets its height while events are processed; the limit of 100 passes keeps the
    // loop from running forever.
    for (int i = 0; i < 100 && splitter->height() < 700; ++i)
        QCoreApplication::processEvents();
    // The handle takes part of the height, so the two panes share what remains.
    const int total = splitter->height() - splitter->handleWidth();
    for (int remembered : {150, 40}) {
        splitter->setSizes({remembered, total - remembered});
        // The splitter may round the requested size, so the size it really took is what must come
        // back.
        const int before = splitter->sizes().first();
        ASSERT_NEAR(before, remembered, 1);
        editor->togglePanel();

        EXPECT_FALSE(editor->isPanelExpanded());
        editor->togglePanel();
        EXPECT_TRUE(editor->isPanelExpanded());
        // Expanding restores the size from before the fold, but at least 60: 150 comes back as
        // 150, 40 comes back as 60.
        EXPECT_EQ(splitter->sizes().first(), std::max(before, 60));
    }
}

TEST_F(Editor, ScreenshotOfAProgramWithNetworks)
{
    place(1, contact(0, 0, "X0"));
    place(1, contact(1, 0, "X1", LDI_TYPE));
    place(1, coil(2, 0, "Y0"));
    place(2, contact(0, 0, "X2"));
    place(2, box(1, 0, "MOV", {"K5", "D0"}));
    place(3, contact(0, 0, "M0"));
    place(3, coil(1, 0, "Y1"));
    place(3, contact(0, 1, "M1"));
    // Joins the M1 contact on row 1 to row 0, which makes it a branch parallel to M0.
    place(3, new VerticalLinkCell(1, 1));
    place(4, contact(0, 0, "M5"));
    place(4, mixerCall(1, 0));
    net(1)->setNote(QStringLiteral("Start the pump when the tank is low and the valve is closed"));
    net(2)->setExcluded(true);
    net(3)->setLocked(true);
    frame->resize(900, 700);
    frame->show();
    // Lets layout and painting finish before the picture is taken.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QImage image = editor->grab().toImage();
    QuorvantisTest::keepScreenshot(image, QStringLiteral("ladder/program-editor.png"));
    // The header of the first network shows its label.
    EXPECT_TRUE(net(1)->isVisible());
    EXPECT_EQ(net(1)->headerBar()->findChild<QLabel *>(QStringLiteral("networkname"))->text(),
              QStringLiteral("Network_1"));
}

// Online the editor reads the operands of the cells the user sees: not those
// of networks scrolled out of view, folded or excluded from the build.
TEST_F(Editor, MonitoringReadsTheOperandsOfTheCellsInView)
{
    place(1, contact(0, 0, "X1"));
    place(1, box(1, 0, "MOV", {"K5", "D10"}));
    place(2, contact(0, 0, "SM0"));
    place(2, coil(1, 0, "Y2"));
    place(3, contact(0, 0, "T3"));
    place(4, contact(0, 0, "C4"));
    // Enough networks that the last ones lie below the visible part of the window.
    while (editor->networkList().size() < 12)
        editor->insertNetworkForm(editor->newNetworkWidget(), int(editor->networkList().size()), false);
    place(12, contact(0, 0, "M12"));
    frame->resize(900, 500);
    frame->show();
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    // The names are sorted so that the comparisons do not depend on the order in which the
    // variables are collected.
    auto read = [this] {
        std::vector<PLC_VAR_PTR> vars;
        editor->collectMonitorVars(vars);
        QStringList names;
        for (const PLC_VAR_PTR &var : vars)
            names << var->name();
        names.sort();
        return names;
    };
    EXPECT_TRUE(read().isEmpty()) << "offline nothing is read";
    editor->setMonitor(true);
    // M12 is missing as well, because network 12 is not in view yet.
    EXPECT_EQ(read(), QStringList({"C4", "D10", "SM0", "T3", "X1", "Y2"})) << "the constant K5 binds nothing";

    net(2)->setFolded(true);
    net(3)->setExcluded(true);
    // Folding network 2 drops SM0 and Y2, and excluding network 3 drops T3.
    EXPECT_EQ(read(), QStringList({"C4", "D10", "X1"}));

    auto *list = editor->findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    // Which neighbours are in view depends on the network heights, so only one name from the
    // bottom and one from the top are checked.
    const QStringList scrolled = read();
    EXPECT_TRUE(scrolled.contains("M12")) << scrolled.join(' ').toStdString();
    EXPECT_FALSE(scrolled.contains("X1")) << scrolled.join(' ').toStdString();

    editor->setMonitor(false);
    EXPECT_TRUE(read().isEmpty());
}

// A long program makes a network's header and view only once the network is
// in sight: one far down is reached by the scroll bar, by Ctrl+G and by the
// arrow keys as any other, and then shows, takes keys and is monitored.
TEST_F(Editor, AFarNetworkOfALongProgramWorksWhenScrolledOrJumpedTo)
{
    while (editor->networkList().size() < 300)
        editor->insertNetworkForm(editor->newNetworkWidget(), int(editor->networkList().size()), true);
    place(150, contact(0, 0, "X150"));
    place(300, contact(0, 0, "X300"));
    place(300, coil(1, 0, "Y300"));
    // Read while the network has no view yet. The height must be right from the start, since the
    // scroll position of later networks builds on it, and it must not change once the view exists.
    const int farHeight = net(300)->height();
    frame->resize(900, 500);
    frame->show();
    frame->activateWindow();
    // Keys and focus need an active window, so the test stops here if the window does not become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    // Searches the children and does not ask the network for its view, so looking cannot bring one
    // into being.
    const auto madeView = [this](int position) { return net(position)->findChild<QGraphicsView *>(); };
    const auto shownLabel = [this](int position) {
        auto *label = net(position)->findChild<QLabel *>(QStringLiteral("networkname"));
        // A label that is missing or hidden gives an empty text, so a match means that the user
        // can see it.
        return label && label->isVisible() ? label->text() : QString();
    };
    ASSERT_NE(madeView(1), nullptr);
    EXPECT_TRUE(madeView(1)->isVisible());
    EXPECT_EQ(madeView(150), nullptr) << "a network out of sight has no widgets yet";
    EXPECT_EQ(madeView(300), nullptr);
    EXPECT_EQ(net(300)->height(), farHeight);
    auto *list = editor->findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    const auto inSight = [list](QWidget *widget) {
        // Maps the widget into viewport coordinates; an overlap in part counts as in sight.
        const QRect at(widget->mapTo(list->viewport(), QPoint(0, 0)), widget->size());
        return at.intersects(list->viewport()->rect());
    };

    // Scrolled to: the network shows its header and its cells.
    list->verticalScrollBar()->setValue(net(150)->y());
    // The view is made during event processing after the scroll, so it has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return madeView(150) && madeView(150)->isVisible(); }));
    QuorvantisTest::keepScreenshot(frame->grab().toImage(), QStringLiteral("ladder/far-network-scrolled-to.png"));
    EXPECT_EQ(shownLabel(150), QStringLiteral("Network_150"));
    EXPECT_EQ(madeView(150)->scene(), net(150)->ldScene());
    // Having cells or a freshly made view does not change the height: network 150 with its contact
    // is as high as the empty network 1.
    EXPECT_EQ(net(150)->height(), net(1)->height());

    // Jumped to with Ctrl+G from the current network, answered with its number.
    list->verticalScrollBar()->setValue(0);
    settle();
    net(1)->view()->setFocus();
    editor->selectNetworkCell(net(1), 0, 0, true);
    {
        // Must exist before the key press, because the dialog is answered while it is open. Any
        // other modal window is closed, so an unexpected one cannot block the test, and the count
        // below shows that exactly one appeared.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                input->setTextValue(QStringLiteral("300"));
                input->accept();
            } else {
                modal->close();
            }
        });
        QTest::keyClick(net(1)->view(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(answerer.dialogs, 1);
    }
    // The dialog took the activation, and the keys that follow need it back on the frame.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_EQ(editor->currentNetwork(), net(300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return madeView(300) && inSight(net(300)); }));
    EXPECT_TRUE(inSight(net(300)));
    EXPECT_TRUE(madeView(300)->isVisible());
    EXPECT_EQ(shownLabel(300), QStringLiteral("Network_300"));
    EXPECT_EQ(net(300)->height(), farHeight);

    // The arrow keys walk the cursor through the far network and into its neighbours.
    QTest::keyClick(madeView(300), Qt::Key_Right);
    EXPECT_EQ(net(300)->cursorColumn(), 1);
    // The cursor is on the first row, so Up leaves the network for the one above and keeps column
    // 1.
    QTest::keyClick(madeView(300), Qt::Key_Up);
    EXPECT_EQ(editor->currentNetwork(), net(299));
    ASSERT_NE(madeView(299), nullptr);
    // The keyboard focus has to move along with the cursor, or the next key would still go to the
    // network just left.
    EXPECT_EQ(QApplication::focusWidget(), madeView(299));
    EXPECT_EQ(net(299)->cursorColumn(), 1);
    QTest::keyClick(madeView(299), Qt::Key_Down);
    EXPECT_EQ(editor->currentNetwork(), net(300));
    EXPECT_EQ(QApplication::focusWidget(), madeView(300));

    // Monitored: the far network in sight is read, the one scrolled away is not.
    editor->setMonitor(true);
    std::vector<PLC_VAR_PTR> vars;
    editor->collectMonitorVars(vars);
    QStringList names;
    for (const PLC_VAR_PTR &var : vars)
        names << var->name();
    EXPECT_TRUE(names.contains(QStringLiteral("X300"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Y300"))) << names.join(' ').toStdString();
    // Network 150 has had a view since it was scrolled to, so being made once is not enough for
    // its operands to be read.
    EXPECT_FALSE(names.contains(QStringLiteral("X150"))) << names.join(' ').toStdString();
    editor->setMonitor(false);
}

// The network label is dragged to the AI chat as "<block path>#<label>", only
// while the main window shows the chat.
TEST_F(Editor, TheNetworkLabelDragsItsReferenceOnlyToAShownChat)
{
    CommandWindow window;
    // Declared after the window, so it is destroyed first and the project lets go of the window
    // before that dies.
    const MainWindowSwap swap(project.get(), &window);
    frame->resize(800, 500);
    frame->show();
    auto *label = net(2)->headerBar()->findChild<QLabel *>(QStringLiteral("networkname"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip(), QStringLiteral("Drag to the AI chat input to reference this network"));

    // The chat is not shown yet, so no drag is made.
    EXPECT_EQ(net(2)->makeAiReferenceDrag(label), nullptr);
    window.chatShown = true;
    // The returned drag is not started, so the test owns and frees it.
    std::unique_ptr<QDrag> drag(net(2)->makeAiReferenceDrag(label));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mimeData()->data(QStringLiteral("darg_ai_project_tree")), QByteArray("QV110/Main#Network_2"));
    EXPECT_FALSE(drag->pixmap().isNull());
    // Freed here so that the count of drags below starts with those made by mouse events.
    drag.reset();

    // A press and a move of the start-drag distance begin one drag per press.
    const auto move = [label](QPoint at) {
        // The event is sent straight to the label with the left button held, so the result can be
        // counted as soon as the call returns.
        QMouseEvent event(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
        return label->findChildren<QDrag *>().size();
    };
    const QPoint start(4, 4);
    const int distance = QApplication::startDragDistance();
    for (bool shown : {false, true}) {
        window.chatShown = shown;
        // Clears the drags left by an earlier round, since the counts below cover all drags under
        // the label.
        qDeleteAll(label->findChildren<QDrag *>());
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, start);
        // With a start distance of 10, moves of 9, 10 and 15 pixels from the press give 0, 1 and 1
        // drags while the chat is shown, and none while it is hidden.
        EXPECT_EQ(move(start + QPoint(distance - 1, 0)), 0) << shown;
        EXPECT_EQ(move(start + QPoint(distance, 0)), shown ? 1 : 0) << shown;
        EXPECT_EQ(move(start + QPoint(distance + 5, 0)), shown ? 1 : 0) << shown;
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, start + QPoint(distance + 5, 0));
    }
}

#include "EditorTest.moc"

// Both tool bars hold their entries in the order of the editor's form, and
// the two entries that place no cell do their own job: the network list pops
// up with a row per network, the page alignment changes nothing.
TEST_F(Editor, ToolBarsHoldTheirEntriesInOrderAndTheirEntriesAreWired)
{
    const QList<QWidget *> bars = editor->toolBars();
    ASSERT_EQ(bars.size(), 2);
    const auto entries = [](QWidget *widget) {
        auto *bar = qobject_cast<QToolBar *>(widget);
        QStringList names;
        for (QAction *a : bar->actions()) {
            // Embedded widgets such as the zoom box are listed by class name. Ordinary buttons are
            // listed by the action's object name, or by its text where it has none.
            if (QWidget *inside = bar->widgetForAction(a); inside && !qobject_cast<QToolButton *>(inside))
                names << QString::fromLatin1(inside->metaObject()->className());
            else
                names << (a->objectName().isEmpty() ? a->text() : a->objectName());
        }
        return names;
    };
    EXPECT_EQ(entries(bars[0]),
              QStringList({"Undo", "Redo", "actionchangLD", "actionaddcoil", "actionaddline", "actionaddfun",
                           "actionaddvline", "actiondelerect", "actionLDI", "actionLDP", "actionLDF", "actionReverser",
                           "actionRisingEdge", "actionFallingEdge", "action_call", "actionAddUserFun", "actionailgn"}));
    EXPECT_EQ(entries(bars[1]), QStringList({"actionLabelEnable", "QCheckBox", "actNetwork", "actionRefresh",
                                             "actionZoomIn", "QComboBox", "actionZoomOut"}));
    // Every button of both bars shows a picture, in both states of the label entry.
    for (QWidget *widget : bars) {
        auto *bar = qobject_cast<QToolBar *>(widget);
        for (QAction *a : bar->actions()) {
            // Separators and embedded widgets have no tool button and are passed over.
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << a->objectName().toStdString();
                EXPECT_FALSE(a->icon().pixmap(24, 24, QIcon::Normal, QIcon::Off).isNull()) << a->objectName().toStdString();
                // A checkable entry also needs a picture for its checked state.
                if (a->isCheckable()) {
                    EXPECT_FALSE(a->icon().pixmap(24, 24, QIcon::Normal, QIcon::On).isNull())
                        << a->objectName().toStdString();
                }
            }
        }
    }

    const struct
    {
        const char *name;
        const char *toolTip;
    } tips[] = {{"actNetwork", "ShowNetwork"}, {"actionailgn", "Current page alignment"}};
    for (const auto &t : tips) {
        auto *action = editor->findChild<QAction *>(QLatin1String(t.name));
        ASSERT_NE(action, nullptr) << t.name;
        EXPECT_EQ(action->toolTip(), QLatin1String(t.toolTip)) << t.name;
    }

    frame->resize(900, 600);
    frame->show();
    editor->findChild<QAction *>(QStringLiteral("actNetwork"))->trigger();
    auto *popup = editor->findChild<networkselectCtrl *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
    EXPECT_EQ(popup->table()->rowCount(), 4);
    // Gives the bars their full natural size for the pictures.
    for (QWidget *bar : bars)
        bar->resize(bar->sizeHint());
    QuorvantisTest::keepScreenshot(bars[0], QStringLiteral("ladder/edit-tool-bar.png"));
    QuorvantisTest::keepScreenshot(bars[1], QStringLiteral("ladder/view-tool-bar.png"));
    QuorvantisTest::keepScreenshot(popup, QStringLiteral("ladder/network-list-popup.png"));
    popup->close();
    // Shown again, the same popup lists the networks of now.
    editor->insertNetworks(1, true);
    editor->findChild<QAction *>(QStringLiteral("actNetwork"))->trigger();
    // Triggering the entry again reuses the existing popup, so the pointer from above stays valid,
    // and its table is filled anew: 4 + 1 = 5 rows.
    EXPECT_EQ(editor->findChildren<networkselectCtrl *>().size(), 1);
    EXPECT_EQ(popup->table()->rowCount(), 5);
    popup->close();

    const int steps = editor->undoStack()->count();
    editor->findChild<QAction *>(QStringLiteral("actionailgn"))->trigger();
    // An unchanged count shows that the entry pushed no undo step.
    EXPECT_EQ(editor->undoStack()->count(), steps);

    // The view entries, in a row: the zoom box and the network scales follow
    // them, and the label entry hides the labels while it is checked.
    const struct
    {
        const char *name;
        const char *zoom;
        bool labels;
    } views[] = {{"actionZoomIn", "90%", true},     {"actionZoomIn", "80%", true},  {"actionZoomOut", "90%", true},
                 {"actionRefresh", "100%", true},   {"actionZoomOut", "110%", true}, {"actionLabelEnable", "110%", false},
                 {"actionLabelEnable", "110%", true}};
    // The order of the rows matters, as each starts from the state the one before left: 100 to 90,
    // 80, back to 90, reset to 100, then 110, where the label entry is switched on and off again.
    for (const auto &v : views) {
        auto *action = editor->findChild<QAction *>(QLatin1String(v.name));
        ASSERT_NE(action, nullptr) << v.name;
        action->trigger();
        EXPECT_EQ(editor->zoomBox()->currentText(), QLatin1String(v.zoom)) << v.name;
        // The percent sign is cut off and the number divided by 100, so "90%" expects a scale of
        // 0.9.
        EXPECT_DOUBLE_EQ(net(1)->view()->transform().m11(), QString::fromLatin1(v.zoom).chopped(1).toDouble() / 100)
            << v.name;
        EXPECT_EQ(editor->labelsShown(), v.labels) << v.name;
    }
}

// The header buttons of a network act on that network alone: fold, lock,
// exclude from build, the note through its dialog, and the breakpoint button,
// which an empty network refuses.
TEST_F(Editor, HeaderButtonsActOnTheirOwnNetwork)
{
    frame->resize(900, 600);
    frame->show();
    QCoreApplication::processEvents();
    LDEditbaseForm *n = net(2);
    // A lambda that returns a value cannot use ASSERT, so it only records a missing button; the
    // loop below checks the pointer again before using it.
    const auto button = [n](const char *name) {
        auto *b = n->headerBar()->findChild<QPushButton *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };

    const struct
    {
        const char *button;
        std::function<bool()> state;
    } toggles[] = {
        {"pushButton_newwork", [n] { return n->isFolded(); }},
        {"pushButton_lock", [n] { return n->ldScene()->locked; }},
        {"pushButton_unbuild", [n] { return n->ldScene()->unbuilt; }},
    };
    for (const auto &t : toggles) {
        QPushButton *b = button(t.button);
        ASSERT_NE(b, nullptr);
        // The first click sets the state and the second clears it, so the network is unchanged
        // when the next button is tried.
        for (bool expected : {true, false}) {
            b->click();
            EXPECT_EQ(t.state(), expected) << t.button;
            EXPECT_EQ(b->isChecked(), expected) << t.button;
        }
    }
    button("pushButton_lock")->click();
    // A locked network shows a grey background, and unlocking brings back white; network 1 stays
    // unlocked throughout.
    EXPECT_EQ(n->view()->backgroundBrush().color(), QColor(230, 230, 230));
    EXPECT_FALSE(net(1)->ldScene()->locked);
    button("pushButton_lock")->click();
    EXPECT_EQ(n->view()->backgroundBrush().color(), QColor(255, 255, 255));

    {
        // Set up before the click, because the dialog is answered while it is open.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<CommentDialog *>(modal)) {
                dialog->setText(QStringLiteral("Pump start\nwhen the tank is low"));
                dialog->accept();
            }
        });
        button("pushButton")->click();
        EXPECT_EQ(answerer.dialogs, 1);
    }
    EXPECT_EQ(n->note(), QStringLiteral("Pump start\nwhen the tank is low"));
    // The note is kept with both lines, but the button shows just the first.
    EXPECT_EQ(button("pushButton")->text(), QStringLiteral("Pump start"));
    EXPECT_EQ(net(1)->note(), QString());

    QPushButton *breakpoint = button("ptn_breakpoint");
    breakpoint->click();
    // The click is refused on the empty network: the button springs back to unchecked and no
    // breakpoint is stored.
    EXPECT_FALSE(breakpoint->isChecked());
    EXPECT_TRUE(editor->breakpointMap().isEmpty());
    // A single cell is enough for the button to accept the breakpoint.
    place(2, contact(0, 0, "X0"));
    breakpoint->click();
    EXPECT_TRUE(breakpoint->isChecked());
    EXPECT_EQ(editor->breakpointMap().keys(), QStringList({"Network_2"}));
    breakpoint->click();
    EXPECT_TRUE(editor->breakpointMap().isEmpty());
}

// The header menu's "Add to Current AI" hands the network's reference to the main window's chat.
TEST_F(Editor, TheHeaderMenuAddsTheNetworkToTheCurrentAiChat)
{
    CommandWindow window;
    const MainWindowSwap swap(project.get(), &window);
    // The chat is not marked as shown here, unlike in the drag test, and the menu entry still
    // delivers the reference.
    pressHeaderEntry(editor, net(2), QStringLiteral("Add to Current AI"));
    // Exactly one delivery is expected, and it carries one reference.
    EXPECT_EQ(window.received, QList<QStringList>{{QStringLiteral("QV110/Main#Network_2")}});
}
