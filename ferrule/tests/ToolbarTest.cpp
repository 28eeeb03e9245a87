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
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMainWindow>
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

// Gives each test an editor whose application folder lies in a temporary directory with an empty
// EDS library, so importing and uninstalling files stays inside it.
class Toolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = temp.filePath("app");
        QDir().mkpath(app + "/plugins/EtherNetIP_EDS");
        setEipApplicationFolder(app);
        dunmere_double::reset();
        widget = std::make_unique<EipConfigWidget>();
        widget->resize(1400, 900);
    }
    void TearDown() override
    {
        // The editor is destroyed before the double is reset and the folder cleared, since it
        // depends on both.
        widget.reset();
        dunmere_double::reset();
        setEipApplicationFolder(QString());
    }
    EipDeviceItem *add(int lane, int slot, const QString &name = "dev")
    {
        return eiptest::placeOnCanvas(widget.get(), name, "192.168.0.10", lane, slot, widget->nextUniqueId++);
    }
    // Finds a button by the text of its action, or null if the tool bar has none with that text.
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
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_NE(b, nullptr) << qPrintable(text);
        EXPECT_TRUE(b->isEnabled()) << qPrintable(text);
        // The click goes to the button widget and does not trigger the action directly, so a
        // disabled button would really block it.
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QTemporaryDir temp;
    QString app;
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(Toolbar, EveryButtonRunsItsOperation)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    // Collected while the bus is empty: nothing can be selected, pasted or undone yet.
    QStringList off;
    for (QAction *a : widget->toolBar->actions())
        if (!a->isSeparator() && !widget->toolBar->widgetForAction(a)->isEnabled())
            off.append(a->text());
    EXPECT_EQ(off, (QStringList{"Copy", "Cut", "Paste", "Delete", "Undo", "Redo"})) << "right after construction";

    EipDeviceItem *first = add(0, 0, "First");
    const QString pump = QStringLiteral(FERRULE_FIXTURES "/pump.eds");
    const QString library = app + "/plugins/EtherNetIP_EDS";
    // One click with its optional preparation and its check. The cases form a sequence, each
    // starting from the state the one before has left, so they cannot be reordered or dropped
    // singly.
    struct Case
    {
        const char *button;
        std::function<void()> before;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Copy", [&] { first->setSelected(true); },
         [&] {
             EXPECT_EQ(widget->clipboard.size(), 1);
             EXPECT_TRUE(button("Paste")->isEnabled());
         }},
        {"Paste", {},
         [&] {
             // The original and its copy; the copy is the device left over once "First" is deleted
             // and later cut.
             EXPECT_EQ(widget->allDeviceItems().size(), 2);
             EXPECT_EQ(widget->undoStack->text(widget->undoStack->count() - 1), "Add Device");
         }},
        {"Delete", [&] { widget->scene->clearSelection(); first->setSelected(true); },
         [&] {
             // Deleting takes the item out of the scene without destroying it, which is why the
             // undo and redo cases can go on using the same pointer.
             EXPECT_EQ(widget->allDeviceItems().size(), 1);
             EXPECT_EQ(widget->undoStack->undoText(), "Delete Device(s)");
         }},
        {"Undo", {}, [&] { EXPECT_EQ(first->scene(), widget->scene); }},
        {"Redo", {}, [&] { EXPECT_EQ(first->scene(), nullptr); }},
        {"Undo", {}, [&] { EXPECT_EQ(first->scene(), widget->scene); }},
        {"Cut", [&] { widget->scene->clearSelection(); first->setSelected(true); },
         [&] {
             EXPECT_EQ(first->scene(), nullptr);
             EXPECT_EQ(widget->clipboard.size(), 1);
             EXPECT_EQ(widget->clipboard.first().name, "First");
         }},
        {"Refresh",
         [&] {
             EipDeviceItem *left = widget->allDeviceItems().first();
             // Moves only the picture of the device; its lane and slot stay, and the refresh has
             // to derive the position from them.
             left->setPos(700, 600);
         },
         [&] {
             EipDeviceItem *left = widget->allDeviceItems().first();
             // Slots are 180 apart and start at 120, so slot 0 lies at x = 120 and slot 1 at x =
             // 300.
             EXPECT_EQ(left->pos(), QPointF(left->slot * 180 + 120, widget->laneY(left->lane) + 90));
         }},
        {"Zoom In", {}, [&] { EXPECT_NEAR(widget->view->transform().m11(), 1.2, 1e-12); }},
        {"Zoom Out", {}, [&] { EXPECT_NEAR(widget->view->transform().m11(), 1.0, 1e-12); }},
        {"Configuration Tool", [&] { widget->scene->clearSelection(); },
         [&] {
             // With nothing selected the tool still receives the whole bus, which by now is the
             // pasted device alone.
             ASSERT_EQ(dunmere_double::script().shown.size(), 1);
             EXPECT_EQ(dunmere_double::script().shown.first().modules.size(), 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Calling an empty std::function would throw, so cases without preparation are skipped
        // here.
        if (c.before)
            c.before();
        click(c.button);
        c.check();
    }

    // The zoom box sets the scale whatever came before.
    widget->zoomBox->setCurrentText("50%");
    EXPECT_EQ(widget->view->transform().m11(), 0.5);

    // "Import EDS File" asks for files and copies them into the vendor's folder.
    {
        ModalAnswerer answerer([&pump](QWidget *modal) {
            // Two windows arrive in turn: the file dialog, which gets the fixture file, and then
            // the message about the result, which is only closed.
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                EXPECT_EQ(files->windowTitle(), "Import EDS File");
                acceptFile(files, pump);
            } else {
                modal->close();
            }
        });
        click("Import EDS File");
        EXPECT_EQ(answerer.texts, QStringList{"Success|Imported 1 EDS file(s) successfully."});
    }
    // The copy lands in a folder named after the vendor, under a file name extended by the
    // version.
    EXPECT_TRUE(QFileInfo::exists(library + "/Acme/pump_V2_1.eds"));

    // "Uninstall EDS File": the vendor ticked, the question answered Yes.
    {
        ModalAnswerer answerer([](QWidget *modal) {
            // The tree tells the selection dialog from the question that follows it and has none.
            if (auto *tree = modal->findChild<QTreeWidget *>()) {
                saveScreenshot(modal, "ferrule", "uninstall-eds-dialog");
                tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
                answerWith(QDialogButtonBox::Ok)(modal);
            } else {
                answerWith(QDialogButtonBox::Yes)(modal);
            }
        });
        click("Uninstall EDS File");
        EXPECT_EQ(answerer.texts, QStringList{"Uninstall EDS File|Uninstall 1 selected EDS item(s)?"});
    }
    // With its last file gone, the vendor's folder has to disappear too.
    EXPECT_FALSE(QFileInfo::exists(library + "/Acme"));
    {
        // The library is empty again, so the same button shows only a notice and no dialog to
        // choose from.
        ModalAnswerer answerer;
        click("Uninstall EDS File");
        EXPECT_EQ(answerer.texts, QStringList{"Uninstall EDS File|No imported EDS devices to uninstall."});
    }
    saveScreenshot(widget.get(), "ferrule", "config-widget-toolbar");
}

TEST_F(Toolbar, KeysWorkInsideAWindowWithItsOwnDeleteEntry)
{
    QMainWindow window;
    int windowDeletes = 0;
    // This entry claims the same key as the editor; its counter shows whether the window took the
    // key away from the canvas.
    QAction *windowDelete = window.menuBar()->addMenu("Edit")->addAction("Delete");
    windowDelete->setShortcut(QKeySequence("Del"));
    QObject::connect(windowDelete, &QAction::triggered, [&windowDeletes] { ++windowDeletes; });
    window.setCentralWidget(widget.get());
    struct Detach
    {
        // setCentralWidget makes the window the owner of the editor. This guard is declared after
        // the window and so runs before the window's destructor, even when an ASSERT leaves the
        // test early; without it the editor would be deleted twice.
        QWidget *w;
        ~Detach() { w->setParent(nullptr); }
    } detach{widget.get()};  // the fixture owns the editor, not the window
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Key presses and shortcuts depend on the active window and the focus, so both are set
    // explicitly.
    QApplication::setActiveWindow(&window);

    EipDeviceItem *kept = add(0, 0, "Kept");
    EipDeviceItem *gone = add(0, 1, "Gone");
    gone->setSelected(true);
    widget->view->setFocus();
    QTest::keyClick(widget->view, Qt::Key_Delete);
    EXPECT_EQ(gone->scene(), nullptr) << "Delete removes the selected device";
    EXPECT_EQ(kept->scene(), widget->scene);
    EXPECT_EQ(windowDeletes, 0);
    EXPECT_EQ(widget->undoStack->count(), 1);

    QTest::keyClick(widget->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gone->scene(), widget->scene) << "Ctrl+Z undoes it";

    // In the search line the key edits the text and leaves the bus alone.
    gone->setSelected(true);
    // A device is still selected at this point, so a Delete that slipped through to the canvas
    // would remove it and be noticed.
    widget->filterEdit->setFocus();
    widget->filterEdit->setText("abc");
    // setText leaves the cursor at the end, where Delete has nothing to remove; from position 0 it
    // takes the "a" and leaves "bc".
    widget->filterEdit->setCursorPosition(0);
    QTest::keyClick(widget->filterEdit, Qt::Key_Delete);
    EXPECT_EQ(widget->filterEdit->text(), "bc");
    EXPECT_EQ(gone->scene(), widget->scene);
    EXPECT_EQ(windowDeletes, 0);
}

} // namespace
