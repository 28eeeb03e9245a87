// Shapes, lines, pipes, texts, clocks, moving text, images, scenes and hotspots.

#include "HmiRenderers.h"
#include "RenderCommon.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/paint/HmiClock.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/paint/HmiRenderer.h>

#include <hmi-schema/scene/SceneSvg.h>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSvgRenderer>

#include <cmath>

namespace {

using namespace HmiRender;

// Turns an element's props and bound values into painter calls, with one stateless renderer class
// per element type. A paint() stops unless ready(c) holds, then reads its colours and props, sets
// pen and brush, and draws into c.rect. Hit shapes are built separately in element-local
// coordinates; triangle, polyline and polygon take them from the helper their paint() uses, so
// that picture and click area agree. Moving drawings compute their position from the current time
// instead of counting frames, and the scene smoothing store is the one thing kept between paints.
// hmiRegisterBasicRenderers() at the end hands the instances to the registry.
QPen stylePen(const QColor &color, double width, const HmiElement &e)
{
    return QPen(color, width, hmiElementPenStyle(e), Qt::SquareCap, Qt::BevelJoin);
}

// The outline pen of a filled shape; none at a width of 0 or less unless
// the shape always keeps one (then a cosmetic one-pixel outline).
void setOutline(const HmiPaintCtx &c, double defaultWidth, bool always)
{
    // The caller supplies the width used when the prop is missing: the rectangle passes 0 and so
    // has no outline until strokeWidth is set, while the ellipse and triangle pass 1. Only the pen
    // is touched here, so the brush remains the caller's job.
    const double width = c.element->propNumber(QStringLiteral("strokeWidth"), defaultWidth);
    if (width > 0 || always)
        c.painter->setPen(stylePen(propColor(c, "stroke", "border", kBorder), width, *c.element));
    else
        c.painter->setPen(Qt::NoPen);
}

// A value band takes precedence over the background, so an alarm-like range can recolour a shape
// whatever its own or bound background is.
QColor bandedFill(const HmiPaintCtx &c)
{
    const QColor fill = boundColor(c, "background", "#64748B");
    // The invalid QColor() is passed as the fallback so that isValid() below can tell "no band
    // applies" from a real colour. Any valid default here would hide the background for good.
    const QColor band =
        hmiValueBandColor(c.theme, *c.element, c.boundNumber(QStringLiteral("value"), 0), QColor());
    return band.isValid() ? band : fill;
}

// The floor of 1 keeps a stroke visible when strokeWidth is 0 or negative: 0 gives 1, a missing
// prop gives 3.
double lineWidth(const HmiElement &e)
{
    return qMax(1.0, e.propNumber(QStringLiteral("strokeWidth"), 3));
}

// For flags that are on by default. A missing prop counts as on, and so does any text other than
// "0" or "false" in any letter case; the text is not trimmed first.
bool flagNotOff(const HmiElement &e, const char *prop)
{
    const QString v = e.propString(QLatin1String(prop), QStringLiteral("true"));
    return !(v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"));
}

// addPolygon() leaves the path open unless the last point equals the first, so the subpath is
// closed explicitly to join the two. An empty polygon gives an empty path.
QPainterPath closedPath(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// Starts at the origin because shape() answers in element-local coordinates, whereas paint() uses
// c.rect, which may lie elsewhere on the canvas.
QRectF elementBox(const HmiElement &e)
{
    return QRectF(0, 0, e.w, e.h);
}

class RectangleRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        // The theme's radius applies only when the element has no cornerRadius of its own; an
        // explicit 0 gives square corners.
        const double radius = c.element->propNumber(QStringLiteral("cornerRadius"), c.theme->radius);
        const QColor fill = bandedFill(c);
        setOutline(c, 0, false);
        c.painter->setBrush(fill);
        c.painter->drawRoundedRect(c.rect, radius, radius);
    }
};

class EllipseRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const QColor fill = bandedFill(c);
        // Unlike the rectangle, the ellipse keeps its outline even at strokeWidth 0, because the
        // last argument is true.
        setOutline(c, 1, true);
        c.painter->setBrush(fill);
        c.painter->drawEllipse(c.rect);
    }
};

// Shared base for strokes that cover little of their box. The hit shape follows the stroke, so
// that a click in the empty part of the box need not select the element.
class StrokeShapeRenderer : public HmiRenderer
{
public:
    QPainterPath shape(const HmiElement &e) const override { return hmiStrokeHitShape(e); }
};

class LineRenderer : public StrokeShapeRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPen pen(literalColor(c, "color", "#64748B"), lineWidth(e), hmiElementPenStyle(e), Qt::RoundCap,
                 Qt::BevelJoin);
        c.painter->setPen(pen);
        // Element-local: the line runs through the middle of the element box.
        const double w = e.w, h = e.h;
        // Only the origin comes from c.rect; the length comes from the element's own size. The
        // longer side picks the direction, and a square box counts as horizontal: a box of 100 by
        // 4 gives a line from (0, 2) to (100, 2) relative to the origin.
        const QPointF o = c.rect.topLeft();
        if (w < h)
            c.painter->drawLine(o + QPointF(w / 2, 0), o + QPointF(w / 2, h));
        else
            c.painter->drawLine(o + QPointF(0, h / 2), o + QPointF(w, h / 2));
    }
};

class ArrowRenderer : public StrokeShapeRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        hmiDrawArrowShape(c.painter, c.rect, e.propString(QStringLiteral("direction"), QStringLiteral("right")),
                          literalColor(c, "color", "#64748B"), lineWidth(e), hmiElementPenStyle(e));
    }
};

class PipeRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        // The active flag is the fallback for flow, so a pipe bound only to active also starts and
        // stops its flow with it. A bound flow overrides that.
        const bool flow = c.boundBool(QStringLiteral("flow"), active);
        const bool showFlow = flagNotOff(e, "showFlow");
        const bool showJoints = flagNotOff(e, "showJoints");
        const QColor body = hmiStateColor(c.theme, e, active, QStringLiteral("#94A3B8"), QStringLiteral("#64748B"));
        const QColor edge = body.darker(145);
        // The floor of 4 leaves room for the edge and the flow drawn on the pipe body.
        const double width = qMax(4.0, e.propNumber(QStringLiteral("strokeWidth"), 10));
        const QPolygonF polyline = hmiPipePolyline(e, c.rect);
        double offset = 0;
        if (flow) {
            const double speed = qMax(1.0, e.propNumber(QStringLiteral("flowSpeed"), 40));
            const QString dir =
                e.propString(QStringLiteral("flowDirection"), QStringLiteral("forward")).trimmed().toLower();
            // The travelled distance is wrapped to stay below 18, and it depends on the clock
            // alone, so no phase has to be stored per pipe. At speed 40 and a clock reading of
            // 1000 ms the distance is 40, which wraps to 4. The sign then gives the direction.
            const double phase = std::fmod(double(hmiNowMs()) * speed / 1000.0, 18.0);
            // Words other than these four, including misspelt ones, run forward. The direction was
            // trimmed and lower-cased above, so " Reverse" matches too.
            const bool backwards = dir == QLatin1String("reverse") || dir == QLatin1String("back")
                                   || dir == QLatin1String("left") || dir == QLatin1String("up");
            offset = backwards ? -phase : phase;
        }
        const QColor flowColor = literalColor(c, "flowColor", "#38BDF8");
        // The flow width follows the pipe unless the prop sets it: a pipe 10 wide gets 3.5, and
        // one 4 wide gets 2, since 1.4 is under the inner minimum. The outer 1.5 also limits an
        // explicit flowWidth.
        const double flowWidth = qMax(1.5, e.propNumber(QStringLiteral("flowWidth"), qMax(width * 0.35, 2.0)));
        hmiDrawPipeShape(c.painter, polyline, width, body, edge, showJoints, showFlow, flowColor, flowWidth, flow,
                         offset);
    }
    QPainterPath shape(const HmiElement &e) const override { return hmiStrokeHitShape(e); }
    // Answers for the class, not for one pipe. As changesWithTime() is not overridden, its default
    // makes a pipe without flow count as changing too.
    bool needsLiveTick() const override { return true; }
};

class TriangleRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const QColor fill = boundColor(c, "background", "#64748B");
        setOutline(c, 1, true);
        c.painter->setBrush(fill);
        c.painter->drawPolygon(hmiTrianglePolygon(c.rect, direction(*c.element)), Qt::OddEvenFill);
    }
    // Uses the same polygon helper and direction as paint(), only on the local box. Change both
    // together, or clicks will miss the visible triangle.
    QPainterPath shape(const HmiElement &e) const override
    {
        return closedPath(hmiTrianglePolygon(elementBox(e), direction(e)));
    }

private:
    // One place for the default direction, so that paint() and shape() can't fall back to
    // different ones.
    static QString direction(const HmiElement &e)
    {
        return e.propString(QStringLiteral("direction"), QStringLiteral("right"));
    }
};

class PolylineRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        const QPolygonF points = hmiShapePolygon(e, c.rect);
        // One point makes no line, so nothing is drawn until a second one exists.
        if (points.size() < 2)
            return;
        c.painter->setPen(QPen(literalColor(c, "color", "#64748B"), lineWidth(e), hmiElementPenStyle(e),
                               Qt::RoundCap, Qt::RoundJoin));
        c.painter->setBrush(Qt::NoBrush);
        c.painter->drawPolyline(points);
    }
    QPainterPath shape(const HmiElement &e) const override
    {
        const QPolygonF points = hmiShapePolygon(e, elementBox(e));
        // Without points the result is an empty path, which leaves the element with nothing to
        // hit.
        if (points.isEmpty())
            return QPainterPath();
        QPainterPath path;
        path.addPolygon(points);
        QPainterPathStroker stroker;
        // The hit band is wider than the drawn line so that thin lines can be picked with the
        // mouse. The default stroke of 3 gives 9; a stroke of 1 gives 8, because 7 is under the
        // minimum.
        stroker.setWidth(qMax(e.propNumber(QStringLiteral("strokeWidth"), 3) + 6, 8.0));
        return stroker.createStroke(path);
    }
};

class PolygonRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const QPolygonF points = hmiShapePolygon(*c.element, c.rect);
        // Fewer than three points enclose no area, so neither fill nor outline is drawn.
        if (points.size() < 3)
            return;
        const QColor fill = boundColor(c, "background", "#64748B");
        setOutline(c, 1, false);
        c.painter->setBrush(fill);
        // With the odd-even rule, a polygon that crosses itself has holes where it overlaps an
        // even number of times. QPainterPath uses the same rule by default, so the hit shape has
        // the same holes.
        c.painter->drawPolygon(points, Qt::OddEvenFill);
    }
    QPainterPath shape(const HmiElement &e) const override { return closedPath(hmiShapePolygon(e, elementBox(e))); }
};

class LabelRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        c.painter->setPen(literalColor(c, "color", "#334155"));
        c.painter->setFont(hmiElementFont(c.theme, e, c.theme->fontSize, c.scale));
        // The text has several sources: the bound value of text, then the text prop, then "Label".
        // The outcome goes to localeText() together with textKey, which is where translation comes
        // in.
        const QString text = c.localeText(
            e.propString(QStringLiteral("textKey")),
            c.boundValue(QStringLiteral("text"), e.propString(QStringLiteral("text"), QStringLiteral("Label"))));
        c.painter->drawText(c.rect, hmiTextAlignFromProp(e.propString(QStringLiteral("align"), QStringLiteral("left"))),
                            text);
    }
    bool canEditText() const override { return true; }
};

class EnumTextRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        c.painter->setPen(literalColor(c, "color", "#334155"));
        c.painter->setFont(themeFont(c));
        const QString options = e.propString(QStringLiteral("options"));
        QStringList keys;
        Hmi::parseEnumOptions(options, &keys, nullptr);
        // With neither a bound value nor a value prop the first option's key is shown.
        // keys.value(0) yields an empty string for an empty option list, where keys.at(0) would be
        // out of range.
        const QString value = c.boundValue(QStringLiteral("value"),
                                           e.propString(QStringLiteral("value"), keys.value(0)));
        // The wrap flag is removed so that an option text stays on one line, even if the align
        // helper asks for wrapping.
        const int align = hmiTextAlignFromProp(e.propString(QStringLiteral("align"), QStringLiteral("left")))
                          & ~Qt::TextWordWrap;
        c.painter->drawText(c.rect, align, Hmi::lookupEnumText(options, value));
    }
};

class ClockRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        c.painter->setPen(literalColor(c, "color", "#334155"));
        c.painter->setFont(themeFont(c));
        // The prefixes are put in front one after the other, so the order of the two tests decides
        // the layout: with both flags set the format is "ddd yyyy-MM-dd HH:mm:ss", the short day
        // name first.
        QString format = QStringLiteral("HH:mm:ss");
        if (hmiPropIsTrue(e, QStringLiteral("showDate")))
            format = QStringLiteral("yyyy-MM-dd ") + format;
        if (hmiPropIsTrue(e, QStringLiteral("showWeek")))
            format = QStringLiteral("ddd ") + format;
        c.painter->drawText(c.rect,
                            hmiTextAlignFromProp(e.propString(QStringLiteral("align"), QStringLiteral("center"))),
                            hmiNowLocal().toString(format));
    }
    bool needsLiveTick() const override { return true; }
};

class AnalogClockRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        QPainter *p = c.painter;
        const QColor color = literalColor(c, "color", "#E2E8F0");
        const QPointF centre = c.rect.center();
        // The 3 pixels keep the rim's pen inside the box; the shorter side sets the radius, so the
        // face stays round in an oblong box.
        const double r = std::min(c.rect.width(), c.rect.height()) * 0.5 - 3;
        p->setPen(QPen(QColor(0x47, 0x55, 0x69), 2));
        p->setBrush(kSlate);
        p->drawEllipse(centre, r, r);
        p->setPen(QPen(color, 2));
        for (int i = 0; i < 12; ++i) {
            // Clock positions run clockwise from the top, while cos and sin run anticlockwise from
            // the right, hence 90 minus the angle. Mark 0 gives 90 degrees, the top; mark 3 gives
            // 0 degrees, the right. The y part is subtracted because y grows downwards on the
            // painter.
            const double a = (90 - 30 * i) * M_PI / 180;
            p->drawLine(QPointF(centre.x() + std::cos(a) * (r - 8), centre.y() - std::sin(a) * (r - 8)),
                        QPointF(centre.x() + std::cos(a) * (r - 2), centre.y() - std::sin(a) * (r - 2)));
        }
        const QTime now = hmiNowLocal().time();
        // Takes degrees clockwise from twelve o'clock and converts them as the marks above do. It
        // changes the painter's pen, so code after it must set its own.
        const auto hand = [&](double degrees, double length, double width, const QColor &handColor) {
            const double a = (90 - degrees) * M_PI / 180;
            p->setPen(QPen(handColor, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            p->drawLine(centre, QPointF(centre.x() + std::cos(a) * length, centre.y() - std::sin(a) * length));
        };
        // The hour hand moves on with the minutes: 15:30 gives (3 + 0.5) * 30 = 105 degrees. The
        // minute hand ignores the seconds and so steps once a minute.
        hand((now.hour() % 12 + now.minute() / 60.0) * 30, r * 0.5, 3, color);
        hand(now.minute() * 6, r * 0.72, 2, color);
        hand(now.second() * 6, r * 0.82, 1, QColor(0xEF, 0x44, 0x44));
        // The hub is drawn last so that it covers the point where the hands meet.
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(centre, 3, 3);
    }
    bool needsLiveTick() const override { return true; }
};

class MovingTextRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        p->setPen(literalColor(c, "color", "#334155"));
        const QFont font = themeFont(c);
        p->setFont(font);
        const QString text = c.boundValue(QStringLiteral("text"),
                                          e.propString(QStringLiteral("text"), QStringLiteral("Scrolling text")));
        const double speed = qMax(1.0, e.propNumber(QStringLiteral("speed"), 40));
        const QString direction = e.propString(QStringLiteral("direction"), QStringLiteral("left")).toLower();
        // Measured with the very font the text is drawn in; otherwise the gap and the cycle length
        // below would not match the text.
        const QFontMetricsF metrics(font);
        const double seconds = double(hmiNowMs()) / 1000.0;
        const QRectF r = c.rect;
        p->save();
        // The text box starts and ends outside the element, so the clip keeps it from being
        // painted over its neighbours. The save() and restore() pair stops the clip from reaching
        // elements painted later.
        p->setClipRect(r);
        QRectF box;
        int align = 0;
        if (direction == QLatin1String("up") || direction == QLatin1String("down")) {
            const double g = metrics.lineSpacing() + 8;
            // One cycle is the element's height plus the text box's, so the text leaves fully
            // before it comes back. With a height of 40 and a box of 24 the cycle is 64: moving
            // up, the box starts below the bottom edge at 0 and ends with its lower edge at the
            // top at 64.
            const double h = std::fmod(seconds * speed, r.height() + g);
            box = QRectF(r.left(), direction == QLatin1String("up") ? r.bottom() - h : r.top() - g + h, r.width(), g);
            align = Qt::AlignCenter;
        } else {
            // The box is as wide as the text plus 16, so the text is not cut by its own box. An
            // element 200 wide with a box of 100 has a cycle of 300 pixels, which takes 7.5
            // seconds at the default speed of 40. Directions other than "right", "up" and "down"
            // move left.
            const double g = metrics.horizontalAdvance(text) + 16;
            const double h = std::fmod(seconds * speed, r.width() + g);
            box = QRectF(direction == QLatin1String("right") ? r.left() - g + h : r.right() - h, r.top(), g,
                         r.height());
            align = Qt::AlignLeft | Qt::AlignVCenter;
        }
        p->drawText(box, align, text);
        p->restore();
    }
    bool canEditText() const override { return true; }
    bool needsLiveTick() const override { return true; }
};

void drawEmptyImage(const HmiPaintCtx &c, bool gifBadge)
{
    QPainter *p = c.painter;
    const QRectF r = c.rect;
    p->setPen(QPen(QColor(0x47, 0x55, 0x69), 1.2, Qt::DashLine));
    p->setBrush(QColor(0xE2, 0xE8, 0xF0));
    p->drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    // The inner picture frame is inset by shares of the box, with more left free at the bottom,
    // where the GIF badge goes.
    const QRectF inner = r.adjusted(r.width() * 0.18, r.height() * 0.22, -r.width() * 0.18, -r.height() * 0.28);
    p->setPen(QPen(kSlate, 1.4));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(inner, 3, 3);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x94, 0xA3, 0xB8));
    p->drawPolygon(QPolygonF(QVector<QPointF>{
        {inner.left() + 2, inner.bottom() - 2},
        {inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.35},
        {inner.left() + inner.width() * 0.55, inner.bottom() - 2}}));
    p->setBrush(kSlate);
    const double sun = inner.width() * 0.08;
    p->drawEllipse(QPointF(inner.right() - inner.width() * 0.22, inner.top() + inner.height() * 0.28), sun, sun);
    if (gifBadge) {
        QFont font(c.theme->fontFamily);
        font.setWeight(QFont::Bold);
        // The badge text scales with the shorter side but never falls below 9 pixels: a side of
        // 100 gives 18, a side of 40 gives 7 and so 9.
        font.setPixelSize(qMax(int(std::min(r.width(), r.height()) * 0.18), 9));
        p->setFont(font);
        p->setPen(QColor(0x1D, 0x4E, 0xD8));
        p->drawText(r.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("GIF"));
    }
}

class ImageRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QString stateColor, stateImage, stateText;
        const bool matched = hmiResolveStateAppearance(c, &stateColor, &stateImage, &stateText);
        // A matching state replaces src only if it brings an image of its own; a state with just a
        // colour leaves the normal picture in place.
        const QString src = matched && !stateImage.isEmpty() ? stateImage : e.propString(QStringLiteral("src"));
        // The state colour is used as a plain fill only when there is no picture at all, neither
        // from the state nor from src. The state text is shown only in this branch.
        if (matched && src.isEmpty() && !stateColor.isEmpty()) {
            c.painter->setPen(Qt::NoPen);
            c.painter->setBrush(c.theme->color(stateColor, kSlate));
            c.painter->drawRoundedRect(c.rect, 6, 6);
            if (!stateText.isEmpty()) {
                c.painter->setPen(QColor(0xF8, 0xFA, 0xFC));
                c.painter->setFont(hmiElementFont(c.theme, e, 14, 1.0));
                c.painter->drawText(c.rect, Qt::AlignCenter, stateText);
            }
        } else if (!src.isEmpty()) {
            hmiDrawSvgOrPlaceholder(c.painter, c.rect, QString(), c.assetLookup, src,
                                    hmiPropIsTrue(e, QStringLiteral("keepAspect")));
        } else {
            drawEmptyImage(c, e.type == QLatin1String("Gif"));
        }
    }
};

// Smoothing has to remember earlier values, but renderers hold no data, so the state lives here,
// keyed by element id. Two elements with the same id would share one state.
QHash<QString, Hmi::SceneSmoothState> &sceneSmoothing()
{
    static QHash<QString, Hmi::SceneSmoothState> store;
    return store;
}

class SceneRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QString src = e.propString(QStringLiteral("src"));
        const bool keepAspect = hmiPropIsTrue(e, QStringLiteral("keepAspect"));
        if (src.isEmpty()) {
            p->setPen(QPen(kBorder, 1.2, Qt::DashLine));
            p->setBrush(QColor(0x1E, 0x29, 0x3B));
            p->drawRoundedRect(c.rect.adjusted(1, 1, -1, -1), 6, 6);
            p->setPen(kSlate);
            p->setFont(hmiElementFont(c.theme, e, 12, 1.0));
            p->drawText(c.rect, Qt::AlignCenter, QStringLiteral("Scene"));
            return;
        }
        QByteArray bytes = hmiLoadAssetBytes(c.assetLookup, src);
        // The pipeline runs on every repaint: a drawing over the safety bound
        // would stall the canvas, so it shows the placeholder instead.
        if (bytes.size() > kHmiSvgAssetCap) {
            hmiDrawAssetPlaceholder(p, c.rect);
            return;
        }
        // Drivers and animations act only in the running preview; the editor shows the drawing as
        // stored. This must come before the QSvgRenderer is built, since that parses the bytes it
        // is given.
        if (c.previewMode && !bytes.isEmpty())
            bytes = applyDrivers(c, bytes);
        QSvgRenderer svg(bytes);
        if (!bytes.isEmpty() && svg.isValid()) {
            QRectF target = c.rect;
            if (keepAspect) {
                // The drawing's default size is scaled to fit and then centred: a 200 by 100
                // drawing in a 100 by 100 box becomes 100 by 50 with 25 free above and below.
                // Without keepAspect it is stretched to the box.
                const QSizeF s = QSizeF(svg.defaultSize()).scaled(c.rect.size(), Qt::KeepAspectRatio);
                target = QRectF(c.rect.center().x() - s.width() / 2, c.rect.center().y() - s.height() / 2,
                                s.width(), s.height());
            }
            svg.render(p, target);
            return;
        }
        // Reached when no bytes were loaded or the SVG did not parse, including the case where it
        // was changed by the drivers.
        hmiDrawSvgOrPlaceholder(p, c.rect, QString(), c.assetLookup, src, keepAspect);
    }
    bool needsLiveTick() const override { return true; }
    void seedNewElement(HmiElement *e) const override
    {
        if (e)
            e->z = 0;
    }

private:
    static QByteArray applyDrivers(const HmiPaintCtx &c, const QByteArray &bytes)
    {
        const HmiElement &e = *c.element;
        const QVector<Hmi::SceneDriver> drivers = hmiParseSceneDrivers(e.props.value(QStringLiteral("drivers")));
        // Saves the rendering step for a plain drawing. Animations alone are reason enough to go
        // on, as sceneRender() is also given the time.
        if (drivers.isEmpty() && !Hmi::sceneHasAnimations(bytes))
            return bytes;
        // The index operator creates a fresh state the first time an element is painted, so no
        // set-up call is needed.
        Hmi::SceneSmoothState &state = sceneSmoothing()[e.id];
        const qint64 now = hmiNowMs();
        const QString prefix = e.propString(QStringLiteral("varPrefix"));
        QVector<Hmi::SceneDriverValue> values;
        for (const Hmi::SceneDriver &d : drivers) {
            const QString name = Hmi::sceneFullVarName(prefix, d.var);
            // Without preview values, or for a variable that isn't in them, raw is empty and the
            // driver is off.
            const QString raw = c.previewValues ? c.previewValues->value(name) : QString();
            Hmi::SceneDriverValue v;
            v.node = d.node;
            v.map = d.map;
            v.min = d.min;
            v.max = d.max;
            v.on = raw.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || raw == QLatin1String("1");
            double number = 0;
            // Text that is no number still drives numeric maps: "true" counts as 1, other words as
            // 0. A number such as "42" keeps its value, though v.on is false for it.
            if (!Hmi::parseCNumber(raw, &number))
                number = v.on ? 1 : 0;
            const double n = Hmi::sceneNormalize(number, d.min, d.max);
            // Spin and swap take the normalised value at once, without easing. The others are
            // smoothed under a key of node and map, so that two drivers on one node, say with
            // different maps, don't mix their histories.
            v.value = d.map == QLatin1String("spin") || d.map == QLatin1String("swap")
                          ? n
                          : Hmi::sceneSmooth(&state, d.node + QLatin1Char('/') + d.map, n, now, 250);
            values.append(v);
        }
        return Hmi::sceneRender(bytes, values, quint64(now));
    }
};

class HotspotRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        // A hotspot is an editing aid: in the preview it stays invisible, yet still offers click
        // actions.
        if (!ready(c) || c.previewMode)
            return;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        p->setPen(QPen(kSlate, 1.4, Qt::DashLine));
        p->setBrush(QColor(100, 116, 139, 40));
        p->drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
        const double a = std::min(r.width(), r.height()) * 0.22;
        const QPointF m = r.center();
        p->setPen(QPen(QColor(0x47, 0x55, 0x69), 1.6));
        p->drawLine(QPointF(m.x() - a, m.y()), QPointF(m.x() + a, m.y()));
        p->drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(m, a * 0.45, a * 0.45);
        // Below 48 pixels on either side the caption is left out, so that it does not cover the
        // cross.
        if (r.width() >= 48 && r.height() >= 48) {
            p->setPen(kSlate);
            p->setFont(hmiElementFont(c.theme, *c.element, 11, 1.0));
            p->drawText(r.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Hotspot"));
        }
    }
    bool hasClickActions() const override { return true; }
};

class ArcRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QColor color = literalColor(c, "color", "#64748B");
        const double width = lineWidth(e);
        const double start = e.propNumber(QStringLiteral("startAngle"), -90);
        double span = e.propNumber(QStringLiteral("spanAngle"), 270);
        // Decides between a fixed arc and a gauge. A min prop is enough for a gauge; otherwise the
        // -1 stands for "no value", so without min a negative value also leaves the arc at its
        // full span.
        const bool valueMode =
            e.props.contains(QLatin1String("min")) || c.boundNumber(QStringLiteral("value"), -1) >= 0;
        if (valueMode) {
            const double min = e.propNumber(QStringLiteral("min"), 0);
            const double max = e.propNumber(QStringLiteral("max"), 100);
            const double v = c.boundNumber(QStringLiteral("value"), min);
            // Only the span shrinks, the start stays put: value 25 in 0 to 100 turns 270 degrees
            // into 67.5. Values outside the range are clamped, and a range with max not above min
            // shows the full span, which also avoids dividing by zero.
            const double fraction = max > min ? qBound(0.0, (v - min) / (max - min), 1.0) : 1.0;
            span *= fraction;
        }
        // The inset keeps a thick stroke within the box. If it would leave less than 8 pixels
        // either way, a fixed inset of 2 is used instead, so that a small element still shows an
        // arc.
        QRectF arc = c.rect.adjusted(width, width, -width, -width);
        if (arc.width() < 8 || arc.height() < 8)
            arc = c.rect.adjusted(2, 2, -2, -2);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; the
        // minus sign makes the props run clockwise. The default start of -90 becomes 1440, the
        // top, and a span of 270 becomes -4320.
        const int a = int(start * -16), s = int(span * -16);
        if (hmiPropIsTrue(e, QStringLiteral("pie"))) {
            const QColor background = literalColor(c, "background", "#1F2937");
            // A fully transparent background skips the disc behind the pie.
            if (background.alpha() > 0) {
                p->setPen(Qt::NoPen);
                p->setBrush(background);
                p->drawEllipse(c.rect.adjusted(1, 1, -1, -1));
            }
            p->setPen(Qt::NoPen);
            p->setBrush(color);
            p->drawPie(arc, a, s);
        } else {
            p->setPen(QPen(color, width, hmiElementPenStyle(e), Qt::RoundCap));
            p->setBrush(Qt::NoBrush);
            p->drawArc(arc, a, s);
        }
    }
};

} // namespace

namespace Hmi {

// Splits a list such as "0=Off, 1=On, Auto" into the keys 0, 1, Auto and the labels Off, On, Auto.
// Either list may be null if the caller doesn't need it. Entries are appended, so a list that
// isn't empty keeps its old content.
void parseEnumOptions(const QString &options, QStringList *keys, QStringList *labels)
{
    for (const QString &piece : options.split(QLatin1Char(','))) {
        const QString entry = piece.trimmed();
        if (entry.isEmpty())
            continue;
        const int eq = entry.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so "a=b=c" has the label "b=c". An entry that starts
        // with one has no key, and its whole text serves as both key and label.
        const QString key = eq > 0 ? entry.left(eq).trimmed() : entry;
        const QString label = eq > 0 ? entry.mid(eq + 1).trimmed() : entry;
        if (keys)
            keys->append(key);
        if (labels)
            labels->append(label);
    }
}

QString lookupEnumText(const QString &options, const QString &value)
{
    QStringList keys, labels;
    parseEnumOptions(options, &keys, &labels);
    // Keys go before positions: with "1=Run,0=Stop" the value "0" gives Stop, although Run is at
    // position 0. The lists were filled in step, so the key's index also fits the labels.
    const int at = keys.indexOf(value);
    if (at >= 0)
        return labels.at(at);
    bool ok = false;
    const int n = value.toInt(&ok, 10);
    // Lists without keys can be addressed by position: "Off,On" with the value "1" gives On. If
    // this fails too, the value itself is returned, so an unknown state stays visible as raw text.
    if (ok && n >= 0 && n < labels.size())
        return labels.at(n);
    return value;
}

} // namespace Hmi

void hmiRegisterBasicRenderers()
{
    // The instances are static because the registry stores bare pointers and owns nothing; locals
    // would dangle once this function returns.
    static const RectangleRenderer rectangle;
    static const EllipseRenderer ellipse;
    static const LineRenderer line;
    static const PipeRenderer pipe;
    static const ArrowRenderer arrow;
    static const TriangleRenderer triangle;
    static const PolylineRenderer polyline;
    static const PolygonRenderer polygon;
    static const LabelRenderer label;
    static const EnumTextRenderer enumText;
    static const ClockRenderer clock;
    static const AnalogClockRenderer analogClock;
    static const MovingTextRenderer movingText;
    static const ImageRenderer image;
    static const SceneRenderer scene;
    static const ArcRenderer arc;
    static const HotspotRenderer hotspot;
    const std::pair<const char *, const HmiRenderer *> table[] = {
        {"rectangle", &rectangle}, {"ellipse", &ellipse},     {"line", &line},
        {"pipe", &pipe},           {"arrow", &arrow},         {"triangle", &triangle},
        {"polyline", &polyline},   {"polygon", &polygon},     {"label", &label},
        {"enumtext", &enumText},   {"clock", &clock},         {"analogclock", &analogClock},
        {"movingtext", &movingText}, {"image", &image},       {"scene", &scene},
        {"arc", &arc},             {"hotspot", &hotspot}};
    // The ids in the table are short names; the "builtin:" prefix added here is part of the id
    // that a look-up must use.
    for (const auto &entry : table)
        HmiRendererRegistry::add(QStringLiteral("builtin:") + QLatin1String(entry.first), entry.second);
}
