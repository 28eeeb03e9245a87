/*
 * Exercises one scene item at a time: dragged by its resize handles, shown in edit and preview
 * with users and bound values, and painted into images. The elements come from short JSON texts
 * or, in the last test, from seeded random numbers. No view is opened; mouse events are built by
 * hand and passed straight to the item's handlers. The paint tests compare pixels, once with the
 * renderer called directly and once between two ways of painting the same item.
 */
#include "PaintFixture.h"
#include "TestJson.h"

#include <tavrel/editor/HmiGraphicsItem.h>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Members missing from the text get whatever fromJson gives them, so a case names just what it is
// about.
HmiElement elementOf(const char *json)
{
    return HmiElement::fromJson(jsonObject(json));
}

// Drives a handle drag through the item's own mouse handlers.
class ResizeDriver : public HmiGraphicsItem
{
public:
    using HmiGraphicsItem::HmiGraphicsItem;

    // Plays a whole gesture in the order the item expects: press on a handle, one move, release.
    // Being a subclass, the driver can call the handlers, which QGraphicsItem keeps protected.
    void drag(int handle, const QPointF &by, bool shift)
    {
        // Taken before the press, because the move changes the geometry and with it the place of
        // the handle.
        const QPointF start = mapToScene(handleRect(handle).center());
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setPos(handleRect(handle).center());
        press.setScenePos(start);
        mousePressEvent(&press);
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setButtons(Qt::LeftButton);
        // The move carries its position in scene coordinates alone. Item coordinates would be a
        // poor measure, since dragging a left or top edge shifts the item itself.
        move.setScenePos(start + by);
        move.setModifiers(shift ? Qt::ShiftModifier : Qt::NoModifier);
        mouseMoveEvent(&move);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        // Released where the move ended, so the release adds no further travel.
        release.setScenePos(start + by);
        mouseReleaseEvent(&release);
    }
};

} // namespace

TEST(GraphicsItem, HandleResizeSnapsToTheGridAndKeepsTheAspectWithShift)
{
    const struct
    {
        const char *name;
        int handle;
        QPointF by;
        bool shift;
        // Position and size are each rounded to a multiple of 8, halves upward. With the left edge
        // moved by -12, x 68 becomes 72 and width 52 becomes 56. With Shift on the bottom edge,
        // height 40 gives width 80 about the centre x 100, so x is 60 and rounds to 64.
        QRect expected;
    } cases[] = {
        {"right edge +3 stays", HmiGraphicsItem::Right, {3, 0}, false, {80, 80, 40, 24}},
        {"right edge +4 grows", HmiGraphicsItem::Right, {4, 0}, false, {80, 80, 48, 24}},
        {"left edge -3", HmiGraphicsItem::Left, {-3, 0}, false, {80, 80, 40, 24}},
        {"left edge -4", HmiGraphicsItem::Left, {-4, 0}, false, {80, 80, 48, 24}},
        {"left edge -12", HmiGraphicsItem::Left, {-12, 0}, false, {72, 80, 56, 24}},
        {"side never below 8", HmiGraphicsItem::BottomRight, {-200, -200}, false, {80, 80, 8, 8}},
        {"top-left corner", HmiGraphicsItem::TopLeft, {-16, -8}, false, {64, 72, 56, 32}},
        // 40 x 20 to width 80 keeps 2:1, height 40 about the old centre (y 90 - 10).
        {"shift left edge", HmiGraphicsItem::Left, {-40, 0}, true, {40, 72, 80, 40}},
        {"shift bottom edge", HmiGraphicsItem::Bottom, {0, 20}, true, {64, 80, 80, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QGraphicsScene scene;
        // The Shift cases start from 40 x 20 to have a ratio of 2:1. The others use a height of
        // 24, a multiple of 8, so an edge that is not dragged does not move through rounding.
        const bool shiftCase = c.shift;
        auto *item = new ResizeDriver(
            elementOf(shiftCase ? R"({"id":"a","type":"Rectangle","x":80,"y":80,"w":40,"h":20})"
                                : R"({"id":"a","type":"Rectangle","x":80,"y":80,"w":40,"h":24})"),
            nullptr, nullptr);
        // The scene takes over the item and deletes it at the end of each case, so there is no
        // delete here.
        scene.addItem(item);
        item->setSelected(true);
        item->drag(c.handle, c.by, c.shift);
        const HmiElement e = item->element();
        EXPECT_EQ(QRect(e.x, e.y, e.w, e.h), c.expected);
        EXPECT_EQ(item->pos(), QPointF(e.x, e.y));
        EXPECT_FALSE(item->resizing());
        // The item must be movable again once the resize is over, or the next ordinary drag would
        // do nothing.
        EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIsMovable);
    }
}

TEST(GraphicsItem, OpacityAccessAndBoundGeometry)
{
    // Two users on either side of the minimum level 3 used below: op with level 2 falls short,
    // boss with 3 just meets it.
    QVector<HmiUser> users(2);
    users[0].id = QStringLiteral("op");
    users[0].level = 2;
    users[1].id = QStringLiteral("boss");
    users[1].level = 3;
    hmiSetUserPin(&users[0], QStringLiteral("1234"));
    hmiSetUserPin(&users[1], QStringLiteral("5678"));
    HmiUserSettings settings;
    // Opacity is a percentage held within 0 and 1: 150 gives 1.0 and -20 gives 0.0. Template
    // dimming to 0.4 applies in edit mode, access rules in preview. Without an accessMode an
    // element below level is disabled, not hidden. The login panel stays usable with no user at
    // all, as otherwise nobody could log in.
    const struct
    {
        const char *name;
        const char *element;
        bool preview, overlay;
        const char *user;
        double opacity;
        bool visible, enabled;
    } cases[] = {
        {"opacity 150", R"({"type":"Rectangle","opacity":150})", false, false, "", 1.0, true, true},
        {"opacity -20", R"({"type":"Rectangle","opacity":-20})", false, false, "", 0.0, true, true},
        {"overlay in edit", R"({"type":"Rectangle"})", false, true, "", 0.4, true, true},
        {"overlay in preview", R"({"type":"Rectangle"})", true, true, "", 1.0, true, true},
        {"hide below level", R"({"type":"Rectangle","minLevel":3,"accessMode":"HIDE"})", true, false, "op", 0.25,
         false, false},
        {"hide at level", R"({"type":"Rectangle","minLevel":3,"accessMode":"hide"})", true, false, "boss", 1.0, true,
         true},
        {"disable below level", R"({"type":"Rectangle","minLevel":3})", true, false, "op", 0.45, true, false},
        {"access ignored in edit", R"({"type":"Rectangle","minLevel":3})", false, false, "op", 1.0, true, true},
        {"login panel always", R"({"type":"LoginPanel","minLevel":9,"accessMode":"hide"})", true, false, "", 1.0,
         true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HmiGraphicsItem item(elementOf(c.element), nullptr, nullptr);
        const QString user = QString::fromLatin1(c.user);
        item.setUsers(&users);
        item.setUserSettings(&settings);
        item.setPreviewUserId(&user);
        item.setFromTemplate(c.overlay);
        item.setPreviewMode(c.preview);
        EXPECT_DOUBLE_EQ(item.paintOpacity(), c.opacity);
        EXPECT_EQ(item.previewVisible(), c.visible);
        EXPECT_EQ(item.previewEnabled(), c.enabled);
    }

    // A bound width of 0 still gives the item a body in preview.
    HmiGraphicsItem bound(elementOf(R"({"type":"Rectangle","x":10,"y":10,"w":50,"h":30,)"
                                    R"("bindings":[{"prop":"w","var":"W"},{"prop":"x","var":"X"}]})"),
                          nullptr, nullptr);
    // Values arrive as text under the variable's name, not the property's.
    const QHash<QString, QString> values{{"W", "0"}, {"X", "20.5"}};
    bound.setPreviewValues(&values);
    // The values are already set here, yet the element's own width still counts until preview mode
    // is turned on.
    EXPECT_EQ(bound.displayW(), 50);
    bound.setPreviewMode(true);
    EXPECT_EQ(bound.displayW(), 1);
    // 20.5 rounds up to 21. y has no binding and keeps the element's 10, as the position in the
    // next line shows.
    EXPECT_EQ(bound.displayX(), 21);
    EXPECT_EQ(bound.pos(), QPointF(21, 10));
}

TEST(GraphicsItem, PoseLockingAndAnimationRange)
{
    HmiGraphicsItem turned(elementOf(R"({"type":"Rectangle","w":40,"h":20,"angle":90,"z":7})"), nullptr, nullptr);
    EXPECT_EQ(turned.zValue(), 7);
    // Rotated about the body centre: the centre stays where it was.
    EXPECT_EQ(turned.mapToParent(QPointF(20, 10)), QPointF(20, 10));
    // The body is 40 x 20 with its centre at (20, 10). The corner lies (-20, -10) from it; a
    // quarter turn makes that (10, -20), so the corner lands at (30, -10). toPoint() absorbs the
    // rounding of the rotation.
    EXPECT_EQ(turned.mapToParent(QPointF(0, 0)).toPoint(), QPoint(30, -10));

    HmiGraphicsItem locked(elementOf(R"({"type":"Rectangle","locked":"TRUE"})"), nullptr, nullptr);
    EXPECT_TRUE(locked.locked());
    EXPECT_FALSE(locked.flags() & QGraphicsItem::ItemIsMovable);
    // Selected on purpose, so that the 0 from hitHandle, meaning no handle, comes from the lock
    // and not from a missing selection.
    locked.setSelected(true);
    EXPECT_EQ(locked.hitHandle(QPointF(0, 0)), 0);

    // The element gives its bounds the wrong way round, from 10 to 5. They must count in either
    // order and include both ends, so 5, 7 and 10 animate while 4.9 and 10.1 do not.
    const struct
    {
        double value;
        bool animates;
    } range[] = {{4.9, false}, {5, true}, {7, true}, {10, true}, {10.1, false}};
    for (const auto &r : range) {
        HmiGraphicsItem item(elementOf(R"({"type":"Rectangle","animWhen":"Value","animMin":10,"animMax":5,)"
                                       R"("animType":"blink","bindings":[{"prop":"value","var":"V"}]})"),
                             nullptr, nullptr);
        const QHash<QString, QString> values{{"V", QString::number(r.value)}};
        // Preview mode stays off in this loop, so the bound value alone decides the outcome.
        item.setPreviewValues(&values);
        EXPECT_EQ(item.animEnabled(), r.animates) << r.value;
    }
}

TEST(GraphicsItem, PaintsThroughTheRendererWithSelectionFrame)
{
    // Declared before the item, which is given a pointer into the catalogue.
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const HmiElement rect = elementOf(R"({"id":"r","type":"Rectangle","w":60,"h":40,"fill":"#ff0000"})");
    HmiGraphicsItem item(rect, catalog.find(rect.type), &testTheme());
    QGraphicsScene scene;
    QImage image = blankImage(QSize(60, 40));
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        option.state |= QStyle::State_Selected;
        item.paint(&painter, &option, nullptr);
    }
    HmiPaintCtx ctx;
    ctx.element = &rect;
    ctx.info = catalog.find(rect.type);
    ctx.theme = &testTheme();
    // The body less one pixel on each side. Just the middle pixel is compared with this drawing,
    // as the selection frame changes the edge.
    ctx.rect = QRectF(1, 1, 58, 38);
    const QImage alone = paintWith(hmiFindRenderer(ctx.info, rect), ctx, QSize(60, 40));
    EXPECT_TRUE(colorNear(pixel(image, 30, 20), pixel(alone, 30, 20)));
    // The 2-pixel selection frame and a blue handle square at the top-right corner.
    EXPECT_TRUE(colorNear(pixel(image, 30, 1), QColor(QStringLiteral("#3B82F6")), 40));
    EXPECT_TRUE(colorNear(pixel(image, 58, 1), QColor(QStringLiteral("#3B82F6")), 40));

    // With no catalogue entry, theme or paint option the item must still draw a dark placeholder,
    // and its shape must cover the whole body so that it can be picked.
    HmiGraphicsItem unknown(elementOf(R"({"type":"Nope","w":60,"h":40})"), nullptr, nullptr);
    QImage placeholder = blankImage(QSize(60, 40));
    {
        QPainter painter(&placeholder);
        unknown.paint(&painter, nullptr, nullptr);
    }
    EXPECT_TRUE(colorNear(pixel(placeholder, 10, 30), QColor(40, 40, 40)));
    EXPECT_EQ(unknown.shape().boundingRect(), QRectF(0, 0, 60, 40));
}

// The drawing an item keeps is blitted where and as it was drawn, the part around what it painted left out: onto a
// transparent page the view's road gives what the item draws directly within the drawing's pixmap (a pixmap of its
// bounds and a pixel more, at whole device pixels), but for the rounding of a frame laid over the body as a pixmap
// of its own. Every type of the catalogue, turned, mirrored, scaled, selected.
TEST(GraphicsItem, AKeptDrawingShowsWhatTheItemDrawsDirectly)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const QStringList types = catalog.types();
    // Serves only as the widget argument of paint: with a widget the item takes the road that
    // keeps its drawing, with nullptr it draws directly. It is not shown.
    QWidget view;
    for (const unsigned seed : {5u, 182u, 4096u}) {
        // mt19937 gives the same numbers on every platform, and the plain % keeps it so; the
        // standard distributions may differ between libraries.
        std::mt19937 random(seed);
        for (int round = 0; round < 60; ++round) {
            HmiElement e;
            e.id = QStringLiteral("e%1").arg(round);
            e.type = types.at(int(random() % types.size()));
            if (const HmiComponentInfo *info = catalog.find(e.type)) {
                for (auto it = info->defaultProps.constBegin(); it != info->defaultProps.constEnd(); ++it)
                    e.props.insert(it.key(), it.value());
            }
            e.w = 8 + int(random() % 120);
            e.h = 8 + int(random() % 80);
            // 0 is listed twice, so two in five stay unturned. 30 degrees is the case whose edges
            // do not fall along the pixel grid.
            const int turns[] = {0, 0, 90, 180, 30};
            e.props.insert("angle", turns[random() % 5]);
            e.props.insert("flipH", random() % 4 == 0);
            e.props.insert("locked", random() % 4 == 0);
            // What changes with time is drawn otherwise by the second road.
            const HmiRenderer *renderer = hmiFindRenderer(catalog.find(e.type), e);
            // The two pictures are painted one after the other, so a drawing that depends on the
            // time could differ without a fault in the kept one.
            if (renderer && renderer->changesWithTime(e))
                continue;
            HmiGraphicsItem item(e, catalog.find(e.type), &testTheme());
            item.setKeepsDrawing(true);
            const qreal scales[] = {1, 1, 1.5, 2, 0.5};
            const qreal scale = scales[random() % 5];
            QTransform device = QTransform::fromTranslate(40 + int(random() % 9), 40 + int(random() % 9));
            device.scale(scale, scale);
            // In Qt the left matrix applies first: item to scene, then the scale, then the shift
            // by whole pixels.
            device = item.sceneTransform() * device;
            const QRectF mapped = device.mapRect(item.boundingRect());
            // One whole pixel more around the mapped bounds. Bounds from 40.4 to 100.6 give a left
            // edge of 39 and a width of 61 + 3 = 64, so the area reaches to 103.
            const QRect pixmapArea(int(std::floor(mapped.left())) - 1, int(std::floor(mapped.top())) - 1,
                                   int(std::ceil(mapped.width())) + 3, int(std::ceil(mapped.height())) + 3);
            QStyleOptionGraphicsItem option;
            if (random() % 2)
                option.state |= QStyle::State_Selected;
            // Both pictures share clip, transform and option, so the widget is the one difference.
            // The clip is set before the transform, while coordinates are still device pixels; set
            // after it, the area would be turned and scaled as well.
            const auto drawn = [&](QWidget *widget) {
                QImage image(400, 320, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setClipRect(pixmapArea);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setWorldTransform(device);
                item.paint(&painter, &option, widget);
                return image;
            };
            const QImage direct = drawn(nullptr);
            const QImage kept = drawn(&view);
            // Up to 4 steps of 255 in a channel are allowed for rounding when layers are blended.
            // The message lists what is needed to build the failing element again.
            EXPECT_LE(mostChannelDifference(direct, kept), 4) << "seed " << seed << ", " << qPrintable(e.type) << " " << e.w << "x" << e.h
                               << " at scale " << scale << ", turned " << e.propNumber("angle", 0) << ", selected "
                               << bool(option.state & QStyle::State_Selected);
        }
    }
}
