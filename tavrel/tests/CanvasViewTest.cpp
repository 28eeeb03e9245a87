#include "PaintFixture.h"
#include "TestJson.h"

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/editor/HmiOverlayIds.h>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

HmiDocument screenOf(const char *json)
{
    return HmiDocument::fromJson(jsonObject(json));
}

// A shown canvas at zoom 1 with the page's origin in view.
struct CanvasFixture
{
    explicit CanvasFixture(const char *screen, const char *templateScreen = nullptr)
        : document(screenOf(screen))
    {
        if (templateScreen) {
            templateDocument = screenOf(templateScreen);
            canvas.setTemplateDocument(&templateDocument);
        }
        canvas.resize(1000, 700);
        canvas.setDocument(&document, &catalog, &testTheme(), nullptr);
        canvas.show();
        canvas.horizontalScrollBar()->setValue(canvas.horizontalScrollBar()->minimum());
        canvas.verticalScrollBar()->setValue(canvas.verticalScrollBar()->minimum());
    }

    QPoint viewPos(const QPointF &scene) const { return canvas.mapFromScene(scene); }

    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *vp = canvas.viewport();
        QTest::mousePress(vp, Qt::LeftButton, modifiers, viewPos(from));
        // Moves with the button held, sent directly: simulated drags are unreliable offscreen.
        for (const QPointF &p : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, viewPos(p), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, modifiers, viewPos(to));
    }

    HmiCatalog catalog = HmiCatalog::loadProduct();
    HmiDocument document;
    HmiDocument templateDocument;
    HmiCanvasView canvas;
};

const char *kThreeBoxes = R"({"screenId":"main","width":800,"height":480,"elements":[)"
                          R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40},)"
                          R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40},)"
                          R"({"id":"c","type":"Rectangle","x":40,"y":200,"w":80,"h":40}]})";

} // namespace

TEST(CanvasView, ZoomRulersAndGridColour)
{
    CanvasFixture f(kThreeBoxes);
    QSignalSpy zoomed(&f.canvas, &HmiCanvasView::zoomChanged);
    const struct
    {
        double requested, expected;
    } zooms[] = {{10, 4}, {0.1, 0.25}, {std::nan(""), 0.25}, {1.5, 1.5}, {1, 1}};
    for (const auto &z : zooms) {
        f.canvas.setZoom(z.requested);
        EXPECT_DOUBLE_EQ(f.canvas.zoom(), z.expected);
        EXPECT_DOUBLE_EQ(f.canvas.transform().m11(), z.expected);
    }
    EXPECT_EQ(zoomed.count(), 5);

    QWheelEvent up(QPointF(100, 100), f.canvas.viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.canvas.viewport(), &up);
    EXPECT_DOUBLE_EQ(f.canvas.zoom(), 1.1);
    f.canvas.zoomReset();
    QWheelEvent down(QPointF(100, 100), f.canvas.viewport()->mapToGlobal(QPoint(100, 100)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.canvas.viewport(), &down);
    EXPECT_NEAR(f.canvas.zoom(), 0.909, 0.001);

    f.canvas.setZoom(0.6);
    EXPECT_EQ(f.canvas.rulerLabels(200), (QVector<int>{0, 50, 100, 150, 200}));
    f.canvas.setZoom(0.59);
    EXPECT_EQ(f.canvas.rulerLabels(480), (QVector<int>{0, 100, 200, 300, 400}));

    EXPECT_EQ(HmiCanvasView::gridColor(QColor(QStringLiteral("#1E1E1E"))), QColor(255, 255, 255, 28));
    EXPECT_EQ(HmiCanvasView::gridColor(Qt::white), QColor(0, 0, 0, 28));
}

namespace {

// The element items in the order the scene draws them, bottom to top (a query of a region is sorted by stacking
// order whatever index the scene keeps).
QVector<HmiGraphicsItem *> drawnBottomUp(const HmiCanvasView &canvas)
{
    QVector<HmiGraphicsItem *> out;
    const QRectF everywhere(-1e6, -1e6, 2e6, 2e6);
    for (QGraphicsItem *item : canvas.canvasScene()->items(everywhere, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        if (auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item))
            out.append(e);
    }
    return out;
}

} // namespace

TEST(CanvasView, TemplateStackingOverlayIdsAndPopupPlacement)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"s1","type":"Rectangle","x":0,"y":0,"w":80,"h":40,"z":2},)"
                    R"({"id":"s2","type":"Rectangle","x":0,"y":0,"w":80,"h":40,"z":1}]})",
                    R"({"screenId":"tpl1","elements":[{"id":"t1","type":"Rectangle","z":2},)"
                    R"({"id":"t2","type":"Rectangle","z":5},{"id":"only","type":"Label","z":1}]})");
    // Equal z: the template element below; higher z: above.
    HmiGraphicsItem *t1 = f.canvas.itemById("tpl/t1");
    HmiGraphicsItem *s1 = f.canvas.itemById("s1");
    HmiGraphicsItem *t2 = f.canvas.itemById("tpl/t2");
    ASSERT_TRUE(t1 && s1 && t2);
    const QVector<HmiGraphicsItem *> stack = drawnBottomUp(f.canvas);
    EXPECT_GT(stack.indexOf(s1), stack.indexOf(t1));
    EXPECT_GT(stack.indexOf(t2), stack.indexOf(s1));
    EXPECT_EQ(f.canvas.elementItems(), stack) << "the canvas's own order is the one the scene draws";
    EXPECT_EQ(f.canvas.itemById("only"), f.canvas.itemById("tpl/only"));
    EXPECT_EQ(f.canvas.itemById("missing"), nullptr);

    f.canvas.selectIds({"s1", "tpl/t1", "t1"});
    EXPECT_EQ(f.canvas.selectedIds(), QStringList{"s1"});
    f.canvas.selectAll();
    QStringList all = f.canvas.selectedIds();
    all.sort();
    EXPECT_EQ(all, (QStringList{"s1", "s2"}));

    const struct
    {
        int w, h;
        QPointF origin;
    } popups[] = {{400, 300, {200, 90}}, {1000, 600, {0, 0}}};
    for (const auto &p : popups) {
        HmiDocument popup = HmiDocument::makeEmpty("pop", p.w, p.h);
        HmiElement e;
        e.id = "p1";
        e.type = "Rectangle";
        e.x = 10;
        e.y = 10;
        e.z = 1;
        popup.elements.append(e);
        f.canvas.setPreviewMode(true);
        f.canvas.setPopupDocument(&popup);
        HmiGraphicsItem *item = f.canvas.itemById("pop/p1");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->pos(), p.origin + QPointF(10, 10));
        EXPECT_EQ(item->zValue(), 100003);
        f.canvas.setPopupDocument(nullptr);
        f.canvas.setPreviewMode(false);
        EXPECT_EQ(f.canvas.itemById("pop/p1"), nullptr);
    }
}

TEST(CanvasView, RubberBandMovesAndCommits)
{
    CanvasFixture f(kThreeBoxes);
    QSignalSpy selection(&f.canvas, &HmiCanvasView::selectionChanged);
    QSignalSpy committed(&f.canvas, &HmiCanvasView::geometryCommitted);

    f.drag({20, 20}, {300, 260});
    EXPECT_EQ(selection.count(), 1);
    QStringList ids = f.canvas.selectedIds();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(committed.count(), 0);

    f.canvas.selectIds({});
    selection.clear();
    // A click without movement commits nothing.
    QTest::mouseClick(f.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, f.viewPos({80, 60}));
    EXPECT_EQ(committed.count(), 0);
    EXPECT_EQ(f.canvas.selectedIds(), QStringList{"a"});

    f.drag({80, 60}, {112, 92});
    EXPECT_EQ(committed.count(), 1);
    f.canvas.syncGeometryFromItems();
    EXPECT_EQ(f.document.elementById("a")->x, 72);
    EXPECT_EQ(f.document.elementById("a")->y, 72);
    EXPECT_TRUE(f.canvas.alignmentGuides().isEmpty());
}

// A frozen canvas (a screen shown read-only) takes neither a move nor a resize by the mouse, not even
// while the button is held; thawed, the same drags move and resize.
TEST(CanvasView, FrozenElementsTakeNoDragOrResize)
{
    CanvasFixture f(kThreeBoxes);
    HmiGraphicsItem *a = f.canvas.itemById("a");
    ASSERT_TRUE(a);
    f.canvas.setElementsFrozen(true);
    QTest::mouseClick(f.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, f.viewPos({80, 60}));
    ASSERT_EQ(f.canvas.selectedIds(), QStringList{"a"});
    const struct
    {
        const char *name;
        QPointF from, to;
    } drags[] = {{"body", {80, 60}, {160, 140}}, {"corner handle", {120, 80}, {200, 160}}};
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.name);
        QWidget *vp = f.canvas.viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, f.viewPos(drag.from));
        QMouseEvent move(QEvent::MouseMove, f.viewPos(drag.to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        EXPECT_EQ(a->pos(), QPointF(40, 40)) << "held";
        EXPECT_EQ(a->sceneBodyRect().size(), QSizeF(80, 40)) << "held";
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, f.viewPos(drag.to));
        EXPECT_EQ(a->pos(), QPointF(40, 40));
        f.canvas.selectIds({"a"});
    }
    f.canvas.syncGeometryFromItems();
    EXPECT_EQ(f.document.elementById("a")->x, 40);
    EXPECT_EQ(f.document.elementById("a")->w, 80);

    f.canvas.setElementsFrozen(false);
    f.drag({80, 60}, {112, 92});
    EXPECT_EQ(a->pos(), QPointF(72, 72));
}

TEST(CanvasView, SnapMoveToGridPageAndElements)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"m","type":"Rectangle","x":0,"y":200,"w":100,"h":30},)"
                    R"({"id":"side","type":"Rectangle","x":288,"y":400,"w":50,"h":30},)"
                    R"({"id":"low","type":"Rectangle","x":538,"y":300,"w":50,"h":50,"z":1},)"
                    R"({"id":"high","type":"Rectangle","x":596,"y":360,"w":50,"h":50,"z":2}]})");
    HmiGraphicsItem *m = f.canvas.itemById("m");
    const struct
    {
        const char *name;
        double zoom;
        QPointF proposed;
        QPointF expected;
        int guides;
    } cases[] = {
        // The centre 394 lies 6 from the page centre and the left 344 6 from an element edge: the page wins.
        {"page centre at zoom 1", 1, {345, 203}, {350, 200}, 1},
        {"beyond 3 at zoom 2", 2, {345, 203}, {344, 200}, 0},
        {"3.9 truncates to 0", 1, {3.9, 203}, {0, 200}, 1},
        {"negative halves away", 1, {-4, 203}, {-8, 200}, 0},
        {"upper item wins a tie", 1, {593, 203}, {596, 200}, 1},
        {"zoom 0.25 widens to 24", 0.25, {270, 150}, {263, 152}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.canvas.setZoom(c.zoom);
        QVector<QLineF> guides;
        EXPECT_EQ(f.canvas.snapMove(m, c.proposed, &guides), c.expected);
        EXPECT_EQ(guides.size(), c.guides);
    }
    f.canvas.setZoom(1);
    QVector<QLineF> guides;
    f.canvas.snapMove(m, {345, 203}, &guides);
    ASSERT_EQ(guides.size(), 1);
    EXPECT_EQ(guides[0], QLineF(400, 0, 400, 480));

    // A selected element is no candidate.
    f.canvas.itemById("high")->setSelected(true);
    EXPECT_EQ(f.canvas.snapMove(m, {593, 203}, nullptr), QPointF(588, 200));
}

TEST(CanvasView, DraggingSnapsLocksAxesAndGuides)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40},)"
                    R"({"id":"k","type":"Rectangle","x":40,"y":200,"w":80,"h":40,"locked":"true"},)"
                    R"({"id":"odd","type":"Rectangle","x":400,"y":400,"w":41,"h":41}]})");
    // Shift: 30 right and 10 down moves only horizontally.
    f.drag({80, 60}, {110, 70}, Qt::ShiftModifier);
    EXPECT_EQ(f.canvas.itemById("a")->pos(), QPointF(72, 40));

    // A locked element in the selection stays while the other moves.
    f.canvas.selectIds({"a", "k"});
    f.drag({112, 60}, {144, 60});
    EXPECT_EQ(f.canvas.itemById("a")->pos().x(), 104);
    EXPECT_EQ(f.canvas.itemById("k")->pos(), QPointF(40, 200));

    // Guides while dragging (none without cursor guides), cleared on release.
    f.canvas.selectIds({});
    HmiGraphicsItem *a = f.canvas.itemById("a");
    a->setSelected(true);
    a->setPos(QPointF(358, 40));
    EXPECT_EQ(a->pos().x(), 360); // centre 400 under the page centre
    EXPECT_EQ(f.canvas.alignmentGuides().size(), 1);
    f.canvas.setCursorGuideEnabled(false);
    a->setPos(QPointF(358, 120));
    EXPECT_EQ(a->pos().x(), 360);
    EXPECT_TRUE(f.canvas.alignmentGuides().isEmpty());
    f.canvas.setCursorGuideEnabled(true);

    // Centre alignment of an odd-sized element leaves the grid by half a unit.
    a->setPos(QPointF(384, 300));
    EXPECT_DOUBLE_EQ(a->pos().x(), 380.5);
}

namespace {
struct DropCanvas : HmiCanvasView
{
    using HmiCanvasView::dropEvent;
};
} // namespace

TEST(CanvasView, PaletteDropAndDoubleClick)
{
    CanvasFixture f(kThreeBoxes);
    QSignalSpy edit(&f.canvas, &HmiCanvasView::textEditRequested);
    QTest::mouseDClick(f.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, f.viewPos({60, 60}));
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit[0][0].toString(), "a");

    DropCanvas canvas;
    canvas.resize(1000, 700);
    canvas.setDocument(&f.document, &f.catalog, &testTheme(), nullptr);
    QSignalSpy dropped(&canvas, &HmiCanvasView::componentDropped);
    QMimeData data;
    data.setData(Hmi::kMimeType(), QByteArray("Button"));
    const QPoint at = canvas.mapFromScene(QPointF(300, 300));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    canvas.dropEvent(&drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toString(), "Button");
    EXPECT_EQ(dropped[0][1].toPointF().toPoint(), QPoint(300, 300));
    EXPECT_TRUE(drop.isAccepted());
}

TEST(CanvasView, LooksRightOffscreen)
{
    CanvasFixture f(R"({"screenId":"main","width":400,"height":240,"background":"#1E1E1E","elements":[)"
                    R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40},)"
                    R"({"id":"b","type":"Button","x":200,"y":40,"w":120,"h":48,"text":"Start"}]})");
    f.canvas.resize(520, 340);
    f.canvas.selectIds({"a"});
    QApplication::processEvents();
    const QImage shot = f.canvas.grab().toImage();
    QuorvantisTest::keepScreenshot(shot, QStringLiteral("canvas.png"));
    // Rulers at the margins, the page over the grey surround.
    EXPECT_TRUE(colorNear(QColor(shot.pixel(5, 5)), QColor(QStringLiteral("#B8B8B8")), 4));
    const QImage page = f.canvas.viewport()->grab().toImage();
    EXPECT_TRUE(colorNear(QColor(page.pixel(f.viewPos({29, 203}))), QColor(QStringLiteral("#1E1E1E")), 12));
    EXPECT_TRUE(colorNear(QColor(page.pixel(f.viewPos({-20, 100}))), QColor(QStringLiteral("#C8C8C8")), 4));
}

namespace {

// The scene's element items bottom to top, with what each one shows.
QStringList stacking(const HmiCanvasView &canvas)
{
    QStringList out;
    for (const HmiGraphicsItem *e : drawnBottomUp(canvas)) {
        out << QStringLiteral("%1 %2,%3 z%4 %5%6%7 %8")
                   .arg(e->elementId())
                   .arg(e->pos().x())
                   .arg(e->pos().y())
                   .arg(e->zValue())
                   .arg(e->isSelected() ? "S" : "-")
                   .arg(e->flags() & QGraphicsItem::ItemIsMovable ? "M" : "-")
                   .arg(e->fromTemplate() ? "T" : "-")
                   .arg(QString::fromUtf8(QJsonDocument(e->element().toJson()).toJson(QJsonDocument::Compact)));
    }
    return out;
}

// What the screen shows of the canvas's view: its window's backing store as the paints since the last change left
// it (a grab draws the whole view anew, so it cannot tell an area an edit left unpainted).
QImage shownOnScreen(const HmiCanvasView &canvas)
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    const QPoint at = canvas.viewport()->mapTo(canvas.window(), QPoint());
    const QSize size = canvas.viewport()->size();
    return QGuiApplication::primaryScreen()
        ->grabWindow(canvas.window()->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage();
}

// The fixture's document and template on a canvas built anew, of the same size, scroll and selection.
void showAnew(HmiCanvasView &fresh, const CanvasFixture &f)
{
    fresh.setElementsFrozen(f.canvas.elementsFrozen());
    fresh.setTemplateDocument(&f.templateDocument);
    fresh.resize(f.canvas.size());
    fresh.setDocument(const_cast<HmiDocument *>(&f.document), &f.catalog, &testTheme(), nullptr);
    fresh.selectIds(f.canvas.selectedIds());
    fresh.show();
    fresh.horizontalScrollBar()->setValue(f.canvas.horizontalScrollBar()->value());
    fresh.verticalScrollBar()->setValue(f.canvas.verticalScrollBar()->value());
}

HmiElement &elementOf(HmiDocument &document, const char *id)
{
    auto found = std::find_if(document.elements.begin(), document.elements.end(),
                              [id](const HmiElement &e) { return e.id == QLatin1String(id); });
    Q_ASSERT(found != document.elements.end());
    return *found;
}

// The ids of the element items under a point of the page, top first: what a click there finds.
QStringList idsAt(const HmiCanvasView &canvas, const QPointF &scene)
{
    QStringList out;
    for (QGraphicsItem *item : canvas.items(canvas.mapFromScene(scene))) {
        if (auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item))
            out << e->elementId();
    }
    return out;
}

// Many elements added above all others in one edit, as a paste or a duplicate adds them: copies of the
// screen's three, of fresh ids, `offset` from them (a duplicate lies over its originals).
void addCopiesOnTop(HmiDocument &document, const QString &prefix, int copies, int offset)
{
    const QVector<HmiElement> originals = document.elements.mid(0, 3);
    int z = 10;
    for (int i = 0; i < copies; ++i) {
        HmiElement copy = originals.at(i % originals.size());
        copy.id = prefix + QString::number(i);
        copy.x += offset + (offset ? 0 : (i % 20) * 30);
        copy.y += offset + (offset ? 0 : (i / 20) * 12);
        copy.z = z++;
        document.elements.append(copy);
    }
}

void takeFromTheTop(HmiDocument &document, int count)
{
    document.elements.resize(document.elements.size() - count);
}

void selectIdsStartingWith(HmiCanvasView &canvas, const HmiDocument &document, const QString &prefix)
{
    QStringList ids;
    for (const HmiElement &e : document.elements) {
        if (e.id.startsWith(prefix))
            ids << e.id;
    }
    canvas.selectIds(ids);
}

} // namespace

TEST(CanvasView, ARebuildAfterAnEditShowsWhatACanvasBuiltAnewShows)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40,"z":2},)"
                    R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40,"z":2},)"
                    R"({"id":"c","type":"Label","x":40,"y":200,"w":80,"h":40,"z":1}]})",
                    R"({"screenId":"shell","kind":"template","width":800,"height":480,"elements":[)"
                    R"({"id":"bar","type":"Rectangle","x":0,"y":0,"w":800,"h":30,"z":2}]})");
    f.canvas.selectIds({"b"});
    // Guarded: a freed item's address may be handed to the item built in its place.
    QPointer<HmiGraphicsItem> kept;

    struct Edit
    {
        const char *what;
        std::function<void(HmiDocument &)> change;
        bool itemsKept;
        // What the editor does after the edit (a paste selects what it added).
        std::function<void(HmiCanvasView &, const HmiDocument &)> after = {};
    };
    constexpr int kMany = 300;
    const auto pasted = [](HmiCanvasView &canvas, const HmiDocument &d) { selectIdsStartingWith(canvas, d, "p"); };
    const QVector<Edit> edits = {
        {"move", [](HmiDocument &d) { d.elements[1].x += 8; }, true},
        {"turned", [](HmiDocument &d) { d.elements[0].props.insert("angle", 90); }, true},
        {"mirrored and turned back", [](HmiDocument &d) { d.elements[0].props.insert("flipH", true); d.elements[0].props.remove("angle"); }, true},
        {"neither turned nor mirrored", [](HmiDocument &d) { d.elements[0].props.remove("flipH"); }, true},
        {"lock", [](HmiDocument &d) { d.elements[0].props.insert("locked", "true"); }, true},
        {"same order, other z", [](HmiDocument &d) { d.elements[2].z = 0; }, true},
        {"added on top", [](HmiDocument &d) { d.elements.append(HmiElement::fromJson(jsonObject(R"({"id":"b","type":"Rectangle","x":8,"y":8,"w":40,"h":40,"z":9})"))); }, true},
        {"added on top again", [](HmiDocument &d) { d.elements.append(HmiElement::fromJson(jsonObject(R"({"id":"d","type":"Label","z":9})"))); }, true},
        {"top taken", [](HmiDocument &d) { d.elements.removeLast(); }, true},
        {"top taken again", [](HmiDocument &d) { d.elements.removeLast(); }, true},
        {"many pasted on top", [](HmiDocument &d) { addCopiesOnTop(d, "p", kMany, 0); }, true, pasted},
        {"the paste undone", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"the paste redone", [](HmiDocument &d) { addCopiesOnTop(d, "p", kMany, 0); }, true, pasted},
        {"the paste undone again", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"frozen while the paste is undone", [&f](HmiDocument &) { f.canvas.setElementsFrozen(true); }, true},
        {"the paste redone frozen", [](HmiDocument &d) { addCopiesOnTop(d, "p", kMany, 0); }, true, pasted},
        {"the paste undone frozen", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"thawed while the paste is undone", [&f](HmiDocument &) { f.canvas.setElementsFrozen(false); }, true},
        {"the paste redone thawed", [](HmiDocument &d) { addCopiesOnTop(d, "p", kMany, 0); }, true, pasted},
        {"the paste undone thawed", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"the paste redone elsewhere", [](HmiDocument &d) { addCopiesOnTop(d, "p", kMany, 5); }, true, pasted},
        {"that paste undone", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"others pasted where the paste was", [](HmiDocument &d) { addCopiesOnTop(d, "q", kMany, 0); }, true,
         [](HmiCanvasView &canvas, const HmiDocument &d) { selectIdsStartingWith(canvas, d, "q"); }},
        {"those undone", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"many duplicated over their originals", [](HmiDocument &d) { addCopiesOnTop(d, "dup", kMany, 10); }, true,
         [](HmiCanvasView &canvas, const HmiDocument &d) { selectIdsStartingWith(canvas, d, "dup"); }},
        {"the duplicate undone", [](HmiDocument &d) { takeFromTheTop(d, kMany); }, true},
        {"template moved", [](HmiDocument &) {}, false},
        {"tie broken the other way", [](HmiDocument &d) { d.elements[0].z = 3; }, false},
        {"type", [](HmiDocument &d) { d.elements[2].type = "Rectangle"; }, false},
        {"removed below the top", [](HmiDocument &d) { d.elements.removeAt(1); }, false},
        {"renamed", [](HmiDocument &d) { d.elements[0].id = "bb"; }, false},
        {"page recoloured", [](HmiDocument &d) { d.background = "#204060"; }, true},
        {"page made smaller", [](HmiDocument &d) { d.width = 600; }, true},
        {"resized", [](HmiDocument &d) { elementOf(d, "bb").w = 120; }, true},
        {"added apart", [](HmiDocument &d) { d.elements.append(HmiElement::fromJson(jsonObject(R"({"id":"d","type":"Button","x":400,"y":300,"w":80,"h":40,"z":9,"text":"D"})"))); }, true},
        {"moved under another", [](HmiDocument &d) { elementOf(d, "c").x = 64; elementOf(d, "c").y = 56; }, true},
        {"moved over the others", [](HmiDocument &d) { elementOf(d, "d").x = 48; elementOf(d, "d").y = 48; }, true},
        {"moved from under the others", [](HmiDocument &d) { elementOf(d, "c").y = 200; }, true},
        {"two selected", [&f](HmiDocument &) { f.canvas.selectIds({"bb", "d"}); }, true},
        {"the one below selected", [&f](HmiDocument &) { f.canvas.selectIds({"c"}); }, true},
        {"the one below moved while selected", [](HmiDocument &d) { elementOf(d, "c").y = 64; }, true},
        {"the one selected locked", [](HmiDocument &d) { elementOf(d, "c").props.insert("locked", "true"); }, true},
        {"the selection cleared", [&f](HmiDocument &) { f.canvas.selectIds({}); }, true},
    };
    for (const Edit &edit : edits) {
        kept = f.canvas.itemById("c");
        edit.change(f.document);
        if (QString(edit.what) == "template moved")
            f.templateDocument.elements[0].y = 4;
        f.canvas.rebuild();
        if (edit.after)
            edit.after(f.canvas, f.document);
        // Taken before anything draws the view otherwise (a grab): Qt repaints a moved item's old place from where
        // the item was last drawn.
        const QImage onScreen = shownOnScreen(f.canvas);

        HmiCanvasView fresh;
        showAnew(fresh, f);
        EXPECT_EQ(stacking(f.canvas), stacking(fresh)) << edit.what;
        // What the edited canvas shows (its page kept or drawn anew, its items' drawings kept or shared) is
        // what the canvas built anew shows.
        EXPECT_EQ(f.canvas.viewport()->grab().toImage(), fresh.viewport()->grab().toImage()) << edit.what;
        // And what the screen showed after the paints the edit asked for: each area it changed was painted anew.
        EXPECT_EQ(onScreen, shownOnScreen(fresh)) << edit.what;
        EXPECT_EQ(f.canvas.elementItems(), drawnBottomUp(f.canvas)) << edit.what;
        EXPECT_EQ(kept && f.canvas.itemById("c") == kept.data(), edit.itemsKept) << edit.what;
        // The items left are found where they lie and a click selects what it selects on the canvas built anew.
        const QStringList selected = f.canvas.selectedIds();
        for (const QPointF &at : {QPointF(60, 60), QPointF(250, 60), QPointF(60, 215), QPointF(300, 100)}) {
            EXPECT_EQ(idsAt(f.canvas, at), idsAt(fresh, at)) << edit.what;
            QTest::mouseClick(f.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, f.viewPos(at));
            QTest::mouseClick(fresh.viewport(), Qt::LeftButton, Qt::NoModifier, fresh.mapFromScene(at));
            EXPECT_EQ(f.canvas.selectedIds(), fresh.selectedIds()) << edit.what;
        }
        f.canvas.selectAll();
        fresh.selectAll();
        QStringList all = f.canvas.selectedIds();
        QStringList allAnew = fresh.selectedIds();
        all.sort();
        allAnew.sort();
        EXPECT_EQ(all, allAnew) << edit.what;
        // A rubber band over the whole page selects what it selects on the canvas built anew.
        QPainterPath page;
        page.addRect(QRectF(-10, -10, 820, 500));
        f.canvas.canvasScene()->setSelectionArea(page, f.canvas.viewportTransform());
        fresh.canvasScene()->setSelectionArea(page, fresh.viewportTransform());
        EXPECT_EQ(f.canvas.canvasScene()->selectedItems().size(), fresh.canvasScene()->selectedItems().size())
            << edit.what;
        EXPECT_EQ(f.canvas.selectedIds(), fresh.selectedIds()) << edit.what;
        f.canvas.selectIds(selected);
    }
    // The selected element was renamed: nothing of it is left selected.
    EXPECT_TRUE(f.canvas.selectedIds().isEmpty());
}

// A selection dragged by the mouse, its items moved by Qt alone: the screen shows the items and the selection's
// bounds where a canvas built anew at their new places shows them.
TEST(CanvasView, ASelectionDraggedShowsWhatACanvasBuiltAnewShows)
{
    CanvasFixture f(kThreeBoxes);
    f.canvas.selectIds({"a", "b"});
    shownOnScreen(f.canvas);
    f.drag({80, 60}, {112, 92});
    const QImage onScreen = shownOnScreen(f.canvas);
    f.canvas.syncGeometryFromItems();
    ASSERT_EQ(f.document.elementById("b")->x, 232);
    HmiCanvasView fresh;
    showAnew(fresh, f);
    EXPECT_EQ(onScreen, shownOnScreen(fresh));
    EXPECT_EQ(f.canvas.viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
}

// Arrow keys on a selection, one edit after another with the selection left as it is: after each the selection's
// bounds and the screen (its ring included) are those of a canvas built anew, whether the selected items moved by
// one step together or not.
TEST(CanvasView, TheSelectionsBoundsAfterEachMoveAreThoseOfACanvasBuiltAnew)
{
    CanvasFixture f(kThreeBoxes);
    f.canvas.selectIds({"a", "b"});
    const struct
    {
        const char *what;
        std::function<void(HmiDocument &)> change;
    } moves[] = {
        {"both moved by one step", [](HmiDocument &d) { elementOf(d, "a").x += 1; elementOf(d, "b").x += 1; }},
        {"both moved by one step again", [](HmiDocument &d) { elementOf(d, "a").y -= 1; elementOf(d, "b").y -= 1; }},
        {"each by a step of its own", [](HmiDocument &d) { elementOf(d, "a").x += 2; elementOf(d, "b").x += 3; }},
        {"both by one step after", [](HmiDocument &d) { elementOf(d, "a").x -= 8; elementOf(d, "b").x -= 8; }},
        {"one of the two moved", [](HmiDocument &d) { elementOf(d, "b").y += 4; }},
        {"both and one not selected alike", [](HmiDocument &d) {
             for (const char *id : {"a", "b", "c"})
                 elementOf(d, id).y += 2;
         }},
        {"the one not selected alone", [](HmiDocument &d) { elementOf(d, "c").x += 40; }},
        {"both moved, one resized", [](HmiDocument &d) {
             elementOf(d, "a").x += 1;
             elementOf(d, "b").x += 1;
             elementOf(d, "b").w += 16;
         }},
        {"both moved by one step at last", [](HmiDocument &d) { elementOf(d, "a").y += 5; elementOf(d, "b").y += 5; }},
    };
    shownOnScreen(f.canvas);
    for (const auto &move : moves) {
        move.change(f.document);
        f.canvas.rebuild();
        const QImage onScreen = shownOnScreen(f.canvas);
        HmiCanvasView fresh;
        showAnew(fresh, f);
        fresh.selectIds({"a", "b"});
        EXPECT_EQ(f.canvas.selectionBounds(), fresh.selectionBounds()) << move.what;
        EXPECT_EQ(onScreen, shownOnScreen(fresh)) << move.what;
    }
}

// The canvas keeps the scene's selected items between two changes of the selection: after each road that
// changes it (or takes selected items away) the canvas reads what the scene holds selected.
TEST(CanvasView, TheSelectionReadAfterEachRoadIsTheScenes)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40,"z":1},)"
                    R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40,"z":2},)"
                    R"({"id":"c","type":"Rectangle","x":40,"y":200,"w":80,"h":40,"z":3},)"
                    R"({"id":"d","type":"Rectangle","x":200,"y":200,"w":80,"h":40,"z":4}]})");
    auto scenes = [&f] {
        QStringList ids;
        for (QGraphicsItem *item : f.canvas.scene()->selectedItems()) {
            if (auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item))
                ids << e->elementId();
        }
        ids.sort();
        return ids;
    };
    struct Road
    {
        const char *what;
        std::function<void()> take;
    };
    const QVector<Road> roads = {
        {"ids selected", [&f] { f.canvas.selectIds({"a", "b"}); }},
        {"a click", [&f] { QTest::mouseClick(f.canvas.viewport(), Qt::LeftButton, Qt::NoModifier, f.viewPos({60, 220})); }},
        {"a click with Ctrl", [&f] { QTest::mouseClick(f.canvas.viewport(), Qt::LeftButton, Qt::ControlModifier, f.viewPos({220, 60})); }},
        {"a rubber band", [&f] { f.drag({20, 20}, {300, 100}); }},
        {"all selected", [&f] { f.canvas.selectAll(); }},
        {"the selected top taken", [&f] { f.document.elements.removeLast(); f.canvas.rebuild(); }},
        {"a selected one below taken", [&f] { f.document.elements.removeAt(1); f.canvas.rebuild(); }},
        {"an item deselected by itself", [&f] { f.canvas.itemById("a")->setSelected(false); }},
        {"an item hidden", [&f] { f.canvas.itemById("c")->setVisible(false); }},
        {"the scene cleared of its selection", [&f] { f.canvas.selectAll(); f.canvas.scene()->clearSelection(); }},
        {"Escape", [&f] { f.canvas.selectAll(); QTest::keyClick(&f.canvas, Qt::Key_Escape); }},
    };
    for (const Road &road : roads) {
        f.canvas.selectedIds(); // read before the road, so that a kept reading would be an old one
        road.take();
        QStringList read = f.canvas.selectedIds();
        read.sort();
        EXPECT_EQ(read, scenes()) << road.what;
    }
}

// Ids selected select every element item of those ids and no other, on a screen of distinct ids (the items of
// the ids looked up) as on one where two share an id (every item visited); the ids read after are the ids of
// the items the scene holds selected, an item renamed in place included.
TEST(CanvasView, IdsSelectedAreEveryElementItemOfThoseIds)
{
    const char *shell = R"({"screenId":"shell","kind":"template","width":800,"height":480,"elements":[)"
                        R"({"id":"a","type":"Rectangle","x":0,"y":0,"w":800,"h":30,"z":2}]})";
    const char *distinct = R"({"screenId":"main","width":800,"height":480,"elements":[)"
                           R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40,"z":1},)"
                           R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40,"z":2},)"
                           R"({"id":"c","type":"Rectangle","x":40,"y":200,"w":80,"h":40,"z":3},)"
                           R"({"id":"d","type":"Rectangle","x":200,"y":200,"w":80,"h":40,"z":4},)"
                           R"({"id":"e","type":"Rectangle","x":40,"y":300,"w":80,"h":40,"z":5},)"
                           R"({"id":"f","type":"Rectangle","x":200,"y":300,"w":80,"h":40,"z":6}]})";
    const char *shared = R"({"screenId":"main","width":800,"height":480,"elements":[)"
                         R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40,"z":1},)"
                         R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40,"z":2},)"
                         R"({"id":"b","type":"Rectangle","x":40,"y":200,"w":80,"h":40,"z":3}]})";
    struct Case
    {
        const char *what;
        const char *screen;
        QStringList wanted;
        bool asRead = false; // the ids the canvas reads selected, as a move selects them again
    };
    const QVector<Case> cases = {
        {"one of distinct ids", distinct, {"b"}},
        {"two of distinct ids", distinct, {"c", "a"}},
        {"three of distinct ids", distinct, {"f", "a", "d"}},
        {"most of distinct ids", distinct, {"a", "b", "c", "d", "e"}},
        {"none", distinct, {}},
        {"an id no item has", distinct, {"zz", "b"}},
        {"an id of another case", distinct, {"B"}},
        {"the template's item by its shown id", distinct, {Hmi::templateElementId("a")}},
        {"an id two items share", shared, {"b"}},
        {"beside an id two items share", shared, {"a"}},
        {"the selection as read", distinct, {}, true},
        {"the selection as read of an id two items share", shared, {}, true},
    };
    for (const Case &c : cases) {
        CanvasFixture f(c.screen, shell);
        // Read before, so that a kept reading would be an old one.
        f.canvas.selectAll();
        if (c.screen == shared)
            f.canvas.elementItems().last()->setSelected(false);
        const QStringList wantedIds = c.asRead ? f.canvas.selectedIds() : c.wanted;
        f.canvas.selectIds(wantedIds);
        QStringList expected;
        for (HmiGraphicsItem *item : f.canvas.elementItems()) {
            const bool wanted = !item->fromTemplate() && wantedIds.contains(item->elementId());
            EXPECT_EQ(item->isSelected(), wanted) << c.what << " " << item->elementId().toStdString();
            if (wanted)
                expected << item->elementId();
        }
        QStringList read = f.canvas.selectedIds();
        read.sort();
        expected.sort();
        EXPECT_EQ(read, expected) << c.what;
    }
    CanvasFixture f(distinct, shell);
    f.canvas.selectIds({"b"});
    ASSERT_EQ(f.canvas.selectedIds(), QStringList{"b"});
    HmiElement renamed = f.document.elements.at(1);
    renamed.id = "bb";
    f.canvas.syncElement("b", renamed);
    EXPECT_EQ(f.canvas.selectedIds(), QStringList{"bb"});
    f.canvas.selectIds({"bb", "a"});
    QStringList read = f.canvas.selectedIds();
    read.sort();
    EXPECT_EQ(read, (QStringList{"a", "bb"}));
}

namespace {

// The elements alone on a canvas of their own at the fixture's zoom and scroll, those of the ids given selected:
// the part of the view the area covers.
QImage shownApart(const CanvasFixture &f, const QVector<HmiElement> &elements, bool fromTemplate,
                  const QStringList &selected, double zoom, const QRect &area)
{
    HmiDocument page = HmiDocument::makeEmpty(f.document.screenId, f.document.width, f.document.height);
    HmiDocument shell = f.templateDocument;
    shell.elements.clear();
    (fromTemplate ? shell : page).elements = elements;
    HmiCanvasView lone;
    lone.setTemplateDocument(&shell);
    lone.resize(f.canvas.size());
    lone.setDocument(&page, &f.catalog, &testTheme(), nullptr);
    lone.show();
    lone.setZoom(zoom);
    lone.horizontalScrollBar()->setValue(f.canvas.horizontalScrollBar()->value());
    lone.verticalScrollBar()->setValue(f.canvas.verticalScrollBar()->value());
    lone.selectIds(selected);
    return lone.viewport()->grab().toImage().copy(area);
}

// The copies named copy0, copy1, … laid out apart in rows of six, each nudged right by the pixels paired with it
// and added above all others as a paste adds them.
void addLaidApart(HmiDocument &document, const QVector<QPair<HmiElement, int>> &copies)
{
    for (int i = 0; i < copies.size(); ++i) {
        HmiElement copy = copies.at(i).first;
        copy.id = QStringLiteral("copy%1").arg(i);
        copy.x = 120 + 100 * (i % 6) + copies.at(i).second;
        copy.y = 20 + 100 * (i / 6);
        copy.z = 2 + i;
        document.elements.append(copy);
    }
}

} // namespace

// Copies of one element added in one edit (a paste) take one drawing between them where they draw alike: each
// still shows what it shows drawn alone on a canvas of its own, whatever its copy differs in.
TEST(CanvasView, CopiesDrawnInOnePaintShowWhatEachShowsDrawnAlone)
{
    const char *original = R"({"id":"r0","type":"Rectangle","x":20,"y":20,"w":80,"h":40,"z":1,"background":"#FF0000"})";
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"r0","type":"Rectangle","x":20,"y":20,"w":80,"h":40,"z":1,"background":"#FF0000"},)"
                    R"({"id":"l0","type":"Label","x":20,"y":120,"w":80,"h":40,"z":1,"text":"A"}]})",
                    R"({"screenId":"shell","kind":"template","width":800,"height":480,"elements":[)"
                    R"({"id":"t0","type":"Rectangle","x":120,"y":320,"w":80,"h":40,"z":1,"background":"#FF0000"}]})");
    QApplication::processEvents();
    struct Copy
    {
        const char *what;
        const char *from;
        QJsonObject change;
        int nudge = 0;
    };
    const QVector<Copy> copies = {
        {"the same look", original, {}},
        {"the same look again", original, {}},
        {"another colour", original, {{"props", QJsonObject{{"background", "#00FF00"}}}}},
        {"another size", original, {{"w", 60}}},
        {"turned", original, {{"props", QJsonObject{{"background", "#FF0000"}, {"angle", 90}}}}},
        {"mirrored", original, {{"props", QJsonObject{{"background", "#FF0000"}, {"flipH", true}}}}},
        // At the zoom of 1.5 half a device pixel off the others.
        {"one pixel off", original, {}, 1},
        {"a label alike", R"({"id":"l0","type":"Label","w":80,"h":40,"text":"A"})", {}},
        {"another text", R"({"id":"l0","type":"Label","w":80,"h":40,"text":"B"})", {}},
    };
    QVector<QPair<HmiElement, int>> laid;
    for (const Copy &copy : copies)
        laid.append({HmiElement::mergePatch(HmiElement::fromJson(jsonObject(copy.from)), copy.change), copy.nudge});
    addLaidApart(f.document, laid);
    f.canvas.rebuild();

    // First the copies drawn in one paint after the paste, then every item drawn anew in one paint at a zoom.
    for (const double zoom : {1.0, 1.5}) {
        f.canvas.setZoom(zoom);
        const QImage shown = f.canvas.viewport()->grab().toImage();
        for (const HmiGraphicsItem *item : f.canvas.elementItems()) {
            const QString id = item->elementId();
            const QString what = item->fromTemplate() ? QStringLiteral("the template's")
                                 : id.startsWith("copy") ? QString::fromUtf8(copies.at(id.mid(4).toInt()).what)
                                                         : id;
            const QRect area = f.canvas.mapFromScene(item->sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
            const HmiElement element = item->fromTemplate() ? f.templateDocument.elements.first() : item->element();
            EXPECT_EQ(shown.copy(area), shownApart(f, {element}, item->fromTemplate(), {}, zoom, area))
                << qPrintable(what) << " at zoom " << zoom;
        }
    }
}

// Selected copies that take one drawing blit it with the frame laid over it, one framed drawing between them:
// after each change of a copy's look, lock, place or selection, and of the zoom, every item still shows what it
// shows alone on a canvas of its own, framed when selected; only the rounding of a frame blended over the drawing
// before the view may differ, by a unit where a pixel is partly covered.
TEST(CanvasView, SelectedCopiesShowWhatEachShowsDrawnAloneAfterEachChange)
{
    // Selected with the copies, two elements at the page's corners hold the selection's dashed bounds away from
    // them, on every canvas compared.
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"corner0","type":"Rectangle","x":0,"y":0,"w":8,"h":8,"z":1},)"
                    R"({"id":"corner1","type":"Rectangle","x":792,"y":472,"w":8,"h":8,"z":1},)"
                    R"({"id":"r0","type":"Rectangle","x":20,"y":20,"w":80,"h":40,"z":1,"background":"#FF0000"}]})");
    const QStringList corners = {"corner0", "corner1"};
    QApplication::processEvents();
    const char *red = R"({"type":"Rectangle","w":80,"h":40,"background":"#FF0000"})";
    const char *green = R"({"type":"Rectangle","w":80,"h":40,"background":"#00FF00"})";
    const char *label = R"({"type":"Label","w":80,"h":40,"text":"A"})";
    struct Copy
    {
        const char *look;
        bool selected;
        int nudge = 0;
    };
    // The first copy of each look draws it, those after take that drawing; at the zoom of 1.5 the nudged copy
    // lies half a device pixel off the others.
    const QVector<Copy> copies = {{red, true},   {red, true},  {red, true},    {red, false},  {green, false},
                                  {green, true}, {red, true, 1}, {label, false}, {label, true}, {red, true}};
    QVector<QPair<HmiElement, int>> laid;
    for (const Copy &copy : copies)
        laid.append({HmiElement::fromJson(jsonObject(copy.look)), copy.nudge});
    addLaidApart(f.document, laid);
    f.canvas.rebuild();
    QStringList selected = corners;
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).selected)
            selected << QStringLiteral("copy%1").arg(i);
    }
    f.canvas.selectIds(selected);

    const auto edit = [&f](const QString &id, const std::function<void(HmiElement &)> &change) {
        for (HmiElement &element : f.document.elements) {
            if (element.id == id)
                change(element);
        }
        f.canvas.rebuild();
    };
    const auto recolour = [](HmiElement &e) { e.props.insert("background", "#0000FF"); };
    const auto lock = [](HmiElement &e) { e.props.insert("locked", "true"); };
    const auto unlock = [](HmiElement &e) { e.props.remove("locked"); };
    const auto moveOn = [](HmiElement &e) { e.x += 8; };
    struct Step
    {
        const char *what;
        std::function<void()> act;
    };
    const QVector<Step> steps = {
        {"copies selected and not, in the paint that adds them", [] {}},
        {"every item selected", [&f] { f.canvas.selectAll(); }},
        {"a selected copy recoloured", [&] { edit("copy2", recolour); }},
        {"another selected copy locked", [&] { edit("copy1", lock); }},
        {"a selected copy moved", [&] { edit("copy9", moveOn); }},
        {"a copy deselected",
         [&] { f.canvas.selectIds(corners + QStringList{"copy1", "copy2", "copy5", "copy6", "copy8", "copy9"}); }},
        {"at another zoom", [&f] { f.canvas.setZoom(1.5); }},
        {"the locked copy unlocked", [&] { edit("copy1", unlock); }},
        {"a copy that takes the drawing locked", [&] { edit("copy9", lock); }},
        {"every item selected again", [&f] { f.canvas.selectAll(); }},
        {"back at the first zoom, the selection cleared",
         [&f] {
             f.canvas.setZoom(1);
             f.canvas.selectIds({});
         }},
    };
    for (const Step &step : steps) {
        step.act();
        const double zoom = f.canvas.zoom();
        const QImage shown = f.canvas.viewport()->grab().toImage();
        for (const HmiGraphicsItem *item : f.canvas.elementItems()) {
            if (corners.contains(item->elementId()))
                continue;
            const QRect area = f.canvas.mapFromScene(item->sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
            QStringList selectedApart;
            for (const HmiGraphicsItem *other : f.canvas.elementItems()) {
                if (other->isSelected() && (other == item || corners.contains(other->elementId())))
                    selectedApart << other->elementId();
            }
            const QImage apart = shownApart(f, {f.document.elements.at(0), f.document.elements.at(1), item->element()},
                                            false, selectedApart, zoom, area);
            EXPECT_LE(mostChannelDifference(shown.copy(area), apart), 1)
                << step.what << ": " << qPrintable(item->elementId()) << (item->isSelected() ? ", selected" : "");
        }
    }
}

// The item keeps its drawing across a change of selection, with the frame drawn over it: what the canvas shows
// after each step is the element as it is now, framed (blue, or amber when locked) while selected.
TEST(CanvasView, TheSelectionFrameLiesOverTheDrawingAnEditRedraws)
{
    CanvasFixture f(R"({"screenId":"main","width":800,"height":480,"elements":[)"
                    R"({"id":"a","type":"Rectangle","x":40,"y":40,"w":80,"h":40,"background":"#FF0000"},)"
                    R"({"id":"b","type":"Rectangle","x":200,"y":40,"w":80,"h":40,"background":"#FF0000"}]})");
    const QColor blue(QStringLiteral("#3B82F6"));
    const QColor amber(QStringLiteral("#F59E0B"));
    auto change = [&f](const char *key, const char *value) {
        HmiElement element = f.canvas.itemById("a")->element();
        element.props.insert(key, value);
        f.canvas.syncElement("a", element);
    };
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QColor middle;
        QColor frame; // none when invalid
    };
    const QVector<Step> steps = {
        {"shown", [] {}, Qt::red, QColor()},
        {"selected", [&f] { f.canvas.selectIds({"a"}); }, Qt::red, blue},
        {"recoloured while selected", [&] { change("background", "#00FF00"); }, Qt::green, blue},
        {"locked while selected", [&] { change("locked", "true"); }, Qt::green, amber},
        {"deselected", [&f] { f.canvas.selectIds({}); }, Qt::green, QColor()},
        {"unlocked, recoloured, then all selected",
         [&] {
             change("locked", "false");
             change("background", "#0000FF");
             f.canvas.selectAll();
         },
         Qt::blue, blue},
        {"zoomed in", [&f] { f.canvas.setZoom(2); }, Qt::blue, blue},
    };
    for (const Step &step : steps) {
        step.act();
        QApplication::processEvents();
        const QImage shot = f.canvas.viewport()->grab().toImage();
        const QRect body = f.canvas.mapFromScene(QRectF(40, 40, 80, 40)).boundingRect();
        EXPECT_TRUE(colorNear(QColor(shot.pixel(body.center())), step.middle, 40)) << step.what;
        // The frame's top edge, halfway between two handles.
        const QColor edge(shot.pixel(body.left() + body.width() / 4, body.top() + 1));
        if (step.frame.isValid())
            EXPECT_TRUE(colorNear(edge, step.frame, 40)) << step.what << " " << qPrintable(edge.name());
        else
            EXPECT_FALSE(colorNear(edge, blue, 40) || colorNear(edge, amber, 40)) << step.what;
    }
    // The other element, selected with it, shows the same frame.
    const QImage shot = f.canvas.viewport()->grab().toImage();
    const QRect other = f.canvas.mapFromScene(QRectF(200, 40, 80, 40)).boundingRect();
    EXPECT_TRUE(colorNear(QColor(shot.pixel(other.left() + other.width() / 4, other.top() + 1)), blue, 40));
    EXPECT_TRUE(colorNear(QColor(shot.pixel(other.center())), Qt::red, 40));
}

namespace {

// The tooltip an element's item gives as its own (empty: none), written apart from the item: in edit the type,
// the id, the group and the element's own tip; in preview the element's tip alone.
QString ownToolTip(const HmiElement &e, bool preview)
{
    const QString tip = e.props.value(QStringLiteral("tooltip")).toString();
    if (preview)
        return tip;
    QString text = e.type + ' ' + e.id;
    if (!e.groupId.isEmpty())
        text += " [" + e.groupId + ']';
    return tip.isEmpty() ? text : text + '\n' + tip;
}

// What Qt's scene would show at a point of the view were every item's tooltip made at each change: the tooltip
// of the topmost item under the point that has one.
QString toolTipMadeEagerly(const HmiCanvasView &canvas, const QPoint &viewPos)
{
    const QTransform view = canvas.viewportTransform();
    const QRectF pointRect(viewPos, QSizeF(1, 1));
    for (QGraphicsItem *item : canvas.canvasScene()->items(view.inverted().mapRect(pointRect), Qt::IntersectsItemShape,
                                                            Qt::DescendingOrder, view)) {
        auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item);
        const QString text = e ? ownToolTip(e->element(), e->previewMode()) : item->toolTip();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// What the canvas shows when the user rests the cursor there: Qt's tooltip road, from the view's help event.
QString toolTipShown(HmiCanvasView &canvas, const QPoint &viewPos)
{
    QWidget *viewport = canvas.viewport();
    QHelpEvent help(QEvent::ToolTip, viewPos, viewport->mapToGlobal(viewPos));
    QApplication::sendEvent(viewport, &help);
    return help.isAccepted() ? QToolTip::text() : QString();
}

// Elements piled over one another on a small page: mixed types, z ties, tips absent, empty and set, groups.
QVector<HmiElement> piledElements(std::mt19937 &random, const QString &prefix, int count)
{
    const QStringList types = {"Rectangle", "Button", "Label", "Lamp", "Numeric"};
    const QStringList groups = {"", "", "g1", "g2"};
    QVector<HmiElement> out;
    for (int i = 0; i < count; ++i) {
        HmiElement e;
        e.id = prefix + QString::number(i);
        e.type = types.at(int(random() % types.size()));
        e.x = int(random() % 40) * 8;
        e.y = int(random() % 30) * 8;
        e.w = 16 + int(random() % 12) * 8;
        e.h = 16 + int(random() % 8) * 8;
        e.z = int(random() % 6);
        e.groupId = groups.at(int(random() % groups.size()));
        switch (random() % 4) {
        case 0: break;
        case 1: e.props.insert("tooltip", ""); break;
        case 2: e.props.insert("tooltip", QStringLiteral("tip of %1").arg(e.id)); break;
        default: e.props.insert("tooltip", QStringLiteral("line one\nline two %1").arg(i)); break;
        }
        out.append(e);
    }
    return out;
}

} // namespace

// The items make their tooltips only when the view is asked for one: at every point, in edit and in preview,
// with a template below and a popup over the screen, and after edits that change tips, groups and ids, the view
// shows what it would show with every tooltip made at each change.
TEST(CanvasView, TheTooltipShownAtEachPointIsTheOneMadeEagerly)
{
    for (const unsigned seed : {7u, 182u, 4096u}) {
        std::mt19937 random(seed);
        CanvasFixture f(R"({"screenId":"main","width":400,"height":320,"elements":[]})");
        f.document.elements = piledElements(random, "e", 24);
        f.canvas.rebuild();
        HmiDocument popup = HmiDocument::makeEmpty("pop", 200, 160);
        popup.elements = piledElements(random, "p", 5);

        const auto probe = [&](const char *when) {
            int shown = 0;
            for (int i = 0; i < 60; ++i) {
                const QPoint at = f.viewPos(QPointF(int(random() % 420), int(random() % 330)));
                const QString text = toolTipShown(f.canvas, at);
                ASSERT_EQ(text, toolTipMadeEagerly(f.canvas, at))
                    << "seed " << seed << ", " << when << ", at " << at.x() << "," << at.y();
                shown += text.isEmpty() ? 0 : 1;
            }
            EXPECT_GT(shown, 5) << "seed " << seed << ", " << when << ": points under elements with a tooltip";
        };
        // Each element's item kept (tips, groups and places changed), one through the editor's road for one
        // element; then elements added on top, as a paste adds them.
        const auto edit = [&] {
            for (int i = 0; i < 6; ++i) {
                HmiElement &e = f.document.elements[int(random() % f.document.elements.size())];
                switch (random() % 4) {
                case 0: e.props.insert("tooltip", QStringLiteral("changed %1").arg(i)); break;
                case 1: e.props.remove("tooltip"); break;
                case 2: e.groupId = e.groupId.isEmpty() ? QStringLiteral("g3") : QString(); break;
                default: e.x = int(random() % 40) * 8; break;
                }
            }
            f.canvas.rebuild();
            HmiElement &one = f.document.elements[int(random() % f.document.elements.size())];
            one.props.insert("tooltip", QStringLiteral("synced"));
            f.canvas.syncElement(one.id, one);
            probe("after an edit of kept elements");
            int top = 0;
            for (const HmiElement &e : qAsConst(f.document.elements))
                top = qMax(top, e.z);
            for (HmiElement e : piledElements(random, QStringLiteral("n%1_").arg(random() % 1000), 3)) {
                e.z = ++top;
                f.document.elements.append(e);
            }
            f.canvas.rebuild();
        };
        probe("edit");
        edit();
        probe("edit after elements added");
        f.templateDocument = HmiDocument::makeEmpty("shell", 400, 320);
        f.templateDocument.elements = piledElements(random, "t", 6);
        f.canvas.setTemplateDocument(&f.templateDocument);
        f.canvas.rebuild();
        probe("edit over a template");
        edit();
        probe("edit over a template after elements added");
        f.canvas.setPreviewMode(true);
        probe("preview");
        f.canvas.setPopupDocument(&popup);
        probe("preview with a popup");
        f.canvas.setPopupDocument(nullptr);
        f.canvas.setPreviewMode(false);
        probe("edit after preview");
        edit();
        probe("edit after preview and elements added");
    }
}
