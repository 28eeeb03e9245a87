/*
 * Tests the screen thumbnails of the HMI manager, the pickers that copy pictures into a project,
 * and the list and resource pages. Edits go through a screen's editor or straight into the store;
 * a refresh queues the thumbnails whose signature changed, the queue is drained, and the tiles are
 * then read back through their item data roles. Modal dialogs are answered by steps that are set
 * up before the call that opens them, because that call returns after the dialog has closed.
 * Several tests read QSettings as well, since the view mode and the zoom are stored there.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/HmiScreenGallery.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiScreenCapture.h>

#include <platform/xlsx/tests/Openpyxl.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QElapsedTimer>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QDialog>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUndoStack>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <MissingPeer.h>
#include <TestScreenshots.h>

namespace {

// The item data role under which a tile holds its thumbnail as a QPixmap. It has to stay equal to
// the role the gallery writes, or the tests read null pixmaps.
const int kThumbRole = Qt::UserRole + 4;

// Name and id are the same text here; the other fields of an entry keep their defaults.
QVector<HmiGalleryEntry> entriesFor(const QStringList &ids)
{
    QVector<HmiGalleryEntry> entries;
    for (const QString &id : ids) {
        HmiGalleryEntry entry;
        entry.screenId = id;
        entry.name = id;
        entries.append(entry);
    }
    return entries;
}

// Sends one wheel event straight to the viewport and returns whether it was accepted. A delta of
// 120 is one notch of an ordinary wheel, and its sign gives the direction.
bool ctrlWheel(HmiScreenGallery *gallery, int delta)
{
    QWheelEvent wheel(QPointF(20, 20), gallery->viewport()->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(gallery->viewport(), &wheel);
    return wheel.isAccepted();
}

// Finds a tile by the id under Qt::UserRole. An item whose flag under Qt::UserRole + 3 is set is
// passed over even if its id matches. Returns null when nothing matches, and hidden tiles are
// found too.
QListWidgetItem *tileOf(HmiScreenGallery *gallery, const QString &id)
{
    for (int row = 0; row < gallery->count(); ++row) {
        if (gallery->item(row)->data(Qt::UserRole).toString() == id && !gallery->item(row)->data(Qt::UserRole + 3).toBool())
            return gallery->item(row);
    }
    return nullptr;
}

// Relies on the create tile being the last item of the gallery; null for a gallery without items.
QListWidgetItem *createTileOf(HmiScreenGallery *gallery)
{
    return gallery->count() ? gallery->item(gallery->count() - 1) : nullptr;
}

} // namespace

class HmiGalleryTest : public HmiDesignerFixture
{
protected:
    // Runs the thumbnail queue to its end, a bounded number of times.
    void drainThumbnails()
    {
        // The bound of 100 runs turns a queue that does not empty into a failed expectation later
        // on instead of an endless loop.
        for (int run = 0; run < 100 && !frame()->queuedThumbnails().isEmpty(); ++run)
            frame()->processThumbnailQueue();
    }
    // After the thumbnails are drawn, the screen's tile holds its capture at 240 pixels.
    void expectTileShowsCapture(HmiScreenGallery *gallery, const QString &screenId, const QSize &size)
    {
        // The refresh puts changed screens on the queue and the drain draws them, so the order of
        // these two calls matters.
        frame()->refreshGalleryThumbnails();
        drainThumbnails();
        // The request holds a pointer to the document, so this local copy has to live until the
        // capture is done.
        HmiDocument document = frame()->screenDocument(screenId);
        HmiScreenCaptureRequest request;
        request.document = &document;
        request.maxSide = 240;
        const QImage expected = hmiCaptureScreenImage(request);
        QListWidgetItem *tile = tileOf(gallery, screenId);
        ASSERT_NE(tile, nullptr) << screenId.toStdString();
        // Images of different pixel formats compare as unequal, and the way through a QPixmap can
        // change the format. Converting to the format of the expected image leaves the pixels as
        // the thing compared.
        const QImage shown = tile->data(kThumbRole).value<QPixmap>().toImage().convertToFormat(expected.format());
        EXPECT_EQ(shown.size(), size);
        EXPECT_TRUE(shown == expected) << "the tile of " << screenId.toStdString() << " holds its capture";
    }
};

// A thumbnail's signature has to change when its picture would and stay put otherwise. The six
// screens cover the ways a page can relate to a template: being the template, following the
// default, using none, naming another, naming itself, and being a dialog.
TEST_F(HmiGalleryTest, SignaturesFollowTheScreenAndTheTemplateItShows)
{
    HmiManagerFrame *f = frame();
    HmiDocument shell = HmiDocument::makeEmpty(QStringLiteral("Shell"), 800, 480);
    shell.kind = QStringLiteral("template");
    shell.elements.append(testElement(QStringLiteral("bar"), QStringLiteral("Label"), 0, 0, 800, 40));
    HmiScreenEditor *shellEditor = f->createTemplateScreen(QStringLiteral("Shell"), shell, true);
    ASSERT_NE(shellEditor, nullptr);
    HmiDocument other = HmiDocument::makeEmpty(QStringLiteral("Other"), 800, 480);
    other.kind = QStringLiteral("template");
    // A second template that is not the default, so that the default can be moved to it later.
    f->createTemplateScreen(QStringLiteral("Other"), other, false);
    const QString follows = addScreen(QStringLiteral("Follows"));
    const QString none = addScreen(QStringLiteral("Bare"));
    const QString own = addScreen(QStringLiteral("Own"));
    const QString self = addScreen(QStringLiteral("Self"));
    const QString dialog = addScreen(QStringLiteral("Ask"), QStringLiteral("popup"));
    // Changes the template through the screen's open editor, so the id must belong to a screen
    // whose editor is open.
    auto setTemplate = [f](const QString &id, const QString &templateId) {
        HmiDocument document = f->screenDocument(id);
        document.templateScreenId = templateId;
        f->openEditors().value(id)->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
    };
    // The word "none" keeps a page without a template even though a default exists, whereas a page
    // that was given no value follows the default.
    setTemplate(none, QStringLiteral("none"));
    setTemplate(own, QStringLiteral("Other"));
    setTemplate(self, self);
    const QStringList all = {QStringLiteral("Shell"), follows, none, own, self, dialog};
    // Takes a snapshot of the six signatures by id, so that two moments can be compared screen by
    // screen.
    auto signatures = [f, &all] {
        QHash<QString, quint64> result;
        for (const QString &id : all)
            result.insert(id, f->thumbnailSignature(id));
        return result;
    };

    // An element of the default template changes it and the page that follows it.
    const QHash<QString, quint64> before = signatures();
    // The bar shrinks from 800 to 640 wide, a change that shows both in the template and under the
    // page that follows it.
    shell.elements.first().w = 640;
    shellEditor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = shell; });
    const QHash<QString, quint64> edited = signatures();
    EXPECT_NE(edited.value("Shell"), before.value("Shell"));
    EXPECT_NE(edited.value(follows), before.value(follows));
    // These four do not show the default template. A change here would mean thumbnails drawn again
    // for nothing.
    for (const QString &id : {none, own, self, dialog})
        EXPECT_EQ(edited.value(id), before.value(id)) << id.toStdString();

    // Another default template changes only the pages that follow the default.
    f->setDefaultTemplate(QStringLiteral("Other"));
    // No document was edited between the two snapshots, so a difference comes from the choice of
    // the default template alone.
    const QHash<QString, quint64> moved = signatures();
    EXPECT_NE(moved.value(follows), edited.value(follows));
    for (const QString &id : {none, own, self, dialog})
        EXPECT_EQ(moved.value(id), edited.value(id)) << id.toStdString();

    // A page naming itself and a dialog are drawn alone; 1920 x 1080 is drawn at 240 x 135.
    for (const QString &id : {self, dialog}) {
        // The request carries the document without a template. The sizes are compared here, not
        // the pixels.
        HmiDocument document = f->screenDocument(id);
        HmiScreenCaptureRequest request;
        request.document = &document;
        request.maxSide = 240;
        EXPECT_EQ(f->renderThumbnail(id).size(), hmiCaptureScreenImage(request).size());
    }
    // The longer side sets the scale: 1920 becomes 240, one eighth, and 1080 / 8 gives 135.
    HmiDocument wide = HmiDocument::makeEmpty(QStringLiteral("Wide"), 1920, 1080);
    wide.kind = QStringLiteral("popup");
    f->createScreenEditor(QStringLiteral("Wide"), wide, true);
    EXPECT_EQ(f->renderThumbnail(QStringLiteral("Wide")).size(), QSize(240, 135));
    // An 800 x 480 page is scaled by 0.3, which gives 240 x 144.
    EXPECT_EQ(f->renderThumbnail(follows).size(), QSize(240, 144));
}

// Uses a gallery on its own, without the frame, so that zoom, captions and drop positions are
// checked on known entries.
TEST_F(HmiGalleryTest, TilesZoomCaptionAndDropIndex)
{
    HmiScreenGallery gallery;
    // The places of the tiles depend on the width of the view, so it is fixed before the geometry
    // is read.
    gallery.resize(1600, 600);
    gallery.setEntries(entriesFor({"a", "b", "c", "d", "e", "f"}));
    QSignalSpy zooms(&gallery, &HmiScreenGallery::zoomChanged);

    // The size is 196 x 120 times the zoom, rounded: 196 * 0.6 = 117.6 gives 118, and 196 * 2.2 =
    // 431.2 gives 431. The last pair goes back to 1.0 to show that rounding does not add up over
    // several changes.
    const QList<QPair<double, QSize>> sizes = {{1.0, {196, 120}}, {0.6, {118, 72}}, {2.2, {431, 264}}, {1.0, {196, 120}}};
    for (const auto &size : sizes) {
        gallery.setZoom(size.first);
        EXPECT_EQ(gallery.thumbSize(), size.second) << size.first;
        EXPECT_GE(gallery.cellSize().width(), size.second.width());
    }
    // The zoom snaps to steps of 0.2 and the call returns the value it took. Between 1.0 and 1.2
    // the middle is 1.1, so 1.09 falls back to 1.0 and 1.11 goes up to 1.2.
    EXPECT_DOUBLE_EQ(gallery.setZoom(1.09), 1.0);
    EXPECT_DOUBLE_EQ(gallery.setZoom(1.11), 1.2);
    // 2.2 is the upper end. One more notch up leaves the zoom there and sends no signal, but the
    // event is still accepted.
    gallery.setZoom(2.2);
    // The calls above have already sent signals, so the spy is emptied before counting.
    zooms.clear();
    EXPECT_TRUE(ctrlWheel(&gallery, 120)) << "a Ctrl+wheel is always consumed";
    EXPECT_DOUBLE_EQ(gallery.zoom(), 2.2);
    EXPECT_EQ(zooms.count(), 0);
    // One notch down is one step, from 2.2 to 2.0, and announces itself once.
    EXPECT_TRUE(ctrlWheel(&gallery, -120));
    EXPECT_DOUBLE_EQ(gallery.zoom(), 2.0);
    ASSERT_EQ(zooms.count(), 1);
    // Back to the base size before tile rectangles are measured.
    gallery.setZoom(1.0);

    HmiGalleryEntry main;
    main.screenId = QStringLiteral("page_1");
    main.name = QStringLiteral("Main");
    main.detail = QStringLiteral("page_1");
    // The caption is the name and the detail on two lines. Without a name it is a single line,
    // with no empty first line.
    EXPECT_EQ(HmiScreenGallery::captionFor(main), QStringLiteral("Main\npage_1"));
    main.name.clear();
    EXPECT_EQ(HmiScreenGallery::captionFor(main), QStringLiteral("page_1"));

    // Five visible tiles: the hidden one is not counted.
    gallery.filterByIds({"a", "b", "d", "e", "f"}, true);
    // A list view lays out its items late, so the rectangles below are reliable after an explicit
    // layout.
    gallery.show();
    gallery.doItemsLayout();
    const QRect first = gallery.visualItemRect(tileOf(&gallery, "a"));
    const QRect last = gallery.visualItemRect(tileOf(&gallery, "f"));
    // With "c" hidden, the visible order is a, b, d, e, f, which makes "e" the fourth tile.
    const QRect fourth = gallery.visualItemRect(tileOf(&gallery, "e"));
    // Two pixels inside the left edge of the first tile means a drop before it, index 0.
    EXPECT_EQ(gallery.dropIndexAt(first.center() - QPoint(first.width() / 2 - 2, 0)), 0);
    // Two pixels past the right edge of the last tile means a drop after it. Five visible tiles
    // give index 5.
    EXPECT_EQ(gallery.dropIndexAt(last.center() + QPoint(last.width() / 2 + 2, 0)), 5);
    // Just inside the left edge of "e" means a drop before it. The index is 3 because a, b and d
    // stand in front; counting the hidden "c" would give 4.
    EXPECT_EQ(gallery.dropIndexAt(QPoint(fourth.left() + 2, fourth.center().y())), 3);
    // The filter names screens, and the create tile stays visible without being named.
    EXPECT_TRUE(createTileOf(&gallery) && !createTileOf(&gallery)->isHidden());
    // Hidden tiles still belong to the gallery's order, so the id list is unchanged by the filter.
    EXPECT_EQ(gallery.screenIds(), QStringList({"a", "b", "c", "d", "e", "f"}));

    // A drop from outside the gallery is refused without a reorder.
    QSignalSpy reorders(&gallery, &HmiScreenGallery::reorderRequested);
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-hmi-screen-reorder"), "a");
    // The data has the gallery's own format, but no drag is running, so the event has no source
    // widget. The format alone must not be enough to start a reorder.
    QDropEvent drop(first.center(), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(gallery.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(reorders.count(), 0);
}

// Walks through the links between a manager page's table, its gallery, the stored settings and the
// screen order, changing one side and reading the other.
TEST_F(HmiGalleryTest, TheFrameKeepsItsPagesTilesSelectionAndZoomInStep)
{
    HmiManagerFrame *f = frame();
    for (QTableWidget *table : {static_cast<QTableWidget *>(f->screenTable), static_cast<QTableWidget *>(f->templateTable),
                                static_cast<QTableWidget *>(f->dialogTable)}) {
        // A fresh QSettings object reads the stored value, not a copy the frame might hold.
        EXPECT_EQ(QSettings().value(f->managerViewKey(table)).toString(), QStringLiteral("preview"));
        // The gallery's parent is the stack that switches between list and tiles; index 1 is the
        // page with the tiles.
        EXPECT_EQ(qobject_cast<QStackedWidget *>(f->galleryForTable(table)->parentWidget())->currentIndex(), 1);
    }
    // The key is written out in full because a changed key would lose the view mode stored under
    // the old one.
    EXPECT_EQ(f->managerViewKey(f->dialogTable), QStringLiteral("hmi/managerView/dialogs"));
    const QString home = addScreen(QStringLiteral("Home"));
    const QString main = addScreen(QStringLiteral("Main"));
    addScreen(QStringLiteral("Ask"), QStringLiteral("popup"));
    HmiScreenGallery *screens = f->galleryForTable(f->screenTable);
    HmiScreenGallery *dialogs = f->galleryForTable(f->dialogTable);

    // Home's tile shows its capture at 240 pixels.
    expectTileShowsCapture(screens, home, QSize(240, 144));

    // Ctrl+wheel zooms every gallery and stores the percent.
    ctrlWheel(screens, 120);
    // The zoom starts at 1.0, so one notch makes it 1.2, stored as the whole number 120.
    EXPECT_EQ(QSettings().value(QStringLiteral("hmi/managerView/thumbPercent")).toInt(), 120);
    // The wheel turned over the screens gallery, yet the dialogs gallery has to follow, since the
    // zoom is shared.
    EXPECT_DOUBLE_EQ(dialogs->zoom(), 1.2);
    EXPECT_DOUBLE_EQ(f->thumbZoomValue(), 1.2);

    // A reorder of the tiles moves Main before Home in the index and the tree.
    emit screens->reorderRequested(main, 0);
    // The signal is sent by hand in place of a mouse drag. The first two ids are compared because
    // the dialog is in the list as well.
    EXPECT_EQ(f->screenIds().mid(0, 2), QStringList({main, home}));
    EXPECT_EQ(screens->screenIds().mid(0, 2), QStringList({main, home}));

    // The list view keeps the gallery's selection in step.
    f->setManagerViewMode(f->screenTable, false, true);
    EXPECT_EQ(QSettings().value(f->managerViewKey(f->screenTable)).toString(), QStringLiteral("list"));
    // After the reorder above, row 0 is Main and row 1 is Home.
    f->screenTable->selectRow(1);
    EXPECT_EQ(screens->currentScreen(), home);
    // The same link in the other direction: selecting the tile moves the table's current row.
    screens->selectScreen(main, false);
    EXPECT_EQ(f->screenTable->currentRow(), 0);

    // Without the AI chat a drag carries only the reorder data.
    std::unique_ptr<QMimeData> mime(screens->dragMimeData());
    // The caller owns the returned data, so it is held in a unique_ptr.
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->formats(), QStringList({"application/x-hmi-screen-reorder"}));
    // The payload is the id of the selected screen as UTF-8. Main was selected last, a few lines
    // above.
    EXPECT_EQ(mime->data(QStringLiteral("application/x-hmi-screen-reorder")), main.toUtf8());

    // A filtered gallery keeps its create tile, which asks for an item of its page's kind.
    dialogs->filterByIds({}, true);
    // An empty list of ids with the filter switched on hides the screens' tiles; it does not mean
    // "no filter".
    EXPECT_TRUE(tileOf(dialogs, QStringLiteral("Ask"))->isHidden());
    // The click needs a real position, so the gallery gets a size and a layout before the
    // rectangle is read.
    dialogs->resize(800, 400);
    dialogs->show();
    dialogs->doItemsLayout();
    const QPoint plus = dialogs->visualItemRect(createTileOf(dialogs)).center();
    {
        // The answer is prepared before the event is sent, because the dialog opens and closes
        // inside sendEvent.
        DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
        // The release alone triggers the create tile; no press comes before it.
        QMouseEvent release(QEvent::MouseButtonRelease, plus, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dialogs->viewport(), &release);
        EXPECT_EQ(steps.dialogs, 1);
    }
    // Collects the dialogs in screen order, where the new one comes after "Ask".
    QStringList popups;
    for (const QString &id : f->screenIds()) {
        if (f->screenDocument(id).kind == QLatin1String("popup"))
            popups.append(id);
    }
    ASSERT_EQ(popups.size(), 2);
    // The size rows are read before the dialog goes away.
    const HmiDocument created = f->screenDocument(popups.last());
    // OK was pressed without changing the dialog, so 400 x 240 is the size it offers for a new
    // popup.
    EXPECT_EQ(QSize(created.width, created.height), QSize(400, 240));
    dialogs->hide();
}

// A change of the table's selection moves the gallery's selection in both view modes, but scrolls
// the tiles in the preview mode alone.
TEST_F(HmiGalleryTest, ATableSelectionScrollsTheGalleryOnlyWhileItShows)
{
    HmiManagerFrame *f = frame();
    // Thirty names from S00 to S29, far more tiles than a page of 500 x 300 can show, so there is
    // something to scroll.
    for (int i = 0; i < 30; ++i)
        addScreen(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
    f->refreshAllViews();
    HmiScreenGallery *gallery = f->galleryForTable(f->screenTable);
    // The gallery sits in the stack and the stack sits in the page, hence two steps up.
    QWidget *page = gallery->parentWidget()->parentWidget();
    page->resize(500, 300);
    page->show();
    const int last = f->screenTable->rowCount() - 1;
    const QString lastId = f->screenTable->item(last, 0)->text();
    f->setManagerViewMode(f->screenTable, false, false);
    // Starts from the top, so that a value of 0 after the selection means nothing was scrolled.
    gallery->verticalScrollBar()->setValue(0);
    f->screenTable->selectRow(last);
    EXPECT_EQ(gallery->currentScreen(), lastId);
    EXPECT_EQ(gallery->verticalScrollBar()->value(), 0) << "the hidden gallery keeps its place";
    f->setManagerViewMode(f->screenTable, true, false);
    gallery->doItemsLayout();
    // The last row is still selected from before, and selecting it again would change nothing.
    // Going to row 0 first makes the next call a real change.
    f->screenTable->selectRow(0);
    f->screenTable->selectRow(last);
    EXPECT_GT(gallery->verticalScrollBar()->value(), 0) << "the shown gallery reveals the tile";
    page->hide();
}

// A thumbnail that cannot be drawn must not come back onto the queue at every refresh. The
// signature is what decides whether it is tried again.
TEST_F(HmiGalleryTest, AFailedRenderLeavesAGreyTileUntilTheScreenChanges)
{
    HmiManagerFrame *f = frame();
    // A screen of 4 x 4 is the case whose thumbnail comes out empty.
    HmiDocument tiny = HmiDocument::makeEmpty(QStringLiteral("Tiny"), 4, 4);
    tiny.kind = QStringLiteral("popup");
    HmiScreenEditor *editor = f->createScreenEditor(QStringLiteral("Tiny"), tiny, true);
    HmiScreenGallery *dialogs = f->galleryForTable(f->dialogTable);
    f->refreshGalleryThumbnails();
    EXPECT_EQ(f->queuedThumbnails(), QStringList({"Tiny"}));
    drainThumbnails();
    // The screen has left the queue although no picture came of it, so the tile holds a null
    // pixmap.
    EXPECT_TRUE(tileOf(dialogs, QStringLiteral("Tiny"))->data(kThumbRole).value<QPixmap>().isNull());
    f->refreshGalleryThumbnails();
    EXPECT_TRUE(f->queuedThumbnails().isEmpty()) << "not retried while the signature stays";

    // A new size changes the signature, which puts the screen back on the queue.
    tiny.width = 200;
    tiny.height = 100;
    editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = tiny; });
    f->refreshGalleryThumbnails();
    EXPECT_EQ(f->queuedThumbnails(), QStringList({"Tiny"}));
    drainThumbnails();
    // Both sides are below the limit of 240, so the picture keeps its size of 200 x 100 and is not
    // enlarged.
    EXPECT_EQ(tileOf(dialogs, QStringLiteral("Tiny"))->data(kThumbRole).value<QPixmap>().size(), QSize(200, 100));
}

namespace {

// Picks the list row whose user data or text is wanted on the picker's tab and presses OK.
std::function<void(QDialog *)> pickOnTab(int tab, const char *listName, const QString &wanted, QString *title,
                                         int *openedTab)
{
    // The lambda copies the arguments, including the two pointers. What they point to must outlive
    // the dialog; a null pointer leaves that value out.
    return [=](QDialog *dialog) {
        if (title)
            *title = dialog->windowTitle();
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("pickerTabs"));
        ASSERT_NE(tabs, nullptr);
        // Read before the tab is switched, so it tells on which tab the dialog opened by itself.
        if (openedTab)
            *openedTab = tabs->currentIndex();
        tabs->setCurrentIndex(tab);
        // Pictures of the dialog are saved when a screenshot folder is given; the test's result
        // does not depend on them.
        const QString shots = QuorvantisTest::screenshotFolder();
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/hmi-picker-") + QString::number(tab) + QLatin1Char('-')
                                + QString::fromLatin1(listName) + QStringLiteral(".png"));
        QListWidget *list = tabs->widget(tab)->findChild<QListWidget *>(QLatin1String(listName));
        ASSERT_NE(list, nullptr);
        // The loop does not stop at the first match, so the last matching row wins. Without a
        // match the list keeps the row it had.
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == wanted || list->item(row)->text() == wanted)
                list->setCurrentRow(row);
        }
        pressOk(dialog);
    };
}

} // namespace

// Picking from a gallery returns the path of the project's copy. Picking the same picture again
// has to return that same path instead of making a second file.
TEST_F(HmiGalleryTest, PickersCopyAGalleryPictureOnceAndTheEditorStoresIt)
{
    HmiManagerFrame *f = frame();
    const QString skin = QStringLiteral("resources/skins/led_ball_green_01.png");
    const QString pump = QStringLiteral("resources/scenes/builtin/pump.svg");

    // A current value naming a skin not yet copied opens on the gallery; the second pick copies nothing.
    for (int pass = 0; pass < 2; ++pass) {
        // In the first pass the skin is the current value but not yet in the project, so the
        // picker opens on tab 1, the gallery. In the second the current value is empty and it
        // opens on tab 0.
        QString title;
        int opened = -1;
        DialogSteps steps({pickOnTab(1, "skinList", QStringLiteral("led_ball_green_01"), &title, &opened)});
        EXPECT_EQ(f->pickResource(nullptr, pass == 0 ? skin : QString()), skin);
        EXPECT_EQ(title, QStringLiteral("Select resource"));
        EXPECT_EQ(opened, pass == 0 ? 1 : 0);
    }
    // A second copy would have got the suffix _2, as a second import of an equal name does.
    EXPECT_FALSE(f->store.assets().contains(QStringLiteral("resources/skins/led_ball_green_01_2.png")));

    // Picking pump.svg twice from the scene gallery gives one copy.
    for (int pass = 0; pass < 2; ++pass) {
        DialogSteps steps({pickOnTab(1, "sceneGalleryList", QStringLiteral("pump.svg"), nullptr, nullptr)});
        EXPECT_EQ(f->pickSceneSvg(nullptr, QString()), pump);
    }
    // Counts by part of the name, so a second copy under a changed name would be noticed too.
    int copies = 0;
    for (const QString &path : f->store.assets().keys())
        copies += path.contains(QLatin1String("pump")) ? 1 : 0;
    EXPECT_EQ(copies, 1);

    // The Project button of a Scene's src row picks a project SVG and stores it with one undo step.
    HmiElement scene = testElement(QStringLiteral("scene1"), QStringLiteral("Scene"), 10, 10, 120, 120);
    HmiScreenEditor *editor = editorWith({scene});
    // The property rows are built for the selected element, so the selection has to come before
    // the rebuild. The row is then found by its object name, "prop_src".
    editor->canvasView()->selectIds({QStringLiteral("scene1")});
    editor->rebuildPropertyTree();
    auto *src = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_src"));
    ASSERT_NE(src, nullptr);
    {
        QString title;
        DialogSteps steps({pickOnTab(0, "projectList", pump, &title, nullptr)});
        editor->pickProjectImage(src);
        EXPECT_EQ(title, QStringLiteral("Select Scene SVG"));
    }
    EXPECT_EQ(editor->currentDocument().elementById(QStringLiteral("scene1"))->propString(QStringLiteral("src")), pump);
    // One undo has to bring back the empty value. A pick stored in two steps would leave something
    // behind here.
    historyOf(editor).undo();
    EXPECT_TRUE(editor->currentDocument().elementById(QStringLiteral("scene1"))->propString(QStringLiteral("src")).isEmpty());

    // Cancel changes nothing.
    {
        // With no step given, the dialog is closed without a choice but still counted. The result
        // is empty even though a current value was passed in.
        DialogSteps steps({});
        EXPECT_TRUE(f->pickSceneSvg(nullptr, pump).isEmpty());
        EXPECT_EQ(steps.dialogs, 1);
    }
}

// The image buttons of the state table dialog fill their row's cell; the tree takes the table on OK only.
TEST_F(HmiGalleryTest, TheStateTableImageButtonsFillTheirRow)
{
    // Three levels are at work: the Edit button opens the table dialog, and that dialog's image
    // buttons open pickers of their own.
    HmiManagerFrame *f = frame();
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QTemporaryDir dir;
    // The blank in the file name is deliberate: the import stores the file as
    // resources/lamp_on.png.
    const QString picture = dir.filePath(QStringLiteral("lamp on.png"));
    ASSERT_TRUE(dot.save(picture));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This picture is put into the project beforehand, so that the picker's project tab has it to
    // offer.
    ASSERT_TRUE(f->writeResourceFile(QStringLiteral("resources/pump.png"), file.readAll()));

    HmiScreenEditor *editor = editorWith({testElement(QStringLiteral("lamp1"), QStringLiteral("Lamp"), 10, 10, 40, 40)});
    editor->canvasView()->selectIds({QStringLiteral("lamp1")});
    editor->rebuildPropertyTree();
    auto *states = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_states"));
    ASSERT_NE(states, nullptr);
    QToolButton *edit = nullptr;
    // The row has several tool buttons, so the one wanted is recognised by its tool tip.
    for (QToolButton *button : states->parentWidget()->findChildren<QToolButton *>())
        edit = button->toolTip() == QLatin1String("Edit") ? button : edit;
    ASSERT_NE(edit, nullptr);
    // Reads the document anew at each call, so it shows the state at that moment, also while the
    // dialog is open.
    const auto lampStates = [editor] {
        return editor->currentDocument().elementById(QStringLiteral("lamp1"))->propString(QStringLiteral("states"));
    };

    QStringList cells;
    // A start value that differs from the expected empty text. If the step below did not run, the
    // comparison would fail instead of passing by chance.
    QString statesDuringDialog = QStringLiteral("unread");
    DialogSteps steps({[&](QDialog *dialog) {
                           auto *table = dialog->findChild<QTableWidget *>();
                           ASSERT_NE(table, nullptr);
                           // The lamp has no states yet, and the dialog offers two rows for it.
                           ASSERT_EQ(table->rowCount(), 2);
                           // The pickers open inside this step: an answerer of their own takes them.
                           const auto press = [table, dialog](int row, const char *name,
                                                              const std::function<void(QDialog *)> &pick) {
                               int picked = 0;
                               // The table dialog is modal too and stays open under the picker, so
                               // it has to be left out, or the picker's answer would be given to
                               // the wrong dialog.
                               ModalAnswerer picker([&](QWidget *modal) {
                                   if (modal != dialog && qobject_cast<QDialog *>(modal)) {
                                       ++picked;
                                       pick(static_cast<QDialog *>(modal));
                                   }
                               });
                               // The click returns after the picker has closed, so the count can
                               // be checked right behind it. Column 2 holds the cell with the
                               // image path and its buttons.
                               table->cellWidget(row, 2)->findChild<QToolButton *>(QLatin1String(name))->click();
                               EXPECT_EQ(picked, 1) << name;
                           };
                           press(0, "project",
                                 pickOnTab(0, "projectList", QStringLiteral("resources/pump.png"), nullptr, nullptr));
                           // The other way in: a file from the disk, which has to be imported
                           // before the cell can name it.
                           press(1, "browse", chooseFile(picture));
                           for (int row = 0; row < 2; ++row)
                               cells << table->cellWidget(row, 2)->findChild<QLineEdit *>()->text();
                           // Taken before OK is pressed. Both cells are filled by now, but the
                           // document must still be unchanged.
                           statesDuringDialog = lampStates();
                           const QString shots = QuorvantisTest::screenshotFolder();
                           if (!shots.isEmpty())
                               dialog->grab().save(shots + QStringLiteral("/hmi-state-table.png"));
                           pressOk(dialog);
                       }});
    // The whole step above runs inside this click.
    edit->click();
    // The count is 1 because the pickers were taken by the inner answerer.
    EXPECT_EQ(steps.dialogs, 1);
    EXPECT_EQ(cells, QStringList({"resources/pump.png", "resources/lamp_on.png"}));
    EXPECT_EQ(statesDuringDialog, QString());
    EXPECT_TRUE(f->store.assets().contains(QStringLiteral("resources/lamp_on.png")));
    // Rows are joined by semicolons, and a row reads value=colour,image, with an empty last field.
    // Row 0 thus becomes "0=#525252,resources/pump.png," and row 1 follows in the same way with
    // the imported file.
    EXPECT_EQ(lampStates(), QStringLiteral("0=#525252,resources/pump.png,;1=#22C55E,resources/lamp_on.png,"));
}

TEST_F(HmiGalleryTest, TheScreensPageShowsItsTilesAtTheSharedZoom)
{
    HmiManagerFrame *f = frame();
    // Home gets a background and two elements so that its tile shows more than an empty page.
    HmiDocument home = HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480);
    home.background = QStringLiteral("#1e293b");
    home.elements.append(testElement(QStringLiteral("start"), QStringLiteral("Button"), 40, 40, 200, 80));
    home.elements.append(testElement(QStringLiteral("speed"), QStringLiteral("Numeric"), 300, 200, 180, 60));
    f->createScreenEditor(QStringLiteral("Home"), home, true);
    addScreen(QStringLiteral("Main"));
    f->refreshAllViews();
    f->refreshGalleryThumbnails();
    drainThumbnails();
    HmiScreenGallery *screens = f->galleryForTable(f->screenTable);
    QWidget *page = screens->parentWidget()->parentWidget();
    page->resize(900, 420);
    page->show();
    // The layout is forced before the page is grabbed, so the tiles have their places in the
    // picture.
    screens->doItemsLayout();
    const QImage shot = page->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Drawing the queue also gives the tile an icon, which is what the view paints.
    EXPECT_FALSE(tileOf(screens, QStringLiteral("Home"))->icon().isNull());
    const QString shots = QuorvantisTest::screenshotFolder();
    if (!shots.isEmpty()) {
        shot.save(shots + QStringLiteral("/hmi-screen-gallery.png"));
        // The smaller zoom and the list view serve the two further pictures; nothing is checked
        // after them.
        f->setThumbZoom(0.6, false);
        page->grab().save(shots + QStringLiteral("/hmi-screen-gallery-small.png"));
        f->setManagerViewMode(f->screenTable, false, false);
        page->grab().save(shots + QStringLiteral("/hmi-screen-list.png"));
    }
    page->hide();
}

// The lists and resources of a PLC's HMI, filled in the order an engineer would.
TEST_F(HmiGalleryTest, TheListsAndResourcesRoadOfAPlcsHmi)
{
    // Two of the steps below hand workbooks to Python, so this is asked before anything is set up.
    if (!haveOpenpyxl())
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    HmiManagerFrame *f = frame();
    // A structure with one INT member, so that "Motor.Speed" is a path into a variable and not a
    // variable itself.
    const PLC_DataType motor(QStringLiteral("MotorT"), {{QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)}},
                             PLC_TypeKind::Struct, false);
    declare("Motor", motor, "D100");
    declare("Level", PLC_DataType(PLC_TypeKind::Int), "D10");
    for (const char *id : {"Speed", "Level"}) {
        HmiTag tag;
        tag.id = QString::fromUtf8(id);
        tag.type = QStringLiteral("INT");
        hmiTestContent(f->store).tags.append(tag);
    }
    // The tags were put straight into the store, which the pages do not learn of by themselves, so
    // they are refreshed by hand.
    f->refreshListPages();
    // A script that fails reports its output, and the test goes on with that text; the comparison
    // at the call then fails as well.
    auto python = [](const QString &script, const QStringList &args) {
        QString out;
        EXPECT_TRUE(runPython(script, args, &out)) << out.toStdString();
        return out.trimmed();
    };
    // Finds a column by its header text, so the test does not depend on the order of columns.
    // Returns -1 if no header matches.
    auto columnOf = [](QTableWidget *table, const char *header) {
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->horizontalHeaderItem(column) && table->horizontalHeaderItem(column)->text() == QLatin1String(header))
                return column;
        return -1;
    };

    // An alarm on a member of a structure gets its automatic tag; the pages follow.
    {
        const int connectionsBefore = f->connectionTable->rowCount();
        DialogSteps steps({fillAndAccept({{"alarmVariable", "Motor.Speed"}, {"alarmMode", "hi"}})});
        f->addAlarmTriggered();
        ASSERT_EQ(f->store.alarms().size(), 1);
        // The alarm stores the id of a tag, not the path that was typed in. The tag must exist in
        // the store, and the table has to show the path again in its column 6.
        const QString stored = f->store.alarms().at(0).var;
        ASSERT_NE(hmiFindTag(f->store.tags(), stored), nullptr) << stored.toStdString();
        EXPECT_NE(stored, QStringLiteral("Motor.Speed"));
        EXPECT_EQ(f->alarmTable->item(0, 6)->text(), QStringLiteral("Motor.Speed"));
        EXPECT_GT(f->connectionTable->rowCount(), connectionsBefore);
        EXPECT_GT(f->tagConnectionBar->count(), 1) << "the Tags page lists the new connection";
    }

    // A recipe goes out to a workbook and an edited copy comes back.
    HmiRecipe mix;
    mix.id = QStringLiteral("Mix");
    mix.name = mix.id;
    // Speed comes first, so it lands in row 2 of the workbook, below the header.
    mix.params = {{QStringLiteral("Speed"), QStringLiteral("12")}, {QStringLiteral("Level"), QStringLiteral("3")}};
    hmiTestContent(f->store).recipes.append(mix);
    f->refreshRecipesPage();
    const QString recipeBook = temp.filePath(QStringLiteral("Mix.xlsx"));
    {
        // Three steps for two dialogs: the recipe dialog's export button is clicked, the file
        // dialog it opens is answered, and the recipe dialog is then left by Cancel. The export
        // does not depend on accepting the recipe.
        DialogSteps steps({[](QDialog *dialog) { clickLater(dialog, QStringLiteral("Export Excel")); },
                           chooseFile(recipeBook), [](QDialog *dialog) { dialog->reject(); }});
        f->recipeTable->setCurrentCell(0, 0);
        f->editRecipeTriggered();
    }
    const QString edited = temp.filePath(QStringLiteral("Mix-edited.xlsx"));
    // The script prints the header and, after a blank, the number of data rows, so the 2 at the
    // end of the expected text is the count of parameters. It then sets the Value cell of the
    // first parameter, Speed, to 40 and saves a second workbook.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.worksheets[0]\n"
                                    "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
                                    "print('|'.join(str(c) for c in rows[0]), len(rows) - 1)\n"
                                    "ws.cell(row=2, column=3, value='40')\n"
                                    "wb.save(sys.argv[2])\n"),
                     {recipeBook, edited}),
              QStringLiteral("Variable|Data Type|Value|Description 2"));
    {
        DialogSteps steps({[](QDialog *dialog) { clickLater(dialog, QStringLiteral("Import Excel")); },
                           chooseFile(edited), [](QDialog *dialog) { pressOk(dialog); }});
        // The reply for the question whether the rows may be replaced; it has to be there before
        // the import asks.
        steps.replies << QStringLiteral("Yes");
        f->recipeTable->setCurrentCell(0, 0);
        f->editRecipeTriggered();
        EXPECT_EQ(steps.boxes, QStringList({"Import Excel|Replace current parameters with imported rows?"}));
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("Import succeeded|Imported 2 parameter(s) from:\n") + edited);
    }
    // The import replaces the rows instead of adding to them, so there are still two, and Speed
    // went from 12 to 40.
    ASSERT_EQ(f->store.recipes().at(0).params.size(), 2);
    EXPECT_EQ(f->store.recipes().at(0).params.at(0).value, QStringLiteral("40"));

    // A library script and a task that runs it when Level changes.
    {
        // The call returns the id of the script that was made, which the task below refers to.
        DialogSteps steps(libraryScriptSteps(QStringLiteral("lib1"), QStringLiteral("hmi.write(\"Speed\", 1);")));
        EXPECT_EQ(f->createScript(QString()), QStringLiteral("lib1"));
    }
    {
        DialogSteps steps({fillAndAccept({{"taskTags", "Level"}, {"taskScript", "lib1"}})});
        f->addTaskTriggered();
    }
    ASSERT_EQ(f->store.tasks().size(), 1);
    const int scriptColumn = columnOf(f->scriptTable, "Script");
    const int triggerColumn = columnOf(f->taskTable, "Trigger");
    const int scriptIdColumn = columnOf(f->taskTable, "Script id");
    // The lookups return -1 for a missing header, and item() would give null for that column.
    ASSERT_TRUE(scriptColumn >= 0 && triggerColumn >= 0 && scriptIdColumn >= 0);
    EXPECT_EQ(f->scriptTable->item(0, 0)->text(), QStringLiteral("lib1"));
    EXPECT_EQ(f->scriptTable->item(0, scriptColumn)->text(), QStringLiteral("hmi.write(\"Speed\", 1);"));
    EXPECT_EQ(f->taskTable->item(0, triggerColumn)->text(), QStringLiteral("Level"));
    EXPECT_EQ(f->taskTable->item(0, scriptIdColumn)->text(), QStringLiteral("lib1"));

    // A trend's three added pens take the palette's first colours.
    {
        DialogSteps steps({[](QDialog *dialog) {
            auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("trendPens"));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Add")) {
                    for (int pen = 0; pen < 3; ++pen)
                        button->click();
                }
            }
            // The rows alternate between Speed, Level and Speed, so that each pen names an
            // existing tag before OK.
            for (int row = 0; row < table->rowCount(); ++row)
                qobject_cast<QComboBox *>(table->cellWidget(row, 0))->setCurrentText(row % 2 ? QStringLiteral("Level") : QStringLiteral("Speed"));
            pressOk(dialog);
        }});
        EXPECT_EQ(f->createTrend(QString()), QStringLiteral("Trend"));
    }
    ASSERT_EQ(f->store.trends().size(), 1);
    QStringList colors;
    for (const HmiTrendPen &pen : f->store.trends().at(0).pens)
        colors << pen.color;
    // The colours follow the position of the pen, not its tag: the first and the third pen both
    // show Speed but differ in colour.
    EXPECT_EQ(colors, QStringList({"#22c55e", "#3b82f6", "#f59e0b"}));

    // A language added, a string in both, and the language removed again.
    {
        DialogSteps steps({answerInput(QStringLiteral("de"))});
        f->addLocaleLanguageTriggered();
    }
    {
        // The dialog has one field per language, named after its code, so "locale_de" is there
        // because the language was added just before.
        DialogSteps steps({[](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("localeKey"))->setText(QStringLiteral("Home.title"));
            dialog->findChild<QLineEdit *>(QStringLiteral("locale_en"))->setText(QStringLiteral("Home"));
            dialog->findChild<QLineEdit *>(QStringLiteral("locale_de"))->setText(QStringLiteral("Start"));
            pressOk(dialog);
        }});
        f->addLocaleTriggered();
    }
    EXPECT_EQ(f->store.locales().strings.value(QStringLiteral("Home.title")).value(QStringLiteral("de")), QStringLiteral("Start"));
    {
        DialogSteps steps({answerInput(QStringLiteral("de"))});
        steps.replies << QStringLiteral("Yes");
        f->removeLocaleLanguageTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("HMI|Remove language de from all locale strings?"));
    }
    // Removing the language takes it off the list, while the English text under the same key has
    // to survive.
    EXPECT_FALSE(f->store.locales().languages.contains(QStringLiteral("de")));
    EXPECT_EQ(f->store.locales().strings.value(QStringLiteral("Home.title")).value(QStringLiteral("en")), QStringLiteral("Home"));

    // The tags sheet: openpyxl reads the export, and its edited copy merges back.
    const QString tagBook = temp.filePath(QStringLiteral("tags.xlsx"));
    const QString tagEdited = temp.filePath(QStringLiteral("tags-edited.xlsx"));
    {
        DialogSteps steps({chooseFile(tagBook)});
        f->exportTagsTriggered();
    }
    // Prints the first four headers, changes the description of the first tag and appends a new
    // tag HMI_Flow with no more than an id and a type. This gives the import one row to change and
    // one to add.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb['Tags']\n"
                                    "print('|'.join(str(c.value) for c in ws[1][:4]))\n"
                                    "ws.cell(row=2, column=3, value='edited')\n"
                                    "ws.append(['HMI_Flow', 'INT'])\n"
                                    "wb.save(sys.argv[2])\n"),
                     {tagBook, tagEdited}),
              QStringLiteral("Id|Type|Description|Connection"));
    // Counted here because the alarm above has already added a tag of its own to Speed and Level.
    const int tagsBefore = f->store.tags().size();
    {
        DialogSteps steps({chooseFile(tagEdited)});
        steps.replies << QStringLiteral("Yes");
        f->importTagsTriggered();
        // Tags that did not change count as updated as well. Were there 3 tags before, the text
        // would read "Imported 4 tag(s): 1 added, 3 updated, 0 skipped."
        EXPECT_EQ(steps.answerer.texts.value(0),
                  QStringLiteral("Import succeeded|Imported %1 tag(s): 1 added, %2 updated, 0 skipped.")
                      .arg(tagsBefore + 1)
                      .arg(tagsBefore));
    }
    EXPECT_EQ(f->store.tags().size(), tagsBefore + 1);

    // Pictures: two imports of one name, a refused SVG, and the official gallery's pump.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The blank becomes an underscore in the project, and the second import of the same file gets
    // the suffix _2 instead of overwriting the first.
    const QString pumpPicture = temp.filePath(QStringLiteral("My Pump.png"));
    ASSERT_TRUE(image.save(pumpPicture, "PNG"));
    const QString handler = temp.filePath(QStringLiteral("click.svg"));
    {
        QFile file(handler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A small SVG whose one fault is the onclick attribute, so the refusal can have no other
        // cause.
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><g onclick=\"x()\"/></svg>");
    }
    for (const QString &file : {pumpPicture, pumpPicture, handler}) {
        DialogSteps steps({chooseFile(file)});
        f->importResourceTriggered();
        if (file == handler) {
            EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("HMI|This SVG is not allowed: SVG must not contain event handlers"));
        }
    }
    EXPECT_TRUE(f->store.assets().contains(QStringLiteral("resources/My_Pump.png")));
    EXPECT_TRUE(f->store.assets().contains(QStringLiteral("resources/My_Pump_2.png")));
    EXPECT_FALSE(f->store.assets().contains(QStringLiteral("resources/click.svg")));
    const QString pump = QStringLiteral("resources/scenes/builtin/pump.svg");
    // Both passes have to return an empty text, also the second one, which finds the picture
    // already there.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_TRUE(addFromSceneGallery(f, QStringLiteral("pump.svg")).isEmpty());
    int pumps = 0;
    for (const QString &path : f->store.assets().keys())
        pumps += path.contains(QLatin1String("pump.svg")) ? 1 : 0;
    EXPECT_EQ(pumps, 1);
    ASSERT_TRUE(f->store.assets().contains(pump));

    // The tree item is attached before the screens are added, so that the frame has a place to
    // hang their items. The tree owns the item through its parent argument.
    QTreeWidget projectTree;
    f->attachTreeItem(new QTreeWidgetItem(&projectTree, {QStringLiteral("HMI")}));
    const QString home = addScreen(QStringLiteral("Home"));
    const QString main = addScreen(QStringLiteral("Main"));
    // The Screens page's thumbnails: Home's tile is its capture, Ctrl+wheel zooms, a drag reorders.
    HmiScreenGallery *screens = f->galleryForTable(f->screenTable);
    expectTileShowsCapture(screens, home, QSize(240, 144));
    ctrlWheel(screens, 120);
    EXPECT_EQ(QSettings().value(QStringLiteral("hmi/managerView/thumbPercent")).toInt(), 120);
    emit screens->reorderRequested(main, 0);
    EXPECT_EQ(f->screenIds().mid(0, 2), QStringList({main, home}));
    QTreeWidgetItem *homeItem = f->screenTreeItem(home);
    QTreeWidgetItem *mainItem = f->screenTreeItem(main);
    // Positions under a parent can be compared only if both items have the same one, so this is
    // made sure first.
    ASSERT_TRUE(homeItem && mainItem && homeItem->parent() && homeItem->parent() == mainItem->parent());
    EXPECT_LT(homeItem->parent()->indexOfChild(mainItem), homeItem->parent()->indexOfChild(homeItem))
        << "the project tree follows the new order";

    // A Scene element on Home picks the pump from the project.
    auto *homeEditor = qobject_cast<HmiScreenEditor *>(f->openEditorForScreen(home));
    // The editor is needed below for the edit, the selection and the property row.
    ASSERT_NE(homeEditor, nullptr);
    HmiDocument homeDocument = homeEditor->currentDocument();
    homeDocument.elements.append(testElement(QStringLiteral("scene1"), QStringLiteral("Scene"), 10, 10, 120, 120));
    // Replaces the whole document with the extended copy, so the new element goes the way of an
    // ordinary edit.
    homeEditor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = homeDocument; });
    homeEditor->canvasView()->selectIds({QStringLiteral("scene1")});
    homeEditor->rebuildPropertyTree();
    auto *src = homeEditor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_src"));
    ASSERT_NE(src, nullptr);
    {
        DialogSteps steps({pickOnTab(0, "projectList", pump, nullptr, nullptr)});
        homeEditor->pickProjectImage(src);
    }
    EXPECT_EQ(homeEditor->currentDocument().elementById(QStringLiteral("scene1"))->propString(QStringLiteral("src")), pump);

    // The Tags page's search finds Speed alone.
    QWidget *tagsPage = f->tagTable->parentWidget();
    auto *search = tagsPage->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    // The search ignores case, so "spe" finds "Speed", and the label shows the position among the
    // hits.
    search->setText(QStringLiteral("spe"));
    EXPECT_EQ(tagsPage->findChild<QLabel *>(QStringLiteral("stSearchCount"))->text(), QStringLiteral("1 of 1"));
    // Without a current row, item() in the next check would return null.
    ASSERT_GE(f->tagTable->currentRow(), 0);
    EXPECT_EQ(f->tagTable->item(f->tagTable->currentRow(), 0)->text(), QStringLiteral("Speed"));
}

// An edit in a screen's editor draws its thumbnail again only where a gallery shows it: a hidden gallery keeps the
// tile it had until it is shown.
TEST_F(HmiGalleryTest, AnEditRedrawsAThumbnailOnlyWhereAGalleryShowsIt)
{
    // The frame is not shown at first, so its gallery is hidden while the edit is made.
    HmiManagerFrame *f = frame();
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = f->openEditors().value(QStringLiteral("Home"));
    ASSERT_NE(editor, nullptr);
    f->refreshGalleryThumbnails();
    drainThumbnails();
    HmiScreenGallery *screens = f->galleryForTable(f->screenTable);
    // The cache key changes when the pixmap is replaced, so an equal key proves that the tile was
    // not drawn again, even with equal pixels.
    const qint64 before = tileOf(screens, QStringLiteral("Home"))->data(kThumbRole).value<QPixmap>().cacheKey();

    // Dropping a lamp onto the page is an edit like one made by the user, and it starts the
    // delayed refresh.
    editor->onDropped(QStringLiteral("Lamp"), QPointF(80, 80));
    ASSERT_FALSE(screens->isVisible());
    // The refresh after an edit waits 400 ms: a second and a half of turns, nothing drawn.
    QElapsedTimer waited;
    waited.start();
    // The loop runs for its full time, because it has to show that nothing happens. Timers fire
    // inside processEvents, so a refresh would have its chance.
    while (waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(f->queuedThumbnails().isEmpty());
    EXPECT_EQ(tileOf(screens, QStringLiteral("Home"))->data(kThumbRole).value<QPixmap>().cacheKey(), before);

    // Shown, the gallery draws it at its own turns.
    f->resize(1100, 600);
    f->show();
    ASSERT_TRUE(screens->isVisible());
    waited.restart();
    // Here the loop ends as soon as the key differs; the ten seconds are a limit for slow
    // machines, not a waiting time.
    while (waited.elapsed() < 10000
           && tileOf(screens, QStringLiteral("Home"))->data(kThumbRole).value<QPixmap>().cacheKey() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(tileOf(screens, QStringLiteral("Home"))->data(kThumbRole).value<QPixmap>().cacheKey(), before);
    // A new key alone says that something was drawn; this compares it with a capture of the edited
    // document.
    expectTileShowsCapture(screens, QStringLiteral("Home"), QSize(240, 144));
    f->hide();
}
