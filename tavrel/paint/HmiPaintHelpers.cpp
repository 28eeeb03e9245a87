/*
 * Turns element properties and points into Qt pens, fonts, polygons and paths, and paints pipes,
 * arrows, code matrices, pictures and trend charts. Points are held as fractions of a rectangle
 * and mapped to real coordinates just before use. A pipe goes from hmiPipePolyline to
 * hmiPipeCenterPath, and both drawing and hit testing use that path with the same radius rule, so
 * the two must change together. The pipe, arrow, matrix, placeholder and trend functions put the
 * painter's state back, whereas hmiApplyWidgetStroke leaves its pen set for the caller.
 */
#include "HmiPaintHelpers.h"

#include "HmiPaintCtx.h"

#include <tavrel/HmiTheme.h>

#include <hmi-schema/PropertyTexts.h>

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Maps fractions of the rectangle to its coordinates: x 0.5 in a rectangle with left 10 and width
// 100 gives 60. Nothing is clamped, so a fraction above 1 lands outside.
QPointF mapNorm(const QRectF &r, double x, double y)
{
    return QPointF(r.left() + r.width() * x, r.top() + r.height() * y);
}

QPolygonF mapPoints(const QRectF &r, const QVector<Hmi::NormPoint> &points)
{
    QPolygonF out;
    for (const Hmi::NormPoint &p : points)
        out << mapNorm(r, p.x, p.y);
    return out;
}

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

double length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// Gives the largest centred rectangle with the proportions of size: 200 x 100 fitted into 50 x 50
// becomes 50 x 25, placed 12.5 below the top.
QRectF fitKeepingAspect(const QRectF &r, const QSizeF &size)
{
    const QSizeF s = size.scaled(r.size(), Qt::KeepAspectRatio);
    return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
}

} // namespace

// Ignores case and surrounding spaces; empty or unknown text gives a solid line.
Qt::PenStyle hmiPenStyleFromProp(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("dash") || t == QLatin1String("dashed"))
        return Qt::DashLine;
    if (t == QLatin1String("dot") || t == QLatin1String("dotted"))
        return Qt::DotLine;
    if (t == QLatin1String("dashdot") || t == QLatin1String("dash-dot"))
        return Qt::DashDotLine;
    if (t == QLatin1String("dashdotdot") || t == QLatin1String("dash-dot-dot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

Qt::PenStyle hmiElementPenStyle(const HmiElement &element)
{
    return hmiPenStyleFromProp(element.propString(QStringLiteral("lineStyle"), QStringLiteral("solid")));
}

// The pen stays on the painter for whatever the caller draws next. Without a painter the call only
// reads the width, which is returned unclamped, so it can be 0 or negative.
double hmiApplyWidgetStroke(QPainter *painter, const HmiTheme *theme, const HmiElement &element, double defaultWidth,
                            const QString &defaultStroke)
{
    const double width = element.propNumber(QStringLiteral("strokeWidth"), defaultWidth);
    if (!painter)
        return width;
    if (width <= 0) {
        painter->setPen(Qt::NoPen);
        return width;
    }
    const QString text = element.propString(QStringLiteral("stroke"), defaultStroke);
    const QColor fallback(0x33, 0x41, 0x55);
    // With or without a theme the pen ends up with a valid colour: empty text, or text that QColor
    // cannot read, leads to the fallback.
    QColor c = theme ? theme->color(text, fallback) : (text.isEmpty() ? fallback : QColor(text));
    if (!c.isValid())
        c = fallback;
    painter->setPen(QPen(c, width, hmiElementPenStyle(element), Qt::SquareCap, Qt::BevelJoin));
    return width;
}

QFont hmiElementFont(const HmiTheme *theme, const HmiElement &element, int baseSize, double scale)
{
    // A default-constructed theme stands in when none is given, so the family look-up below needs
    // no null check. It has to live as long as the reference that may bind to it.
    const HmiTheme plain;
    const HmiTheme &t = theme ? *theme : plain;
    QString family = element.propString(QStringLiteral("fontFamily"));
    if (family.isEmpty())
        family = t.fontFamily;
    QFont font(family);
    const double f = element.propNumber(QStringLiteral("fontSize"), baseSize);
    // Rounds to the nearest whole pixel and keeps at least 8: size 14 at scale 0.75 is 10.5 and
    // gives 11, while at scale 0.5 it is 7 and gives 8.
    font.setPixelSize(qMax(8, int(f * scale + 0.5)));
    font.setWeight(hmiPropIsTrue(element, QStringLiteral("bold")) ? QFont::Bold : QFont::Normal);
    font.setItalic(hmiPropIsTrue(element, QStringLiteral("italic")));
    return font;
}

// Returns an int because alignment and text flags are mixed, the form in which QPainter::drawText
// takes them. Unknown text aligns left.
int hmiTextAlignFromProp(const QString &text)
{
    const QString t = text.toLower();
    int h = Qt::AlignLeft;
    if (t == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (t == QLatin1String("right"))
        h = Qt::AlignRight;
    return h | Qt::AlignVCenter | Qt::TextWordWrap;
}

// The tip touches the middle of the named side and the base fills the opposite side. Any other
// direction points right.
QPolygonF hmiTrianglePolygon(const QRectF &r, const QString &direction)
{
    const QString d = direction.toLower();
    const double cx = r.center().x(), cy = r.center().y();
    if (d == QLatin1String("up"))
        return poly({{cx, r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}});
    if (d == QLatin1String("down"))
        return poly({{r.left(), r.top()}, {r.right(), r.top()}, {cx, r.bottom()}});
    if (d == QLatin1String("left"))
        return poly({{r.left(), cy}, {r.right(), r.top()}, {r.right(), r.bottom()}});
    return poly({{r.left(), r.top()}, {r.right(), cy}, {r.left(), r.bottom()}});
}

// A Polygon is computed from its number of sides when it is marked regular or has no points. Other
// types without points become a horizontal line through the middle.
QPolygonF hmiShapePolygon(const HmiElement &element, const QRectF &rect)
{
    const QString text = element.propString(QStringLiteral("points")).trimmed();
    const bool polygon = element.type.compare(QLatin1String("Polygon"), Qt::CaseInsensitive) == 0;
    if (polygon && (hmiPropIsTrue(element, QStringLiteral("regular")) || text.isEmpty())) {
        const double sides = element.propNumber(QStringLiteral("sides"), 6);
        // Converting NaN or a number beyond the range of int is undefined, so a non-finite value
        // becomes 6 and the rest is clamped before the cast. The upper bound also limits how many
        // corners are asked for.
        const int n = std::isfinite(sides) ? int(qBound(-1e9, sides, 1e6)) : 6;
        return mapPoints(rect, Hmi::regularPolygonPoints(n, -90));
    }
    if (!text.isEmpty())
        return mapPoints(rect, Hmi::parseNormPoints(text));
    return poly({mapNorm(rect, 0, 0.5), mapNorm(rect, 1, 0.5)});
}

// Without points the pipe runs along the longer side, and a square counts as wide: 100 x 20 gives
// (0,10) to (100,10).
QPolygonF hmiPipePolyline(const HmiElement &element, const QRectF &rect)
{
    const QString text = element.propString(QStringLiteral("points")).trimmed();
    QVector<Hmi::NormPoint> points;
    if (!text.isEmpty())
        points = Hmi::parseNormPoints(text);
    else if (rect.width() >= rect.height())
        points = {{0, 0.5}, {1, 0.5}};
    else
        points = {{0.5, 0}, {0.5, 1}};
    // Text that yields fewer than two points is replaced, so the result has at least two, the
    // minimum from which hmiPipeCenterPath builds a line.
    if (points.size() < 2)
        points = {{0, 0.5}, {1, 0.5}};
    return mapPoints(rect, points);
}

// Joins the points with straight lines and rounds each inner corner with a quadratic curve that
// has the corner as its control point. Fewer than two points give an empty path; two points, or a
// radius of 0.5 or less, give plain lines.
QPainterPath hmiPipeCenterPath(const QPolygonF &p, double r0)
{
    QPainterPath path;
    if (p.size() < 2)
        return path;
    path.moveTo(p.first());
    if (p.size() == 2 || r0 <= 0.5) {
        for (int i = 1; i < p.size(); ++i)
            path.lineTo(p.at(i));
        return path;
    }
    for (int i = 1; i + 1 < p.size(); ++i) {
        const QPointF a = p.at(i - 1), b = p.at(i), c = p.at(i + 1);
        const double l1 = length(b - a), l2 = length(c - b);
        // Coinciding neighbours have no direction, and dividing by their distance would give
        // unusable unit vectors.
        if (l1 < 1e-6 || l2 < 1e-6) {
            path.lineTo(b);
            continue;
        }
        const QPointF u1 = (b - a) / l1, u2 = (c - b) / l2;
        // The cross product of two unit vectors is the sine of the turn, so a value near 0 means
        // the line goes straight on or doubles back, and there is no corner to round.
        if (std::abs(u1.x() * u2.y() - u1.y() * u2.x()) < 1e-4) {
            path.lineTo(b);
            continue;
        }
        // Each curve takes at most 42% of the shorter neighbouring segment, so the curves at both
        // ends of one segment cannot overlap. With r0 14.5 and segments of 20 and 100 the radius
        // is 8.4.
        const double r = std::min(r0, 0.42 * std::min(l1, l2));
        if (r < 0.5) {
            path.lineTo(b);
            continue;
        }
        // The line stops r before the corner and the curve ends r behind it, where the next lineTo
        // takes over.
        path.lineTo(b - u1 * r);
        path.quadTo(b, b + u2 * r);
    }
    path.lineTo(p.last());
    return path;
}

// Follows the centre line of the element and widens it to a band that can be hit. A pipe uses the
// same minimum width of 4 and the same corner radius as hmiDrawPipeShape, so the band follows the
// drawn bends.
QPainterPath hmiStrokeHitShape(const HmiElement &element)
{
    const double wd = element.w, ht = element.h;
    const bool pipe = element.type.compare(QLatin1String("Pipe"), Qt::CaseInsensitive) == 0;
    QPainterPath path;
    if (pipe) {
        const double w = qMax(element.propNumber(QStringLiteral("strokeWidth"), 10), 4.0);
        path = hmiPipeCenterPath(hmiPipePolyline(element, QRectF(0, 0, wd, ht)), 1.45 * w);
    }
    // A pipe whose points all coincide also ends up here: lineTo to the current position adds
    // nothing, and a path with only a start point counts as empty.
    if (!pipe || path.isEmpty()) {
        path = QPainterPath();
        if (!pipe && wd < ht) {
            path.moveTo(wd / 2, 0);
            path.lineTo(wd / 2, ht);
        } else {
            path.moveTo(0, ht / 2);
            path.lineTo(wd, ht / 2);
        }
    }
    const double sw = element.propNumber(QStringLiteral("strokeWidth"), pipe ? 10 : 3);
    QPainterPathStroker stroker;
    // Adds 3 units on either side of the stroke, but never goes below 8 in total: a width of 3
    // gives 9, a width of 1 gives 8 and a pipe of 10 gives 16.
    stroker.setWidth(qMax(sw + 6, 8.0));
    return stroker.createStroke(path);
}

// Paints from back to front: a wide edge stroke, the body over it so that only a rim stays
// visible, then the flow dashes and last the flanges at the bends.
void hmiDrawPipeShape(QPainter *painter, const QPolygonF &polyline, double width, const QColor &body,
                      const QColor &edge, bool showJoints, bool showFlow, const QColor &flow, double flowWidth,
                      bool shiftDash, double dashOffset)
{
    if (!painter || polyline.size() < 2)
        return;
    const double w = qMax(width, 4.0);
    const QPainterPath path = hmiPipeCenterPath(polyline, 1.45 * w);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // At width 10 the edge stroke is 11.8 wide, which leaves a rim of 0.9 on each side; for thin
    // pipes the 1.5 keeps the rim from vanishing.
    painter->setPen(QPen(edge, w + qMax(0.18 * w, 1.5), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->drawPath(path);
    painter->setPen(QPen(body, w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->drawPath(path);
    if (showFlow) {
        QPen pen(flow, qMax(flowWidth, 1.5), Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
        // Qt counts the dash offset in pen widths, so the same dashOffset moves a wider flow line
        // further.
        if (shiftDash)
            pen.setDashOffset(dashOffset);
        painter->setPen(pen);
        painter->drawPath(path);
    }
    if (showJoints && polyline.size() >= 3) {
        painter->setPen(QPen(edge, qMax(0.08 * w, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(body.darker(112));
        // Draws a rectangle centred on j, 0.34 w along the pipe and 1.42 w across it, so it stands
        // out 0.21 w beyond the body on each side.
        const auto joint = [&](const QPointF &j, const QPointF &u) {
            const QPointF n(-u.y(), u.x());
            const QPolygonF flange = poly({j - 0.17 * w * u - 0.71 * w * n, j + 0.17 * w * u - 0.71 * w * n,
                                           j + 0.17 * w * u + 0.71 * w * n, j - 0.17 * w * u + 0.71 * w * n});
            painter->drawPolygon(flange, Qt::OddEvenFill);
        };
        for (int i = 1; i + 1 < polyline.size(); ++i) {
            const QPointF a = polyline.at(i - 1), b = polyline.at(i), c = polyline.at(i + 1);
            const double l1 = length(b - a), l2 = length(c - b);
            // These are the straightness tests of hmiPipeCenterPath, so a point that gets no curve
            // there for lack of a turn gets no flanges either.
            if (l1 < 1e-6 || l2 < 1e-6)
                continue;
            const QPointF u1 = (b - a) / l1, u2 = (c - b) / l2;
            if (std::abs(u1.x() * u2.y() - u1.y() * u2.x()) < 1e-4)
                continue;
            const double m = std::min(l1, l2);
            // Places the flanges 1.05 w beyond the reach of the curve, but within 48% of the
            // shorter segment, so flanges from neighbouring bends stay on their own halves. For w
            // 10, a segment of 100 gives 25 and one of 30 gives 14.4; one of 8 gives 3.84, below
            // the limit of 4, and the bend stays bare.
            const double d = std::min(0.48 * m, 1.05 * w + std::min(0.42 * m, 1.45 * w));
            if (d >= 0.4 * w) {
                joint(b - u1 * d, u1);
                joint(b + u2 * d, u2);
            }
        }
    }
    painter->restore();
}

// The arrow runs through the middle of the rectangle from edge to edge. Unknown directions point
// right, and the two-headed form is horizontal.
void hmiDrawArrowShape(QPainter *painter, const QRectF &r, const QString &direction, const QColor &color,
                       double width, Qt::PenStyle style)
{
    if (!painter)
        return;
    const QString dir = direction.trimmed().toLower();
    const bool twoHeads = dir == QLatin1String("both") || dir == QLatin1String("double");
    const double cx = r.center().x(), cy = r.center().y();
    QPointF s(r.left(), cy), e(r.right(), cy);
    if (dir == QLatin1String("up")) {
        s = QPointF(cx, r.bottom());
        e = QPointF(cx, r.top());
    } else if (dir == QLatin1String("down")) {
        s = QPointF(cx, r.top());
        e = QPointF(cx, r.bottom());
    } else if (dir == QLatin1String("left")) {
        s = QPointF(r.right(), cy);
        e = QPointF(r.left(), cy);
    }
    const double l = length(e - s);
    // Also keeps the division below away from a zero length.
    if (l < 1)
        return;
    const QPointF u = (e - s) / l;
    // The head takes 28% of the length, up to 18: a length of 50 gives 14 and one of 100 gives 18.
    // Two heads therefore leave at least 44% for the shaft.
    const double h = std::min(0.28 * l, 18.0);
    painter->save();
    const QPen pen(color, width, style, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(color);
    // The head is filled without an outline, as the pen's width would push the tip beyond the end
    // point.
    const auto head = [&](const QPointF &tip, const QPointF &dirU) {
        const QPointF n(-dirU.y(), dirU.x());
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(poly({tip, tip - h * dirU + 0.45 * h * n, tip - h * dirU - 0.45 * h * n}));
        painter->setPen(pen);
    };
    if (twoHeads) {
        // The shaft ends at the base of each head, so a thick line does not show beside the narrow
        // tip.
        painter->drawLine(s + h * u, e - h * u);
        head(e, u);
        head(s, -u);
    } else {
        painter->drawLine(s, e - h * u);
        head(e, u);
    }
    painter->restore();
}


void hmiDrawCodeMatrix(QPainter *painter, const QRectF &rect, const Hmi::CodeMatrix &matrix,
                       const QColor &dark, const QColor &light, bool quietZone)
{
    if (!painter || matrix.width <= 0 || matrix.height <= 0)
        return;
    painter->fillRect(rect, light);
    const int q = quietZone ? 2 : 0;
    // The quiet zone counts on both sides: 21 modules become 25 cells, so a width of 100 gives
    // cells of 4 and the first module starts at 8. Width and height are divided separately, so
    // modules stretch with the rectangle.
    const double cellW = rect.width() / qMax(1, matrix.width + 2 * q);
    const double cellH = rect.height() / qMax(1, matrix.height + 2 * q);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(dark);
    for (int y = 0; y < matrix.height; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.at(x, y))
                continue;
            // The extra half unit closes seams between neighbouring modules.
            painter->drawRect(QRectF(rect.left() + (q + x) * cellW, rect.top() + (q + y) * cellH, cellW + 0.5,
                                     cellH + 0.5));
        }
    }
    painter->restore();
}

void hmiDrawAssetPlaceholder(QPainter *painter, const QRectF &rect)
{
    if (!painter)
        return;
    painter->save();
    painter->setPen(QPen(QColor(0x47, 0x55, 0x69), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QColor(0x64, 0x74, 0x8B));
    // The inset keeps the one-unit outline inside the rectangle.
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

// The fallback path is tried only when the first path yields no bytes. Bytes that are found but
// cannot be decoded lead straight to the placeholder.
void hmiDrawSvgOrPlaceholder(QPainter *painter, const QRectF &rect, const QString &fallbackPath,
                             const QHash<QString, QByteArray> *assets, const QString &path, bool keepAspect)
{
    if (!painter)
        return;
    QByteArray bytes = hmiLoadAssetBytes(assets, path);
    if (bytes.isEmpty() && !fallbackPath.isEmpty())
        bytes = hmiLoadAssetBytes(assets, fallbackPath);
    if (bytes.isEmpty()) {
        hmiDrawAssetPlaceholder(painter, rect);
        return;
    }
    // The content decides the format, not the ending of the path: SVG is tried first, then the
    // raster formats QImage can read.
    QSvgRenderer svg(bytes);
    if (svg.isValid()) {
        const QSize size = svg.defaultSize();
        // Without a usable default size there are no proportions to keep, so the drawing fills the
        // rectangle.
        const bool fit = keepAspect && size.width() >= 1 && size.height() >= 1;
        svg.render(painter, fit ? fitKeepingAspect(rect, size) : rect);
        return;
    }
    QImage image;
    if (image.loadFromData(bytes)) {
        const QRectF target = keepAspect ? fitKeepingAspect(rect, image.size()) : rect;
        painter->drawImage(target.toRect(), image);
        return;
    }
    hmiDrawAssetPlaceholder(painter, rect);
}

// Draws the panel and its frame, then either a sample curve or the history. The name of a pen is
// its key in the history and its value is its colour; a pen without history is skipped.
void hmiDrawTrendChart(QPainter *painter, const QRectF &rect, const QVector<Hmi::NameValue> &pens,
                       const QHash<QString, QVector<double>> *history, double low, double high, bool demo)
{
    if (!painter)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x64, 0x74, 0x8B));
    painter->drawRoundedRect(rect, 4, 4);
    const QRectF q = rect.adjusted(8, 8, -8, -8);
    painter->setPen(QPen(QColor(0x47, 0x55, 0x69), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(q);
    // An empty or reversed range counts as 1, which avoids dividing by zero. With low 0 and high
    // 200 a sample of 50 lies a quarter of the way up.
    const double span = low < high ? high - low : 1;
    // Measures from the bottom because y grows downwards, and clamps so that samples outside the
    // range run along the frame.
    const auto yOf = [&](double fraction) { return q.bottom() - q.height() * qBound(0.0, fraction, 1.0); };
    if (demo || !history) {
        QPolygonF curve;
        // The 41 points stay between 0.15 and 0.85 of the height, so the sample curve never meets
        // the clamp.
        for (int i = 0; i <= 40; ++i)
            curve << QPointF(q.left() + q.width() * i / 40, yOf(0.5 + 0.35 * std::sin(0.35 * i)));
        painter->setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1.5));
        painter->drawPolyline(curve);
        painter->restore();
        return;
    }
    for (const Hmi::NameValue &pen : pens) {
        const auto it = history->constFind(pen.name);
        if (it == history->constEnd())
            continue;
        const QVector<double> &samples = it.value();
        const int n = samples.size();
        QPolygonF line;
        for (int i = 0; i < n; ++i) {
            // Samples are spread evenly by index, the last one on the right edge; a single sample
            // would divide by zero and goes to the left edge.
            const double x = n == 1 ? q.left() : q.left() + q.width() * i / (n - 1);
            line << QPointF(x, yOf((samples.at(i) - low) / span));
        }
        QColor c(pen.value);
        if (!c.isValid())
            c = QColor(0x22, 0xC5, 0x5E);
        painter->setPen(QPen(c, 2, Qt::SolidLine));
        painter->drawPolyline(line);
    }
    painter->restore();
}
