// The bus editor's tool bar and keys, driven as a user does: by clicking the
// real tool buttons and pressing keys in a window that, like the IDE's, has
// an Edit menu with its own Delete entry.
#include "DunmereToolDouble.h"
#include "EipTestCanvas.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <memory>

namespace {

// Gives each test an editor and a temporary application folder, so importing and uninstalling EDS
// files touches nothing outside it. temp is declared before widget and therefore outlives it.
class EditorEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = temp.filePath("app");
        QDir().mkpath(app + "/plugins/EtherNetIP_EDS");
        // The folder and an empty tool script are in place before the widget is built, so its
        // constructor already works with them.
        setEipApplicationFolder(app);
        dunmere_double::reset();
        widget = std::make_unique<EipConfigWidget>();
        widget->resize(1400, 900);
    }
    void TearDown() override
    {
        // The widget goes first, while the folder and the script it may still use are set.
        widget.reset();
        dunmere_double::reset();
        setEipApplicationFolder(QString());
    }
    // Places a device without an undo step, so stack counts in the tests cover only what the user
    // does. Addresses are all the same, but each device takes its own id from the widget's
    // counter.
    EipDeviceItem *add(int lane, int slot, const QString &name = "dev")
    {
        return eiptest::placeOnCanvas(widget.get(), name, "192.168.0.10", lane, slot, widget->nextUniqueId++);
    }
    // Finds the real button behind a tool bar action by its text, or nullptr if no action has that
    // text.
    QWidget *button(const QString &text) const
    {
        for (QAction *a : widget->toolBar->actions())
            if (a->text() == text)
                return widget->toolBar->widgetForAction(a);
        return nullptr;
    }
    // A click on the tool button; a disabled button takes none.
    void click(const QString &text)
    {
        QWidget *b = button(text);
        // A failed ASSERT leaves only click(), not the calling test, which goes on with its next
        // line.
        ASSERT_NE(b, nullptr) << qPrintable(text);
        EXPECT_TRUE(b->isEnabled()) << qPrintable(text);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The canvas's context menu at a scene point, as a right click there opens it.
    QStringList canvasMenuAt(const QPointF &scenePos, const QString &choose = QString())
    {
        // Scrolls before mapping: the viewport position of a scene point changes with the scroll
        // bars, and the event has to land inside the viewport.
        widget->view->ensureVisible(QRectF(scenePos, QSizeF(1, 1)), 0, 0);
        const QPoint at = widget->view->mapFromScene(scenePos);
        // The result lists the entries of the menu, or "(no menu)" if none opened. The event is
        // sent from within the call, because an open menu blocks until it is answered.
        return eiptest::answerMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(widget->view->viewport(), &event);
            },
            choose);
    }
    // A point on the lane's line itself, to the right of the slots these tests fill (slot 2 is at
    // 480), so the lane is hit and not a device.
    QPointF onLane(int lane) const { return QPointF(800, widget->laneY(lane)); }
    QTemporaryDir temp;
    QString app;
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(EditorEntries, ToolBarButtons)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    QStringList off;
    // Separators are skipped, as they are no buttons and have no text to compare.
    for (QAction *a : widget->toolBar->actions())
        if (!a->isSeparator() && !widget->toolBar->widgetForAction(a)->isEnabled())
            off.append(a->text());
    EXPECT_EQ(off, (QStringList{"Copy", "Cut", "Paste", "Delete", "Undo", "Redo"})) << "right after construction";

    EipDeviceItem *first = add(0, 0, "First");
    const QString pump = QStringLiteral(FERRULE_FIXTURES "/pump.eds");
    const QString library = app + "/plugins/EtherNetIP_EDS";
    struct Case
    {
        const char *button;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The cases share one editor and must run in this order. Paste needs what Copy put on the
    // clipboard, and Undo and Redo act on the step Delete left.
    const Case cases[] = {
        {"Copy", [&] { first->setSelected(true); },
         [&] {
             EXPECT_EQ(widget->clipboard.size(), 1);
             EXPECT_TRUE(button("Paste")->isEnabled());
         }},
        {"Paste", {},
         [&] {
             // The copied device stays on the bus beside the pasted one. Delete then removes only
             // the first, so from there on the pasted device is the one that remains.
             EXPECT_EQ(widget->allDeviceItems().size(), 2);
             EXPECT_EQ(widget->undoStack->text(widget->undoStack->count() - 1), "Add Device");
         }},
        {"Delete", [&] { widget->scene->clearSelection(); first->setSelected(true); },
         [&] {
             // The selection is cleared beforehand, so that only the first device is deleted even
             // if the paste left its copy selected.
             EXPECT_EQ(widget->allDeviceItems().size(), 1);
             EXPECT_EQ(widget->undoStack->undoText(), "Delete Device(s)");
         }},
        {"Undo", {}, [&] { EXPECT_EQ(first->scene(), widget->scene); }},
        {"Redo", {}, [&] { EXPECT_EQ(first->scene(), nullptr); }},
        {"Undo", {}, [&] { EXPECT_EQ(first->scene(), widget->scene); }},
        {"Cut", [&] { widget->scene->clearSelection(); first->setSelected(true); },
         [&] {
             // The cut device leaves the scene but is not destroyed, since the undo step still
             // holds it. That keeps the pointer usable here.
             EXPECT_EQ(first->scene(), nullptr);
             EXPECT_EQ(widget->clipboard.size(), 1);
             EXPECT_EQ(widget->clipboard.first().name, "First");
         }},
        {"Refresh",
         [&] {
             EipDeviceItem *left = widget->allDeviceItems().first();
             // x = 700 belongs to no slot (slot 3 is at 660, slot 4 at 840), so the check passes
             // only if Refresh really moves the device back.
             left->setPos(700, 600);
         },
         [&] {
             EipDeviceItem *left = widget->allDeviceItems().first();
             EXPECT_EQ(left->pos(), QPointF(left->slot * 180 + 120, widget->laneY(left->lane) + 90));
         }},
        {"Zoom In", {}, [&] { EXPECT_NEAR(widget->view->transform().m11(), 1.2, 1e-12); }},
        {"Zoom Out", {}, [&] { EXPECT_NEAR(widget->view->transform().m11(), 1.0, 1e-12); }},
        {"Configuration Tool", [&] { widget->scene->clearSelection(); },
         [&] {
             // Nothing is selected, yet one module is handed over: the one device left on the bus
             // after the cut.
             ASSERT_EQ(dunmere_double::script().shown.size(), 1);
             EXPECT_EQ(dunmere_double::script().shown.first().modules.size(), 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // A case written with {} has an empty function here, and calling that would throw.
        if (c.before)
            c.before();
        click(c.button);
        c.check();
    }

    // The zoom box sets the scale whatever came before.
    widget->zoomBox->setCurrentText("50%");
    // The box sets an absolute scale instead of multiplying the current one. 0.5 has an exact
    // binary value, so no tolerance is needed, unlike after the 1.2 zoom steps.
    EXPECT_EQ(widget->view->transform().m11(), 0.5);

    // "Import EDS File" asks for files and copies them into the vendor's folder.
    {
        // Has to exist before the click, because the click does not return until the dialogs it
        // opens are closed. It is called for the file dialog first and then for the message box
        // with the result.
        ModalAnswerer answerer([&pump](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                EXPECT_EQ(files->windowTitle(), "Import EDS File");
                acceptFile(files, pump);
            } else {
                modal->close();
            }
        });
        click("Import EDS File");
        // Message boxes are noted as "title|text". The file dialog leaves no entry, so the list
        // holds just the one result.
        EXPECT_EQ(answerer.texts, QStringList{"Success|Imported 1 EDS file(s) successfully."});
    }
    // The copy goes into a folder named after the vendor and gets a longer name than pump.eds, so
    // tests have to look for the installed name.
    EXPECT_TRUE(QFileInfo::exists(library + "/Acme/pump_V2_1.eds"));

    // "Uninstall EDS File": the vendor ticked, the question answered Yes.
    {
        ModalAnswerer answerer([](QWidget *modal) {
            // Two dialogs appear in turn, and only the first contains a tree, which is how they
            // are told apart.
            if (auto *tree = modal->findChild<QTreeWidget *>()) {
                saveScreenshot(modal, "ferrule", "uninstall-eds-dialog");
                // Ticking the vendor selects the file below it: the question that follows counts 1
                // item.
                tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
                answerWith(QDialogButtonBox::Ok)(modal);
            } else {
                answerWith(QDialogButtonBox::Yes)(modal);
            }
        });
        click("Uninstall EDS File");
        EXPECT_EQ(answerer.texts, QStringList{"Uninstall EDS File|Uninstall 1 selected EDS item(s)?"});
    }
    // The vendor's folder goes along with its last file.
    EXPECT_FALSE(QFileInfo::exists(library + "/Acme"));
    {
        // With the library empty again, the button brings up only a message and no selection
        // dialog.
        ModalAnswerer answerer;
        click("Uninstall EDS File");
        EXPECT_EQ(answerer.texts, QStringList{"Uninstall EDS File|No imported EDS devices to uninstall."});
    }
    saveScreenshot(widget.get(), "ferrule", "config-widget-toolbar");
}

TEST_F(EditorEntries, KeysInsideAWindowWithItsOwnDeleteEntry)
{
    QMainWindow window;
    int windowDeletes = 0;
    QAction *windowDelete = window.menuBar()->addMenu("Edit")->addAction("Delete");
    // The same key the editor uses. The counter shows whether the window's entry took a key press
    // meant for the editor.
    windowDelete->setShortcut(QKeySequence("Del"));
    QObject::connect(windowDelete, &QAction::triggered, [&windowDeletes] { ++windowDeletes; });
    window.setCentralWidget(widget.get());
    // Declared after the window, so it is destroyed first and takes the editor out of it.
    // Otherwise the window would delete the editor as its child, and the fixture's unique_ptr
    // would delete it a second time.
    struct Detach
    {
        QWidget *w;
        ~Detach() { w->setParent(nullptr); }
    } detach{widget.get()};  // the fixture owns the editor, not the window
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus and shortcuts depend on the active window, so this comes before any key is
    // sent.
    QApplication::setActiveWindow(&window);

    EipDeviceItem *kept = add(0, 0, "Kept");
    EipDeviceItem *gone = add(0, 1, "Gone");
    gone->setSelected(true);
    widget->view->setFocus();
    QTest::keyClick(widget->view, Qt::Key_Delete);
    EXPECT_EQ(gone->scene(), nullptr) << "Delete removes the selected device";
    EXPECT_EQ(kept->scene(), widget->scene);
    EXPECT_EQ(windowDeletes, 0);
    // The two devices were placed without steps, so the deletion is the only entry and Ctrl+Z
    // below can undo nothing else.
    EXPECT_EQ(widget->undoStack->count(), 1);

    QTest::keyClick(widget->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gone->scene(), widget->scene) << "Ctrl+Z undoes it";

    // In the search line the key edits the text and leaves the bus alone.
    gone->setSelected(true);
    // The device is still selected, so a Delete that got through to the canvas would remove it and
    // show up below. With the cursor at 0, "abc" has to become "bc".
    widget->filterEdit->setFocus();
    widget->filterEdit->setText("abc");
    widget->filterEdit->setCursorPosition(0);
    QTest::keyClick(widget->filterEdit, Qt::Key_Delete);
    EXPECT_EQ(widget->filterEdit->text(), "bc");
    EXPECT_EQ(gone->scene(), widget->scene);
    EXPECT_EQ(windowDeletes, 0);
}

// Deleting the whole bus is one more step of the history: undone, it brings the
// devices and lines back, and the steps before it still find their devices.
TEST_F(EditorEntries, TheWholeBusDeletedIsOneStepOfTheHistory)
{
    EipDeviceItem *first = add(0, 0, "First");
    EipDeviceItem *second = add(0, 1, "Second");
    EipDeviceItem *third = add(1, 0, "Third");
    widget->normalizeLanes();
    widget->layoutBus();
    second->setSelected(true);
    widget->onDelete();
    ASSERT_EQ(widget->undoStack->count(), 1);
    // Read after the first deletion, as this is the lane count the undo of the second one has to
    // bring back.
    const int lanes = widget->lanes.size();
    {
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        widget->deleteConfiguration();
        EXPECT_EQ(answerer.texts,
                  QStringList{"Delete Configuration|Delete the whole EtherNet/IP configuration of this PLC?"});
    }
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    // An empty bus still keeps one lane.
    EXPECT_EQ(widget->lanes.size(), 1);
    ASSERT_EQ(widget->undoStack->count(), 2);
    EXPECT_EQ(widget->undoStack->undoText(), "Delete Configuration");

    widget->undoStack->undo();
    // Compares pointers, so the same objects have to return, in the same order. The second device
    // is missing because its own deletion came earlier and is still in force.
    EXPECT_EQ(widget->allDeviceItems(), QList<EipDeviceItem *>({first, third}));
    EXPECT_EQ(widget->lanes.size(), lanes);
    EXPECT_EQ(std::make_pair(third->lane, third->slot), std::make_pair(1, 0));
    // Undoes the older step, which can work only if the undo before it restored the bus as that
    // step left it.
    widget->undoStack->undo();
    EXPECT_EQ(second->scene(), widget->scene);
    // Forward again through both steps: first the second device goes, then the rest of the bus.
    widget->undoStack->redo();
    widget->undoStack->redo();
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());

    // An empty bus has nothing to lose: no question, no step.
    ModalAnswerer answerer;
    // Clears the history so that the count of 0 below can only mean no step was added. The bus is
    // already empty from the second redo.
    widget->undoStack->clear();
    widget->deleteConfiguration();
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(widget->undoStack->count(), 0);
}

TEST_F(EditorEntries, LaneAndEmptyCanvasMenus)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    const QPointF below(700, 2000);  // under every lane: empty canvas
    EXPECT_EQ(canvasMenuAt(below), QStringList{"(no menu)"}) << "nothing to paste: no menu";

    EipDeviceItem *a = add(0, 0, "A");
    add(0, 1, "B");
    EipDeviceItem *c = add(1, 0, "C");
    ASSERT_EQ(widget->lanes.size(), 3) << "an empty lane at the bottom";
    auto names = [this](int lane) {
        QStringList list;
        for (EipDeviceItem *d : widget->devicesOnLane(lane))
            list.append(d->name);
        return list.join(' ');
    };
    // A lane with devices offers two ways to delete it, an empty one only the plain entry. The
    // order of the entries is compared as well.
    const QStringList used{"Delete Line (Keep Devices)", "Delete Line (Remove Devices)", "Collapse All", "Expand All"};
    const QStringList empty{"Delete Line", "Collapse All", "Expand All"};
    struct Case
    {
        int lane;
        const char *choose;
        QStringList entries;
        const char *undoText;
        std::function<void()> check;
    };
    // The cases run in order on one bus. Expand All reverses Collapse All, and deleting the empty
    // lane 2 still leaves three lanes, because an empty one stays at the bottom.
    const Case cases[] = {
        {1, "Collapse All", used, "Collapse All",
         [&] { EXPECT_TRUE(widget->isLaneCollapsed(0) && widget->isLaneCollapsed(1)); }},
        {1, "Expand All", used, "Expand All",
         [&] { EXPECT_FALSE(widget->isLaneCollapsed(0) || widget->isLaneCollapsed(1)); }},
        {2, "Delete Line", empty, "Delete Line", [&] { EXPECT_EQ(widget->lanes.size(), 3); }},
        {1, "Delete Line (Keep Devices)", used, "Delete Line (Keep Devices)",
         [&] {
             // C moves up behind A and B. The check undoes this itself, because the next case
             // needs C back on lane 1.
             EXPECT_EQ(names(0), "A B C");
             widget->undoStack->undo();
             EXPECT_EQ(names(1), "C");
         }},
        {1, "Delete Line (Remove Devices)", used, "Delete Line (Remove Devices)",
         [&] {
             EXPECT_EQ(c->scene(), nullptr);
             EXPECT_EQ(names(0), "A B");
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.choose);
        // The lane's point is worked out anew for each case, since earlier cases change the lanes.
        EXPECT_EQ(canvasMenuAt(onLane(k.lane), k.choose), k.entries);
        EXPECT_EQ(widget->undoStack->undoText(), k.undoText);
        k.check();
    }
    // Lane 0 with A and B, and the empty lane below it.
    ASSERT_EQ(widget->lanes.size(), 2);

    // With something copied, lanes and the empty canvas offer Paste.
    widget->scene->clearSelection();
    a->setSelected(true);
    widget->onCopy();
    // Lane 1 is empty now, so the menu is Paste followed by the entries of an empty lane, and the
    // copy lands on the lane that was clicked.
    EXPECT_EQ(canvasMenuAt(onLane(1), "Paste"), QStringList({"Paste", "Delete Line", "Collapse All", "Expand All"}));
    EXPECT_EQ(names(1), "A");
    EXPECT_EQ(canvasMenuAt(below, "Paste"), QStringList{"Paste"});
    // A and B, the copy on lane 1 and the one just pasted from the empty canvas.
    EXPECT_EQ(widget->allDeviceItems().size(), 4);
    EXPECT_EQ(widget->undoStack->undoText(), "Add Device");
}

TEST_F(EditorEntries, LibraryTreeMenuUninstallsAfterTheQuestion)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    const QString installed = app + "/plugins/EtherNetIP_EDS/Acme/pump_V2_1.eds";
    // Imports directly, without the file dialog, so that the test begins with the vendor Acme and
    // its device Pump in the tree.
    ASSERT_TRUE(widget->importEdsFile(QStringLiteral(FERRULE_FIXTURES "/pump.eds")));
    ASSERT_TRUE(QFileInfo::exists(installed));
    // Opens the tree's menu over the first item with exactly this text, at any depth. "(no item)"
    // means the tree lacks the entry, "(no menu)" that it is there but offers nothing.
    auto menuOver = [this](const QString &text, const QString &choose = QString()) {
        const QList<QTreeWidgetItem *> items = widget->deviceTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty())
            return QStringList{"(no item)"};
        // The item is scrolled into view first, because visualItemRect() gives an empty rectangle
        // for an item that cannot be seen.
        widget->deviceTree->scrollToItem(items.first());
        const QPoint at = widget->deviceTree->visualItemRect(items.first()).center();
        // Emits the signal directly with a point in viewport coordinates, so no mouse event is
        // involved.
        return eiptest::answerMenu([&] { emit widget->deviceTree->customContextMenuRequested(at); }, choose);
    };
    // The group itself and the generic device were not imported, so there is nothing to uninstall
    // on them.
    EXPECT_EQ(menuOver("Third Party"), QStringList{"(no menu)"});
    EXPECT_EQ(menuOver("Generic EtherNet/IP device"), QStringList{"(no menu)"});
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        EXPECT_EQ(menuOver("Pump", "Uninstall"), QStringList{"Uninstall"});
        EXPECT_EQ(no.texts, QStringList{"Uninstall|Uninstall device \"Pump\"?"});
    }
    EXPECT_TRUE(QFileInfo::exists(installed)) << "No keeps it";
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        // Uninstalling at the vendor asks one question for everything below it and removes its
        // folder too.
        menuOver("Acme", "Uninstall");
        EXPECT_EQ(yes.texts, QStringList{"Uninstall|Uninstall vendor \"Acme\" and all imported EDS under it?"});
    }
    EXPECT_FALSE(QFileInfo::exists(app + "/plugins/EtherNetIP_EDS/Acme"));
    // The tree has to follow the disk: the vendor's entry is gone, not just without a menu.
    EXPECT_EQ(menuOver("Acme"), QStringList{"(no item)"});
}

// The canvas's own gestures with the real mouse: double clicks on a lane and a device, a drag of the bus end.
TEST_F(EditorEntries, DoubleClicksAndTheBusEndUnderTheMouse)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    EipDeviceItem *d = add(0, 0, "D");
    QWidget *viewport = widget->view->viewport();
    // Maps at the time of the call, because collapsing a lane or opening the pages can shift the
    // scene under the viewport.
    auto at = [this](const QPointF &scenePos) { return widget->view->mapFromScene(scenePos); };
    // What a real double click delivers: press, release, double click, release.
    auto doubleClick = [viewport](const QPoint &p) {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, p);
    };

    // The same gesture switches back and forth, and each direction records its own step. The lane
    // holds a device, as an empty expanded one would ignore the double click.
    doubleClick(at(onLane(0)));
    EXPECT_TRUE(widget->isLaneCollapsed(0));
    EXPECT_EQ(widget->undoStack->undoText(), "Collapse Line");
    doubleClick(at(onLane(0)));
    EXPECT_FALSE(widget->isLaneCollapsed(0));
    EXPECT_EQ(widget->undoStack->undoText(), "Expand Line");

    doubleClick(at(d->sceneBoundingRect().center()));
    EXPECT_TRUE(d->isSelected());
    EXPECT_TRUE(widget->pageArea->isVisible()) << "the device's pages open";

    ASSERT_FALSE(widget->busEndHandles.isEmpty());
    // Taken before the drag, as the expected end is this value plus the distance moved.
    const double right = widget->busRightX;
    const QPoint grip = at(widget->busEndHandles.first()->scenePos());
    const QPoint further = grip + QPoint(200, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, grip);
    // A move event names no button as its cause but the left one as held down, which is what makes
    // it a drag.
    QMouseEvent move(QEvent::MouseMove, further, viewport->mapToGlobal(further), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, further);
    // The mouse moves 200 viewport pixels, and dividing by the zoom turns them into scene units:
    // 200 at scale 1, 250 at 0.8. The tolerance of 1 covers the rounding to whole pixels.
    EXPECT_NEAR(widget->busRightX, right + 200 / widget->view->transform().m11(), 1.0);
}

} // namespace
