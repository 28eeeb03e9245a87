/*
 * Draws a slider as a screw with a nut and turns mouse positions into values. trackRect is the
 * shared geometry: nutCenterX maps the value onto it for painting, and moveToX maps a mouse
 * position back. A left press starts a drag and jumps to the pointer, moves follow it, and a
 * release ends it.
 */
#include "AxisLeadScrewSlider.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QPen solidPen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawEndStop(QPainter &painter, const QRect &stop, bool left)
{
    QLinearGradient fill(stop.topLeft(), stop.bottomLeft());
    fill.setColorAt(0, QColor(200, 200, 203));
    fill.setColorAt(0.5, QColor(155, 155, 158));
    fill.setColorAt(1, QColor(105, 105, 108));
    painter.setBrush(fill);
    painter.setPen(solidPen(QColor(80, 80, 83), 1));
    painter.drawRoundedRect(stop, 2, 2);
    painter.setPen(solidPen(QColor(65, 65, 68), 1.2));
    // The dark line lies 2 pixels inside the edge that faces the screw. For the left stop at x 12,
    // width 6, that is x 16.
    const int x = left ? stop.x() + stop.width() - 2 : stop.x() + 2;
    painter.drawLine(QPointF(x, stop.y() + 3), QPointF(x, stop.y() + stop.height() - 3));
}

void drawThread(QPainter &painter, const QRect &track)
{
    // The clip trims crests that overhang the track. Without the restore it would also cut the
    // nut, which is painted afterwards and is 26 pixels high against the track's 10.
    painter.save();
    painter.setClipRect(track);
    const qreal top = track.y();
    const qreal bottom = track.y() + track.height();
    const qreal centre = top + track.height() / 2.0;
    // The slant allowance h is 9 for the 10 pixel track. The loops start h before the left end and
    // run h past the right one, so slanted crests also fill both ends.
    const int h = std::max(track.height() - 1, 3);
    const int right = track.x() + track.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(108, 110, 114));
    for (int x = track.x() - h; x < right + h; x += 5) {
        QPainterPath crest(QPointF(x, bottom));
        crest.quadTo(QPointF(x + 1.75, centre), QPointF(x + 2.75, top));
        crest.lineTo(QPointF(x + 5, top));
        // The foot of a crest depends on h: with 9 it ends at x + 1.85, while its top spans x +
        // 2.75 to x + 5. The next crest begins 5 pixels on.
        crest.quadTo(QPointF(x + 3.25, centre), QPointF(x + 5 - 0.35 * h, bottom));
        crest.closeSubpath();
        painter.drawPath(crest);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(solidPen(QColor(48, 50, 54), 1.2));
    for (int x = track.x() - h; x < right + h; x += 5)
        painter.drawLine(QPointF(x, bottom - 1), QPointF(int(x + 2.75), top + 1));
    painter.setPen(solidPen(QColor(228, 230, 234), 1));
    for (int x = track.x(); x < right + 5; x += 5)
        painter.drawLine(QPointF(int(x + 2.9), top + 1), QPointF(x + 5, bottom - 1));
    painter.restore();
}

// Flange and body together reach from cx - 11.5 to cx + 11.5, so the nut is centred on the value's
// position. One outline is traced clockwise around both parts, so the gradient runs over them
// without a seam.
void drawNut(QPainter &painter, qreal cx, qreal cy)
{
    const QRectF flange(cx - 11.5, cy - 13, 5, 26);
    const QRectF body(cx - 6.5, cy - 8, 18, 16);
    // The corner sizes are capped: with these rectangles b and d come to 1.2 and the fillet e to
    // 1. The minimums matter if the rectangles are made smaller.
    const qreal b = std::min(0.35 * std::min(flange.width(), flange.height()), 1.2);
    const qreal d = std::min(0.25 * std::min(body.width(), body.height()), 1.2);
    const qreal e = std::min((flange.height() - body.height()) / 2, 1.0);
    const qreal fl = flange.left(), fr = flange.right(), ft = flange.top(), fb = flange.bottom();
    const qreal br = body.right(), bt = body.top(), bb = body.bottom();
    QPainterPath outline(QPointF(fl + b, ft));
    outline.lineTo(fr, ft);
    outline.lineTo(fr, bt - e);
    outline.quadTo(QPointF(fr, bt), QPointF(fr + e, bt));
    outline.lineTo(br - d, bt);
    outline.lineTo(br, bt + d);
    outline.lineTo(br, bb - d);
    outline.lineTo(br - d, bb);
    outline.lineTo(fr + e, bb);
    outline.quadTo(QPointF(fr, bb), QPointF(fr, bb + e));
    outline.lineTo(fr, fb);
    outline.lineTo(fl + b, fb);
    outline.lineTo(fl, fb - b);
    outline.lineTo(fl, ft + b);
    outline.closeSubpath();
    QLinearGradient fill(QPointF(0, ft), QPointF(0, fb));
    fill.setColorAt(0, QColor(210, 214, 220));
    fill.setColorAt(0.35, QColor(168, 174, 182));
    fill.setColorAt(0.65, QColor(128, 134, 144));
    fill.setColorAt(1, QColor(96, 102, 112));
    painter.setBrush(fill);
    painter.setPen(solidPen(QColor(56, 62, 72), 1.1));
    painter.drawPath(outline);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(solidPen(QColor(72, 78, 88), 0.9));
    painter.drawLine(QPointF(fr, bt), QPointF(fr, bb));
    painter.setPen(solidPen(QColor(236, 238, 242, 160), 0.8));
    painter.drawLine(QPointF(fl + 1.2, ft + 0.8), QPointF(fr - 0.5, ft + 0.8));
    painter.drawLine(QPointF(body.left() + 1, bt + 0.8), QPointF(br - 1.2, bt + 0.8));
}

} // namespace

AxisLeadScrewSlider::AxisLeadScrewSlider(QWidget *parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(48);
}

QSize AxisLeadScrewSlider::sizeHint() const
{
    return QSize(240, 48);
}

QSize AxisLeadScrewSlider::minimumSizeHint() const
{
    return QSize(120, 48);
}

// The 18 pixels at each side hold the end stops, which paintEvent places at 12 to 18 and mirrored
// on the right. A width of 240 gives a track of 204. The width never falls below 1, which keeps
// the division in moveToX valid.
QRect AxisLeadScrewSlider::trackRect() const
{
    return QRect(18, height() / 2 - 5, std::max(width() - 36, 1), 10);
}

int AxisLeadScrewSlider::nutCenterX() const
{
    const QRect track = trackRect();
    // An empty range has no fraction to compute, so the nut rests at the left end instead of
    // dividing by zero.
    if (maximum() <= minimum())
        return track.x();
    const double fraction = double(value() - minimum()) / double(maximum() - minimum());
    // With a track of 18 to 222 and a value of 50 in 0 to 100, the nut is at 18 + 102 = 120.
    return track.x() + int(fraction * track.width());
}

void AxisLeadScrewSlider::moveToX(int x)
{
    const QRect track = trackRect();
    int v = minimum();
    if (track.width() > 0) {
        // Positions beyond the ends are clamped, so a drag past an end stop holds the limit value.
        // Adding 0.5 before truncating rounds to the nearest step: x 120 on that track gives 0.5,
        // and 50 in a range of 0 to 100.
        const double t = std::clamp(double(x - track.x()) / track.width(), 0.0, 1.0);
        v = minimum() + int(std::trunc(double(maximum() - minimum()) * t + 0.5));
    }
    v = std::clamp(v, minimum(), std::max(minimum(), maximum()));
    // Pixels that map to the current value emit nothing.
    if (v == value())
        return;
    // The value is set first, so a slot on sliderMoved already reads the new one.
    setValue(v);
    emit sliderMoved(v);
    update();
}

void AxisLeadScrewSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    moveToX(event->pos().x());
    event->accept();
}

void AxisLeadScrewSlider::mouseMoveEvent(QMouseEvent *event)
{
    // The held button is checked besides the flag, so a drag whose release never arrived does not
    // go on when the pointer returns.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        moveToX(event->pos().x());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void AxisLeadScrewSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void AxisLeadScrewSlider::resizeEvent(QResizeEvent *event)
{
    QAbstractSlider::resizeEvent(event);
    update();
}

void AxisLeadScrewSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int mid = height() / 2;
    // Painting runs from back to front: stops, track, thread, and the nut last so that it covers
    // the thread.
    drawEndStop(painter, QRect(12, mid - 13, 6, 26), true);
    drawEndStop(painter, QRect(width() - 18, mid - 13, 6, 26), false);
    const QRect track = trackRect();
    QLinearGradient fill(track.topLeft(), track.bottomLeft());
    fill.setColorAt(0, QColor(215, 215, 218));
    fill.setColorAt(0.45, QColor(185, 185, 188));
    fill.setColorAt(1, QColor(135, 135, 138));
    painter.setBrush(fill);
    painter.setPen(solidPen(QColor(95, 95, 98), 1));
    painter.drawRoundedRect(track, 2, 2);
    drawThread(painter, track);
    drawNut(painter, nutCenterX(), mid);
}
