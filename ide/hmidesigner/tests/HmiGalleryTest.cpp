#include "HmiDesignerFixture.h"

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/HmiScreenGallery.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiScreenCapture.h>

#include <QApplication>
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
#include <QToolButton>
#include <QWheelEvent>

namespace {

const int kThumbRole = Qt::UserRole + 4;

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

bool ctrlWheel(HmiScreenGallery *gallery, int delta)
{
    QWheelEvent wheel(QPointF(20, 20), gallery->viewport()->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(gallery->viewport(), &wheel);
    return wheel.isAccepted();
}

QListWidgetItem *tileOf(HmiScreenGallery *gallery, const QString &id)
{
    for (int row = 0; row < gallery->count(); ++row) {
        if (gallery->item(row)->data(Qt::UserRole).toString() == id && !gallery->item(row)->data(Qt::UserRole + 3).toBool())
            return gallery->item(row);
    }
    return nullptr;
}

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
        for (int run = 0; run < 100 && !frame()->queuedThumbnails().isEmpty(); ++run)
            frame()->processThumbnailQueue();
    }
};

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
    f->createTemplateScreen(QStringLiteral("Other"), other, false);
    const QString follows = addScreen(QStringLiteral("Follows"));
    const QString none = addScreen(QStringLiteral("Bare"));
    const QString own = addScreen(QStringLiteral("Own"));
    const QString self = addScreen(QStringLiteral("Self"));
    const QString dialog = addScreen(QStringLiteral("Ask"), QStringLiteral("popup"));
    auto setTemplate = [f](const QString &id, const QString &templateId) {
        HmiDocument document = f->screenDocument(id);
        document.templateScreenId = templateId;
        f->openEditors().value(id)->setDocument(document);
    };
    setTemplate(none, QStringLiteral("none"));
    setTemplate(own, QStringLiteral("Other"));
    setTemplate(self, self);
    const QStringList all = {QStringLiteral("Shell"), follows, none, own, self, dialog};
    auto signatures = [f, &all] {
        QHash<QString, quint64> result;
        for (const QString &id : all)
            result.insert(id, f->thumbnailSignature(id));
        return result;
    };

    // An element of the default template changes it and the page that follows it.
    const QHash<QString, quint64> before = signatures();
    shell.elements.first().w = 640;
    shellEditor->setDocument(shell);
    const QHash<QString, quint64> edited = signatures();
    EXPECT_NE(edited.value("Shell"), before.value("Shell"));
    EXPECT_NE(edited.value(follows), before.value(follows));
    for (const QString &id : {none, own, self, dialog})
        EXPECT_EQ(edited.value(id), before.value(id)) << id.toStdString();

    // Another default template changes only the pages that follow the default.
    f->setDefaultTemplate(QStringLiteral("Other"));
    const QHash<QString, quint64> moved = signatures();
    EXPECT_NE(moved.value(follows), edited.value(follows));
    for (const QString &id : {none, own, self, dialog})
        EXPECT_EQ(moved.value(id), edited.value(id)) << id.toStdString();

    // A page naming itself and a dialog are drawn alone; 1920 x 1080 is drawn at 240 x 135.
    for (const QString &id : {self, dialog}) {
        HmiDocument document = f->screenDocument(id);
        HmiScreenCaptureRequest request;
        request.document = &document;
        request.maxSide = 240;
        EXPECT_EQ(f->renderThumbnail(id).size(), hmiCaptureScreenImage(request).size());
    }
    HmiDocument wide = HmiDocument::makeEmpty(QStringLiteral("Wide"), 1920, 1080);
    wide.kind = QStringLiteral("popup");
    f->createScreenEditor(QStringLiteral("Wide"), wide, true);
    EXPECT_EQ(f->renderThumbnail(QStringLiteral("Wide")).size(), QSize(240, 135));
    EXPECT_EQ(f->renderThumbnail(follows).size(), QSize(240, 144));
}

TEST_F(HmiGalleryTest, TilesZoomCaptionAndDropIndex)
{
    HmiScreenGallery gallery;
    gallery.resize(1600, 600);
    gallery.setEntries(entriesFor({"a", "b", "c", "d", "e", "f"}));
    QSignalSpy zooms(&gallery, &HmiScreenGallery::zoomChanged);

    const QList<QPair<double, QSize>> sizes = {{1.0, {196, 120}}, {0.6, {118, 72}}, {2.2, {431, 264}}, {1.0, {196, 120}}};
    for (const auto &size : sizes) {
        gallery.setZoom(size.first);
        EXPECT_EQ(gallery.thumbSize(), size.second) << size.first;
        EXPECT_GE(gallery.cellSize().width(), size.second.width());
    }
    EXPECT_DOUBLE_EQ(gallery.setZoom(1.09), 1.0);
    EXPECT_DOUBLE_EQ(gallery.setZoom(1.11), 1.2);
    gallery.setZoom(2.2);
    zooms.clear();
    EXPECT_TRUE(ctrlWheel(&gallery, 120)) << "a Ctrl+wheel is always consumed";
    EXPECT_DOUBLE_EQ(gallery.zoom(), 2.2);
    EXPECT_EQ(zooms.count(), 0);
    EXPECT_TRUE(ctrlWheel(&gallery, -120));
    EXPECT_DOUBLE_EQ(gallery.zoom(), 2.0);
    ASSERT_EQ(zooms.count(), 1);
    gallery.setZoom(1.0);

    HmiGalleryEntry main;
    main.screenId = QStringLiteral("page_1");
    main.name = QStringLiteral("Main");
    main.detail = QStringLiteral("page_1");
    EXPECT_EQ(HmiScreenGallery::captionFor(main), QStringLiteral("Main\npage_1"));
    main.name.clear();
    EXPECT_EQ(HmiScreenGallery::captionFor(main), QStringLiteral("page_1"));

    // Five visible tiles: the hidden one is not counted.
    gallery.filterByIds({"a", "b", "d", "e", "f"}, true);
    gallery.show();
    gallery.doItemsLayout();
    const QRect first = gallery.visualItemRect(tileOf(&gallery, "a"));
    const QRect last = gallery.visualItemRect(tileOf(&gallery, "f"));
    const QRect fourth = gallery.visualItemRect(tileOf(&gallery, "e"));
    EXPECT_EQ(gallery.dropIndexAt(first.center() - QPoint(first.width() / 2 - 2, 0)), 0);
    EXPECT_EQ(gallery.dropIndexAt(last.center() + QPoint(last.width() / 2 + 2, 0)), 5);
    EXPECT_EQ(gallery.dropIndexAt(QPoint(fourth.left() + 2, fourth.center().y())), 3);
    EXPECT_TRUE(createTileOf(&gallery) && !createTileOf(&gallery)->isHidden());
    EXPECT_EQ(gallery.screenIds(), QStringList({"a", "b", "c", "d", "e", "f"}));

    // A drop from outside the gallery is refused without a reorder.
    QSignalSpy reorders(&gallery, &HmiScreenGallery::reorderRequested);
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-hmi-screen-reorder"), "a");
    QDropEvent drop(first.center(), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(gallery.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(reorders.count(), 0);
}

TEST_F(HmiGalleryTest, TheFrameKeepsItsPagesTilesSelectionAndZoomInStep)
{
    HmiManagerFrame *f = frame();
    for (QTableWidget *table : {static_cast<QTableWidget *>(f->screenTable), static_cast<QTableWidget *>(f->templateTable),
                                static_cast<QTableWidget *>(f->dialogTable)}) {
        EXPECT_EQ(QSettings().value(f->managerViewKey(table)).toString(), QStringLiteral("preview"));
        EXPECT_EQ(qobject_cast<QStackedWidget *>(f->galleryForTable(table)->parentWidget())->currentIndex(), 1);
    }
    EXPECT_EQ(f->managerViewKey(f->dialogTable), QStringLiteral("hmi/managerView/dialogs"));
    const QString home = addScreen(QStringLiteral("Home"));
    const QString main = addScreen(QStringLiteral("Main"));
    addScreen(QStringLiteral("Ask"), QStringLiteral("popup"));
    HmiScreenGallery *screens = f->galleryForTable(f->screenTable);
    HmiScreenGallery *dialogs = f->galleryForTable(f->dialogTable);

    // Home's tile shows its capture at 240 pixels.
    f->refreshGalleryThumbnails();
    drainThumbnails();
    HmiDocument homeDocument = f->screenDocument(home);
    HmiScreenCaptureRequest request;
    request.document = &homeDocument;
    request.maxSide = 240;
    const QImage expected = hmiCaptureScreenImage(request);
    const QImage shown = tileOf(screens, home)->data(kThumbRole).value<QPixmap>().toImage().convertToFormat(expected.format());
    EXPECT_EQ(shown.size(), QSize(240, 144));
    EXPECT_TRUE(shown == expected) << "the tile holds the screen's capture";

    // Ctrl+wheel zooms every gallery and stores the percent.
    ctrlWheel(screens, 120);
    EXPECT_EQ(QSettings().value(QStringLiteral("hmi/managerView/thumbPercent")).toInt(), 120);
    EXPECT_DOUBLE_EQ(dialogs->zoom(), 1.2);
    EXPECT_DOUBLE_EQ(f->thumbZoomValue(), 1.2);

    // A reorder of the tiles moves Main before Home in the index and the tree.
    emit screens->reorderRequested(main, 0);
    EXPECT_EQ(f->screenIds().mid(0, 2), QStringList({main, home}));
    EXPECT_EQ(screens->screenIds().mid(0, 2), QStringList({main, home}));

    // The list view keeps the gallery's selection in step.
    f->setManagerViewMode(f->screenTable, false, true);
    EXPECT_EQ(QSettings().value(f->managerViewKey(f->screenTable)).toString(), QStringLiteral("list"));
    f->screenTable->selectRow(1);
    EXPECT_EQ(screens->currentScreen(), home);
    screens->selectScreen(main, false);
    EXPECT_EQ(f->screenTable->currentRow(), 0);

    // Without the AI chat a drag carries only the reorder data.
    std::unique_ptr<QMimeData> mime(screens->dragMimeData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->formats(), QStringList({"application/x-hmi-screen-reorder"}));
    EXPECT_EQ(mime->data(QStringLiteral("application/x-hmi-screen-reorder")), main.toUtf8());

    // A filtered gallery keeps its create tile, which asks for an item of its page's kind.
    dialogs->filterByIds({}, true);
    EXPECT_TRUE(tileOf(dialogs, QStringLiteral("Ask"))->isHidden());
    dialogs->resize(800, 400);
    dialogs->show();
    dialogs->doItemsLayout();
    const QPoint plus = dialogs->visualItemRect(createTileOf(dialogs)).center();
    {
        DialogSteps steps({[](QDialog *dialog) { pressOk(dialog); }});
        QMouseEvent release(QEvent::MouseButtonRelease, plus, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dialogs->viewport(), &release);
        EXPECT_EQ(steps.dialogs, 1);
    }
    QStringList popups;
    for (const QString &id : f->screenIds()) {
        if (f->screenDocument(id).kind == QLatin1String("popup"))
            popups.append(id);
    }
    ASSERT_EQ(popups.size(), 2);
    // The size rows are read before the dialog goes away.
    const HmiDocument created = f->screenDocument(popups.last());
    EXPECT_EQ(QSize(created.width, created.height), QSize(400, 240));
    dialogs->hide();
}

TEST_F(HmiGalleryTest, AFailedRenderLeavesAGreyTileUntilTheScreenChanges)
{
    HmiManagerFrame *f = frame();
    HmiDocument tiny = HmiDocument::makeEmpty(QStringLiteral("Tiny"), 4, 4);
    tiny.kind = QStringLiteral("popup");
    HmiScreenEditor *editor = f->createScreenEditor(QStringLiteral("Tiny"), tiny, true);
    HmiScreenGallery *dialogs = f->galleryForTable(f->dialogTable);
    f->refreshGalleryThumbnails();
    EXPECT_EQ(f->queuedThumbnails(), QStringList({"Tiny"}));
    drainThumbnails();
    EXPECT_TRUE(tileOf(dialogs, QStringLiteral("Tiny"))->data(kThumbRole).value<QPixmap>().isNull());
    f->refreshGalleryThumbnails();
    EXPECT_TRUE(f->queuedThumbnails().isEmpty()) << "not retried while the signature stays";

    tiny.width = 200;
    tiny.height = 100;
    editor->setDocument(tiny);
    f->refreshGalleryThumbnails();
    EXPECT_EQ(f->queuedThumbnails(), QStringList({"Tiny"}));
    drainThumbnails();
    EXPECT_EQ(tileOf(dialogs, QStringLiteral("Tiny"))->data(kThumbRole).value<QPixmap>().size(), QSize(200, 100));
}

namespace {

// Picks the list row whose user data or text is wanted on the picker's tab and presses OK.
std::function<void(QDialog *)> pickOnTab(int tab, const char *listName, const QString &wanted, QString *title,
                                         int *openedTab)
{
    return [=](QDialog *dialog) {
        if (title)
            *title = dialog->windowTitle();
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("pickerTabs"));
        ASSERT_NE(tabs, nullptr);
        if (openedTab)
            *openedTab = tabs->currentIndex();
        tabs->setCurrentIndex(tab);
        const QString shots = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/hmi-picker-") + QString::number(tab) + QLatin1Char('-')
                                + QString::fromLatin1(listName) + QStringLiteral(".png"));
        QListWidget *list = tabs->widget(tab)->findChild<QListWidget *>(QLatin1String(listName));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == wanted || list->item(row)->text() == wanted)
                list->setCurrentRow(row);
        }
        pressOk(dialog);
    };
}

} // namespace

TEST_F(HmiGalleryTest, PickersCopyAGalleryPictureOnceAndTheEditorStoresIt)
{
    HmiManagerFrame *f = frame();
    const QString skin = QStringLiteral("resources/skins/led_ball_green_01.png");
    const QString pump = QStringLiteral("resources/scenes/builtin/pump.svg");

    // A current value naming a skin not yet copied opens on the gallery; the second pick copies nothing.
    for (int pass = 0; pass < 2; ++pass) {
        QString title;
        int opened = -1;
        DialogSteps steps({pickOnTab(1, "skinList", QStringLiteral("led_ball_green_01"), &title, &opened)});
        EXPECT_EQ(f->pickResource(nullptr, pass == 0 ? skin : QString()), skin);
        EXPECT_EQ(title, QStringLiteral("Select resource"));
        EXPECT_EQ(opened, pass == 0 ? 1 : 0);
    }
    EXPECT_FALSE(f->store.assets.contains(QStringLiteral("resources/skins/led_ball_green_01_2.png")));

    // Picking pump.svg twice from the scene gallery gives one copy.
    for (int pass = 0; pass < 2; ++pass) {
        DialogSteps steps({pickOnTab(1, "sceneGalleryList", QStringLiteral("pump.svg"), nullptr, nullptr)});
        EXPECT_EQ(f->pickSceneSvg(nullptr, QString()), pump);
    }
    int copies = 0;
    for (const QString &path : f->store.assets.keys())
        copies += path.contains(QLatin1String("pump")) ? 1 : 0;
    EXPECT_EQ(copies, 1);

    // The Project button of a Scene's src row picks a project SVG and stores it with one undo step.
    HmiElement scene = testElement(QStringLiteral("scene1"), QStringLiteral("Scene"), 10, 10, 120, 120);
    HmiScreenEditor *editor = editorWith({scene});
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
    editor->undoStack()->undo();
    EXPECT_TRUE(editor->currentDocument().elementById(QStringLiteral("scene1"))->propString(QStringLiteral("src")).isEmpty());

    // Cancel changes nothing.
    {
        DialogSteps steps({});
        EXPECT_TRUE(f->pickSceneSvg(nullptr, pump).isEmpty());
        EXPECT_EQ(steps.dialogs, 1);
    }
}

TEST_F(HmiGalleryTest, TheScreensPageShowsItsTilesAtTheSharedZoom)
{
    HmiManagerFrame *f = frame();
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
    screens->doItemsLayout();
    const QImage shot = page->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_FALSE(tileOf(screens, QStringLiteral("Home"))->icon().isNull());
    const QString shots = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        shot.save(shots + QStringLiteral("/hmi-screen-gallery.png"));
        f->setThumbZoom(0.6, false);
        page->grab().save(shots + QStringLiteral("/hmi-screen-gallery-small.png"));
        f->setManagerViewMode(f->screenTable, false, false);
        page->grab().save(shots + QStringLiteral("/hmi-screen-list.png"));
    }
    page->hide();
}
