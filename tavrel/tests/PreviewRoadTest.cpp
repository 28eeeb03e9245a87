/*
 * Loads a small project from a temporary folder and drives it with mouse clicks on a real canvas
 * joined to a preview session. A click runs the element's actions in the session; the canvas then
 * asks by signal for another screen or popup, and Editor hands it the document. The single test
 * keeps one store, session and canvas throughout, so each stage starts from the state the one
 * before left: values, navigation, popup, login, end of preview.
 */
#include "PaintFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/store/HmiProjectStore.h>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the parent folder first, so the pack's files can be written in any order. The file is
// closed when f goes out of scope, before the store reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void writeRoadPack(const QString &dir)
{
    writeFile(dir + "/index.json", R"({"schemaVersion": 1, "startupScreenId": "main", "screens": [
        {"screenId": "main", "file": "screens/main.json"}, {"screenId": "tpl1", "file": "screens/tpl1.json"},
        {"screenId": "second", "file": "screens/second.json"}, {"screenId": "pop1", "file": "screens/pop1.json"}]})");
    writeFile(dir + "/tags.json", R"({"schemaVersion": 1, "tags": [
        {"id": "Speed", "type": "INT", "min": 0, "max": 100}, {"id": "Run", "type": "BOOL"}]})");
    // b1 both shows and writes Speed, so a click on it has to change its own picture; its text
    // binding takes the place of the fixed text.
    writeFile(dir + "/screens/main.json", R"({"schemaVersion": 1, "screenId": "main", "templateScreenId": "tpl1",
        "elements": [
        {"id": "b1", "type": "Button", "x": 40, "y": 80, "w": 160, "h": 64, "props": {"text": "Speed"},
         "bindings": [{"prop": "text", "var": "Speed"}],
         "actions": [{"event": "click", "cmd": "write", "var": "Speed", "value": 5}]},
        {"id": "b2", "type": "Button", "x": 240, "y": 80, "w": 160, "h": 64, "props": {"text": "Second"},
         "actions": [{"event": "click", "cmd": "gotoScreen", "screenId": "second"}]}]})");
    writeFile(dir + "/screens/tpl1.json", R"({"schemaVersion": 1, "screenId": "tpl1", "kind": "template",
        "elements": [{"id": "title", "type": "Label", "x": 0, "y": 0, "w": 800, "h": 48, "props": {"text": "Line 1"}}]})");
    // The onOpen script toggles a tag, which the analyser refuses there. That gives a screen that
    // loads and opens but whose script fails.
    writeFile(dir + "/screens/second.json", R"({"schemaVersion": 1, "screenId": "second", "templateScreenId": "tpl1",
        "scripts": [{"id": "open", "event": "onOpen", "source": "hmi.toggle(\"Run\");"}],
        "elements": [{"id": "lamp", "type": "Lamp", "x": 40, "y": 80, "w": 64, "h": 64,
                      "bindings": [{"prop": "value", "var": "Run"}]}]})");
    // The close action names no event, which counts as a click.
    writeFile(dir + "/screens/pop1.json", R"({"schemaVersion": 1, "screenId": "pop1", "kind": "popup",
        "width": 400, "height": 300, "background": "#334155",
        "elements": [{"id": "close", "type": "Button", "x": 120, "y": 200, "w": 160, "h": 64,
                      "props": {"text": "Close"}, "actions": [{"cmd": "closePopup"}]}]})");
}

// Paints the item alone into an image of its element's size, so zoom, scrolling and neighbouring
// items cannot affect a comparison.
QImage paintItem(HmiGraphicsItem *item)
{
    QImage image = blankImage(QSize(item->element().w, item->element().h));
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    return image;
}

// The editor frame's part: the canvas shows whichever screen the preview navigates to.
struct Editor
{
    explicit Editor(HmiProjectStore &store) : store(store)
    {
        session.setStore(&store);
        session.setCatalog(&catalog);
        // The canvas gets pointers into the store and to previewUser, not copies, so the store
        // must outlive the editor.
        canvas.setTags(&store.tags());
        canvas.setUsers(&store.users());
        canvas.setUserSettings(&store.userSettings());
        canvas.setRuntime(&store.runtime());
        canvas.setPreviewUserId(&previewUser);
        // The canvas only asks for a screen; switching the document is left to these handlers.
        // They capture this, so an Editor must stay where it was built.
        QObject::connect(&canvas, &HmiCanvasView::previewNavigateRequested, [this](const QString &id) { show(id); });
        QObject::connect(&canvas, &HmiCanvasView::previewPopupRequested,
                         [this](const QString &id) { canvas.setPopupDocument(&hmiTestContent(this->store).documents[id]); });
        QObject::connect(&canvas, &HmiCanvasView::previewPopupClosed, [this] { canvas.setPopupDocument(nullptr); });
        canvas.setPreviewSession(&session);
        canvas.resize(1000, 700);
        show(QStringLiteral("main"));
        canvas.show();
        // Brings the top left of the scene into view, so that the elements clicked later lie
        // inside the viewport.
        canvas.horizontalScrollBar()->setValue(canvas.horizontalScrollBar()->minimum());
        canvas.verticalScrollBar()->setValue(canvas.verticalScrollBar()->minimum());
    }

    // Expects the id of a screen in the store, as operator[] would insert an empty document for
    // any other.
    void show(const QString &screenId)
    {
        HmiDocument &doc = hmiTestContent(store).documents[screenId];
        const QString tpl = hmiResolveTemplateScreenId(doc, store.runtime());
        // Set at each change of screen, with null for a screen without a template; otherwise the
        // former screen's template would stay.
        canvas.setTemplateDocument(store.documents().contains(tpl) ? &hmiTestContent(store).documents[tpl] : nullptr);
        canvas.setDocument(&doc, &catalog, &testTheme(), &store.assets());
    }

    // Clicks the middle of the item through the viewport, where a graphics view receives its mouse
    // events, so the canvas's own handling of popups and the login takes part.
    void clickOn(const QString &id)
    {
        HmiGraphicsItem *item = canvas.itemById(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        const QPoint at = canvas.mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Members are destroyed in reverse order: the canvas goes first, while the session, user id
    // and catalog it points to still exist.
    HmiProjectStore &store;
    HmiCatalog catalog = HmiCatalog::loadProduct();
    QString previewUser;
    HmiPreviewSession session;
    HmiCanvasView canvas;
};

} // namespace

TEST(PreviewRoad, PackOnTheCanvasFromPressToNavigationAndLogin)
{
    QTemporaryDir dir;
    writeRoadPack(dir.path());
    HmiProjectStore store;
    QString error;
    ASSERT_TRUE(store.loadFromFolder(dir.path(), &error)) << error.toStdString();

    Editor editor(store);
    HmiPreviewSession &session = editor.session;
    HmiCanvasView &canvas = editor.canvas;
    // Elements of the template are found under the prefix tpl/ and those of a popup under pop/,
    // apart from the page's own ids.
    ASSERT_NE(canvas.itemById("tpl/title"), nullptr);

    // Preview on starts the session on the shown screen.
    canvas.setPreviewMode(true);
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.currentScreenId(), "main");
    EXPECT_EQ(session.valueOf("Speed"), "0");
    const QImage before = paintItem(canvas.itemById("b1"));

    // Created after the preview has started, so the notifications of the start are not counted.
    QSignalSpy changed(&session, &HmiPreviewSession::valuesChanged);
    QSignalSpy failed(&session, &HmiPreviewSession::scriptFailed);
    editor.clickOn("b1");
    EXPECT_EQ(session.valueOf("Speed"), "5");
    EXPECT_EQ(changed.count(), 1);

    // The item draws the value as a button whose text is 5 draws.
    const QImage after = paintItem(canvas.itemById("b1"));
    // The reference is the same element without its binding and with 5 as fixed text. Both are
    // drawn by the same code, so the images must match exactly and no stored picture is needed.
    HmiElement shown = canvas.itemById("b1")->element();
    shown.bindings.clear();
    shown.props.insert("text", "5");
    HmiGraphicsItem reference(shown, editor.catalog.find(shown.type), &testTheme());
    EXPECT_NE(after, before);
    EXPECT_EQ(after, paintItem(&reference));

    // A screen script that the analyser refuses fails; the navigation is still done.
    editor.clickOn("b2");
    EXPECT_EQ(session.currentScreenId(), "second");
    ASSERT_NE(canvas.document(), nullptr);
    // The session has moved on already; this shows that the request also reached the canvas
    // through the handler.
    EXPECT_EQ(canvas.document()->screenId, "second");
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains("SCR-040")) << failed.at(0).at(0).toString().toStdString();
    // The refused script did not run at all, so its toggle left Run at its start value.
    EXPECT_EQ(session.valueOf("Run"), "false");
    ASSERT_NE(canvas.itemById("lamp"), nullptr);

    EXPECT_TRUE(session.prev());
    EXPECT_EQ(canvas.document()->screenId, "main");
    EXPECT_EQ(session.currentScreenId(), "main");

    // A popup opened by the preview is shown over the page; its button closes it.
    EXPECT_TRUE(session.openPopup("pop1"));
    // Compares addresses: the canvas must show the store's own document, not a copy.
    ASSERT_EQ(canvas.popupDocument(), &*store.documents().constFind(QStringLiteral("pop1")));
    ASSERT_NE(canvas.itemById("pop/close"), nullptr);
    QuorvantisTest::keepScreenshot(&canvas, QStringLiteral("preview-road-popup.png"));
    editor.clickOn("pop/close");
    EXPECT_EQ(session.popupScreenId(), "");
    EXPECT_EQ(canvas.popupDocument(), nullptr);
    EXPECT_EQ(session.currentScreenId(), "main");

    // Login required, a user with a PIN, nobody logged in: presses only ask for a login.
    hmiTestContent(store).userSettings.requireLogin = true;
    HmiUser user;
    user.id = "op";
    hmiSetUserPin(&user, "4711");
    hmiTestContent(store).users = {user};
    // Speed still holds 5, the very value b1 writes, and writing an equal value notifies nobody.
    // From 0, a press that got past the login would show up in the count.
    session.setValue("Speed", "0");
    // The settings and users were changed directly in the store, which tells the canvas nothing.
    canvas.refreshItems();
    // Drops the notification caused by setting Speed to 0 above.
    changed.clear();
    QSignalSpy login(&canvas, &HmiCanvasView::previewLoginRequested);
    editor.clickOn("b1");
    editor.clickOn("b2");
    EXPECT_EQ(login.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(session.currentScreenId(), "main");
    const QImage gate = canvas.viewport()->grab().toImage();
    const QPoint belowText = canvas.mapFromScene(QPointF(400, 400));
    // A grey value below 60 of 255 at a point clear of the text shows that the dark login cover
    // lies over the page.
    EXPECT_LT(qGray(gate.pixel(belowText)), 60);
    QuorvantisTest::keepScreenshot(gate, QStringLiteral("preview-road-login.png"));

    // Logged in, the page is live again; preview off stops the session and restores editing.
    editor.previewUser = "op";
    // The canvas reads the user through its pointer to previewUser and the session keeps its own
    // id, so both have to be set.
    session.setCurrentUserId("op");
    canvas.refreshItems();
    QuorvantisTest::keepScreenshot(&canvas, QStringLiteral("preview-road-canvas.png"));
    canvas.setPreviewMode(false);
    EXPECT_FALSE(session.running());
    // Looked up again after the mode change instead of relying on an item fetched before it.
    HmiGraphicsItem *b1 = canvas.itemById("b1");
    ASSERT_NE(b1, nullptr);
    EXPECT_FALSE(b1->previewMode());
    EXPECT_TRUE(b1->flags() & QGraphicsItem::ItemIsMovable);
}
