/*
 * Paints the editor's tool icons in code on a 20 by 20 grid and keeps the finished icons for
 * reuse. A request first looks in a static table by icon number and pixel side; on a miss it
 * scales a painter to the grid, wraps it in the drawing helper, runs the switch that holds the
 * shapes, and stores the result. The helpers share one QPainter, so pen and brush left by one step
 * are still there for the next. Later steps paint over earlier ones, which makes the order of
 * calls within an icon part of its look.
 */
#include "HmiEditorIcons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

const QColor kOutline(QStringLiteral("#334155"));
const QColor kAccent(QStringLiteral("#2563EB"));

// Drawing helpers on the 20 x 20 grid of one icon.
class IconPainter
{
public:
    explicit IconPainter(QPainter *painter) : p(painter) {}

    // Filled rectangles go through fillRect, which uses neither the painter's pen nor its brush,
    // so they can stand between other steps without setting or resetting either.
    void block(qreal x, qreal y, qreal w, qreal h) { fill(x, y, w, h, kOutline); }
    void accent(qreal x, qreal y, qreal w, qreal h) { fill(x, y, w, h, kAccent); }
    void fill(qreal x, qreal y, qreal w, qreal h, const QColor &color)
    {
        p->fillRect(QRectF(x, y, w, h), color);
    }
    // The square cap reaches half the pen width past both end points; strokes that should end
    // softly pass Qt::RoundCap instead.
    void line(qreal x1, qreal y1, qreal x2, qreal y2, const QColor &color, qreal width,
              Qt::PenCapStyle cap = Qt::SquareCap)
    {
        p->setPen(QPen(color, width, Qt::SolidLine, cap, Qt::BevelJoin));
        p->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    // The tip lies at toY and the barbs run back towards fromY. From 14 to 6 the arrow points up
    // and head is 2, so the barbs end at y 8; from 6 to 14 head is -2 and they end at y 12.
    void arrow(qreal x, qreal fromY, qreal toY)
    {
        const qreal head = toY < fromY ? 2 : -2;
        line(x, fromY, x, toY, kAccent, 1.4);
        line(x, toY, x - 2, toY + head, kAccent, 1.4);
        line(x, toY, x + 2, toY + head, kAccent, 1.4);
    }
    void triangle(const QPolygonF &points, const QColor &color, qreal penWidth = 0)
    {
        // Qt draws a pen of width 0 as a one-pixel line, so no outline has to be asked for with
        // Qt::NoPen.
        p->setPen(penWidth > 0 ? QPen(color, penWidth) : QPen(Qt::NoPen));
        p->setBrush(color);
        p->drawPolygon(points);
        // The brush is cleared again because a shape drawn later with the same painter would
        // otherwise be filled.
        p->setBrush(Qt::NoBrush);
    }
    void dot(qreal x, qreal y, qreal radius, const QColor &color)
    {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(QPointF(x, y), radius, radius);
        p->setBrush(Qt::NoBrush);
    }
    void roundedBox(const QRectF &rect, qreal radius, const QColor &fillColor, qreal penWidth)
    {
        p->setPen(penWidth > 0 ? QPen(kOutline, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
                               : QPen(Qt::NoPen));
        // An invalid colour means an outline without a filling.
        p->setBrush(fillColor.isValid() ? QBrush(fillColor) : QBrush(Qt::NoBrush));
        p->drawRoundedRect(rect, radius, radius);
        p->setBrush(Qt::NoBrush);
    }
    // The circle has its centre at 10, 10 and radius 6. Qt counts angles in sixteenths of a
    // degree, anticlockwise from three o'clock, so a start of 40 and a span of -250 become 640 and
    // -4000, a clockwise sweep.
    void arc(qreal startDeg, qreal spanDeg)
    {
        p->setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p->drawArc(QRectF(4, 4, 12, 12), int(startDeg * 16), int(spanDeg * 16));
    }

    QPainter *p;
};

// The case numbers are the icon numbers callers pass, so renumbering a case changes the picture on
// their buttons. A number without a case draws nothing.
void paintShape(IconPainter &d, int index)
{
    switch (index) {
    case 0: d.accent(3, 3, 1.5, 14); d.block(6, 5, 10, 3); d.block(6, 12, 7, 3); break;
    // Guide and bars share the centre line x = 10: 9.25 + 0.75, 5 + 5 and 6.5 + 3.5.
    case 1: d.accent(9.25, 3, 1.5, 14); d.block(5, 5, 10, 3); d.block(6.5, 12, 7, 3); break;
    case 2: d.accent(15.5, 3, 1.5, 14); d.block(4, 5, 10, 3); d.block(7, 12, 7, 3); break;
    case 3: d.accent(3, 3, 14, 1.5); d.block(5, 6, 3, 10); d.block(12, 6, 3, 7); break;
    case 4: d.accent(3, 9.25, 14, 1.5); d.block(5, 5, 3, 10); d.block(12, 6.5, 3, 7); break;
    case 5: d.accent(3, 15.5, 14, 1.5); d.block(5, 4, 3, 10); d.block(12, 7, 3, 7); break;
    case 6: d.accent(3, 4, 2, 12); d.accent(15, 4, 2, 12); d.block(7, 7, 2.5, 6); d.block(11.5, 7, 2.5, 6); break;
    case 7: d.accent(4, 3, 12, 2); d.accent(4, 15, 12, 2); d.block(7, 7, 6, 2.5); d.block(7, 11.5, 6, 2.5); break;
    case 8: d.block(4, 5, 12, 4); d.accent(4, 11, 12, 4); break;
    case 9: d.block(5, 4, 4, 12); d.accent(11, 4, 4, 12); break;
    case 10: d.block(3, 4, 7, 6); d.accent(10, 10, 7, 6); break;
    // The accent box is drawn second and so covers the overlap, x 5 to 13 and y 7 to 12.
    case 11: d.block(5, 7, 10, 8); d.accent(3, 4, 10, 8); break;
    case 12: d.block(3, 4, 10, 8); d.accent(5, 7, 10, 8); break;
    case 13: d.block(4, 8, 9, 7); d.accent(6, 4, 9, 7); d.arrow(16, 14, 6); break;
    case 14: d.block(6, 4, 9, 7); d.accent(4, 8, 9, 7); d.arrow(16, 6, 14); break;
    case 15: {
        QPen dashed(kOutline, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        d.p->setPen(dashed);
        d.p->drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
        d.accent(5, 5, 5, 5);
        d.block(10, 10, 5, 5);
        break;
    }
    case 16: d.accent(3, 3, 6, 6); d.block(11, 11, 6, 6); d.line(6, 14, 14, 6, kOutline, 1.3); break;
    case 17:
        // The arrowhead sits on the start of the arc: 40 degrees on this circle is about 14.6,
        // 6.1, inside the triangle. The next case is the mirror image, each x becoming 20 - x.
        d.arc(40, -250);
        d.triangle(QPolygonF({QPointF(14, 3), QPointF(17.5, 7.5), QPointF(12, 7.5)}), kAccent);
        break;
    case 18:
        d.arc(140, 250);
        d.triangle(QPolygonF({QPointF(6, 3), QPointF(8, 7.5), QPointF(2.5, 7.5)}), kAccent);
        break;
    case 19: d.block(3, 5, 5, 10); d.accent(12, 5, 5, 10); d.line(10, 3, 10, 17, kOutline, 1.2); break;
    case 20: d.block(5, 3, 10, 5); d.accent(5, 12, 10, 5); d.line(3, 10, 17, 10, kOutline, 1.2); break;
    case 21: d.accent(3, 4, 6, 5); d.accent(11, 4, 6, 5); d.block(3, 11, 6, 5); d.block(11, 11, 6, 5); break;
    case 22:
        d.line(4.5, 15.5, 11, 9, kOutline, 1.6, Qt::RoundCap);
        d.triangle(QPolygonF({QPointF(14.5, 4.5), QPointF(16.5, 7.5), QPointF(12.5, 7.5)}), kAccent, 1.3);
        d.dot(14.5, 9.2, 1.8, kAccent);
        break;
    case 23: {
        d.p->setPen(Qt::NoPen);
        d.p->setBrush(kAccent);
        d.p->drawRoundedRect(QRectF(3.5, 2.5, 9, 5.5), 1.5, 1.5);
        d.line(8, 8, 8, 13.5, kOutline, 1.6, Qt::RoundCap);
        // The line before this set a pen, which would outline the base if it were not taken off
        // again.
        d.p->setPen(Qt::NoPen);
        d.p->setBrush(kOutline);
        d.p->drawRoundedRect(QRectF(5.5, 13.2, 5, 3.2), 1.2, 1.2);
        d.p->setBrush(Qt::NoBrush);
        break;
    }
    case 24:
        d.roundedBox(QRectF(2.5, 4, 10, 11), 1.4, QColor(QStringLiteral("#E2E8F0")), 1.3);
        // The disc goes over the box's corner and the white plus over the disc, so these steps
        // must keep their order.
        d.dot(14.2, 5.2, 4, kAccent);
        d.line(14.2, 3.2, 14.2, 7.2, QColor(QStringLiteral("#FFFFFF")), 1.6, Qt::RoundCap);
        d.line(12.2, 5.2, 16.2, 5.2, QColor(QStringLiteral("#FFFFFF")), 1.6, Qt::RoundCap);
        break;
    case 25: {
        const QColor red(QStringLiteral("#DC2626"));
        d.roundedBox(QRectF(2.5, 3.5, 12, 10), 1.4, QColor(QStringLiteral("#E2E8F0")), 1.3);
        d.line(2.5, 6.2, 14.5, 6.2, kOutline, 1.1);
        d.line(12.5, 12.5, 17, 17, red, 1.8, Qt::RoundCap);
        d.line(17, 12.5, 12.5, 17, red, 1.8, Qt::RoundCap);
        break;
    }
    case 26:
        d.p->setPen(QPen(kOutline, 1.15, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        d.p->drawRect(QRectF(3, 3, 14, 14));
        for (qreal at : {8.0, 13.0}) {
            d.line(3, at, 17, at, kAccent, 1.1);
            d.line(at, 3, at, 17, kAccent, 1.1);
        }
        break;
    case 27:
        d.line(10, 3, 10, 17, kAccent, 1.5, Qt::RoundCap);
        d.line(3, 10, 17, 10, kAccent, 1.5, Qt::RoundCap);
        d.dot(10, 10, 2, kAccent);
        break;
    default:
        break;
    }
}

} // namespace

QIcon hmiEditorPaintedIcon(int index)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The side is in device pixels: 28 at a ratio of 1, 42 at 1.5. As it is part of the key, a
    // changed ratio gets a newly painted icon.
    const int side = int(std::lround(28 * ratio));
    // Each screen editor's tool bar shows them all: each is painted once for a side.
    static QHash<QPair<int, int>, QIcon> painted;
    const QPair<int, int> key(index, side);
    const auto found = painted.constFind(key);
    if (found != painted.constEnd())
        return *found;
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the ratio set on the pixmap the painter works in logical units, and 20 grid units times
    // 1.4 fill the 28.
    painter.scale(1.4, 1.4);
    IconPainter drawing(&painter);
    paintShape(drawing, index);
    painter.end();
    return *painted.insert(key, QIcon(pixmap));
}
