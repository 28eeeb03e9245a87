/*
 * Draws the diagram of the current display mode as items in a scene that the view owns. Callers
 * set the mode, pictures and signal entries first and then call redraw(), which empties the scene
 * and builds it again; a resize takes the same path. The wiring and limit diagrams are laid out
 * from the widget's size and skip signals in state 0, while the speed profiles use fixed scene
 * coordinates. Since y grows downward, a higher signal level has the smaller y.
 */
#include "HSPulseGraphicsView.h"

#include <QCoreApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QString trView(const char *text)
{
    return QCoreApplication::translate("HSPulseGraphicsView", text);
}

QFont captionFont()
{
    return QFont(QStringLiteral("Microsoft Yahei"), 8);
}

QPen bluePen()
{
    return QPen(Qt::blue, 1);
}

// Stretches to exactly the given size, so a caller that wants the proportions kept must work out
// the width itself.
QPixmap scaled(const QPixmap &source, int width, int height)
{
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

HSPulseGraphicsView::HSPulseGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // setScene() does not take ownership; having the view as parent is what deletes the scene.
    setScene(new QGraphicsScene(this));
}

// Resetting first leaves a null pixmap when the load fails, and Picture mode then draws nothing.
// The scene is not touched, so a new picture needs a redraw() to appear.
void HSPulseGraphicsView::loadPicture(const QString &path)
{
    picture = QPixmap();
    picture.load(path);
}

// The items hold positions worked out from the old size, so they are built again. The base class
// goes first to update its own viewport state.
void HSPulseGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    redraw();
}

void HSPulseGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(220, 220, 220));
}

void HSPulseGraphicsView::redraw()
{
    if (!scene())
        return;
    // clear() deletes the items, so no pointer to one may be kept from one redraw to the next.
    scene()->clear();
    const double w = width();
    const double h = height();
    switch (displayMode) {
    case OutputWiring:
        drawOutputWiring(w, h);
        break;
    case LimitSwitches:
        drawLimitSwitches(w, h);
        break;
    // Axes without a curve: with the constants they run from x = 60 to 60 + 100 + 2 * (30 + 100) =
    // 320.
    case NoProfile:
        drawProfileAxes(trView("No Speed Profile"), m_originX, m_originX + m_accel + 2 * (m_overhang + m_constant), m_baseY);
        break;
    case TrapezoidProfile:
        drawProfile(false);
        break;
    case SmoothProfile:
        drawProfile(true);
        break;
    case Picture:
        if (!picture.isNull())
            scene()->addPixmap(scaled(picture, int(w), int(h)))->setPos(0, 0);
        break;
    case CounterWiring:
        drawCounterWiring(w, h);
        break;
    default:
        break;
    }
}

// Adds a line and a filled head whose tip lies on p2. The head is built pointing right with its
// tip at the origin, so that it turns around the tip.
void HSPulseGraphicsView::drawArrow(const QPointF &p1, const QPointF &p2, const QPen &pen, const QBrush &brush)
{
    const QLineF line(p1, p2);
    scene()->addLine(line, pen);
    // Half the width of a head 10 long that opens 15 degrees to either side, about 2.7.
    const double spread = 10 * qTan(qDegreesToRadians(15.0));
    QPolygonF head;
    head << QPointF(0, 0) << QPointF(-10, spread) << QPointF(-10, -spread);
    QGraphicsPolygonItem *item = scene()->addPolygon(head, QPen(pen.color(), 1), brush);
    item->setPos(p2);
    // QLineF::angle() counts counter-clockwise but setRotation() clockwise, hence the sign: an
    // arrow straight up has angle 90 and turns the head by -90.
    item->setRotation(-line.angle());
}

// Writes the caption with one pulse to its right. Callers pass y as 3 below their arrow line,
// which puts the glyph's lower edge 7 above that line. With negative set, the idle level is high
// and the pulse goes down.
void HSPulseGraphicsView::drawPulseCaption(double x, double y, const QString &caption, bool negative)
{
    const double c = y - 17.5;
    QGraphicsTextItem *text = scene()->addText(caption, captionFont());
    text->setDefaultTextColor(Qt::black);
    const QRectF box = text->boundingRect();
    text->setPos(x, c - box.height() / 2);
    const double X = x + box.width() + 1;
    double top = c - 7.5;
    double bottom = c + 7.5;
    if (negative)
        std::swap(top, bottom);
    QPainterPath path(QPointF(X, bottom));
    path.lineTo(X + 8, bottom);
    path.lineTo(X + 8, top);
    path.lineTo(X + 16, top);
    path.lineTo(X + 16, bottom);
    path.lineTo(X + 24, bottom);
    scene()->addPath(path, bluePen());
}

void HSPulseGraphicsView::drawTriangle(double x, double c, bool up)
{
    QPolygonF triangle;
    if (up)
        triangle << QPointF(x, c - 2.5) << QPointF(x - 2, c + 2.5) << QPointF(x + 2, c + 2.5);
    else
        triangle << QPointF(x, c + 2.5) << QPointF(x - 2, c - 2.5) << QPointF(x + 2, c - 2.5);
    scene()->addPolygon(triangle, bluePen(), QBrush(Qt::blue));
}

// Like drawPulseCaption, but with a single edge. State 2 gives a rising edge and every other value
// a falling one, 0 included, so callers must test for 0 first.
void HSPulseGraphicsView::drawEdgeCaption(double x, double y, const QString &caption, int state, bool captionOnly)
{
    const double c = y - 17.5;
    QGraphicsTextItem *text = scene()->addText(caption, captionFont());
    text->setDefaultTextColor(Qt::black);
    const QRectF box = text->boundingRect();
    text->setPos(x, c - box.height() / 2);
    if (captionOnly)
        return;
    const double X = x + box.width() + 1;
    const double top = c - 7.5;
    const double bottom = c + 7.5;
    const double E = X + 8;
    const bool rising = state == 2;
    QPainterPath path(QPointF(X, rising ? bottom : top));
    path.lineTo(E, rising ? bottom : top);
    path.lineTo(E, rising ? top : bottom);
    path.lineTo(X + 16, rising ? top : bottom);
    scene()->addPath(path, bluePen());
    drawTriangle(E, c, rising);
}

// The state picks the side: a rising edge and its caption start at x + 15, a falling one has both
// end at x - 15. The glyph spans 33 to 8 above y, with the caption 2 above it.
void HSPulseGraphicsView::drawLimitCaption(double x, double y, const QString &caption, int state)
{
    const double lower = y - 8;
    const double upper = lower - 25;
    const double middle = (lower + upper) / 2;
    QGraphicsTextItem *text = scene()->addText(caption, captionFont());
    text->setDefaultTextColor(Qt::black);
    const QRectF box = text->boundingRect();
    const bool rising = state == 2;
    double g = 0;
    if (rising) {
        text->setPos(x + 15, upper - box.height() - 2);
        g = x + 15;
    } else {
        text->setPos(x - box.width() - 15, upper - box.height() - 2);
        g = x - 35;
    }
    const double E = g + 10;
    QPainterPath path(QPointF(g, rising ? lower : upper));
    path.lineTo(E, rising ? lower : upper);
    path.lineTo(E, rising ? upper : lower);
    path.lineTo(g + 20, rising ? upper : lower);
    scene()->addPath(path, bluePen());
    drawTriangle(E, middle, rising);
}

void HSPulseGraphicsView::drawProfileAxes(const QString &title, double xa, double xb, double y)
{
    const QPen pen(Qt::black, 1);
    const QBrush brush(Qt::black);
    drawArrow(QPointF(xa, y), QPointF(xb, y), pen, brush);
    drawArrow(QPointF(xa, y), QPointF(xa, y - m_height - 3), pen, brush);
    scene()->addText(trView("Time"), captionFont())->setPos(xb, y - 11);
    scene()->addText(trView("Speed"), captionFont())->setPos(xa - 24, y - m_height - 28);
    QGraphicsTextItem *caption = scene()->addText(title, captionFont());
    caption->setPos((xa + xb - caption->boundingRect().width()) / 2, y + 3);
}

// Puts the module on the left, the drive on the right and a line between them for each of slots 0
// to 3 in use. At a height of 272, top is 91 and the pulse line lies at y = 100.
void HSPulseGraphicsView::drawOutputWiring(double w, double h)
{
    const double top = h / 2 - 45;
    // Stands in when there is no module picture, so that the arrows still have a start, at x =
    // 130.
    double moduleWidth = 90;
    if (!modulePicture.isNull()) {
        const double ratio = double(modulePicture.width()) / modulePicture.height();
        scene()->addPixmap(scaled(modulePicture, int(ratio * 90), 90))->setPos(40, top);
        moduleWidth = ratio * 90;
    }
    const double right = w - 90;
    if (!drivePicture.isNull())
        scene()->addPixmap(scaled(drivePicture, 50, 150))->setPos(right, h / 2 - 55);
    const QPen pen(Qt::black, 2);
    const QBrush brush(Qt::black);
    const double left = moduleWidth + 40;
    if (signalEntries[0].state != 0) {
        drawArrow(QPointF(left, top + 9), QPointF(right, top + 9), pen, brush);
        drawPulseCaption(left + 10, top + 12, signalEntries[0].caption, false);
    }
    if (signalEntries[1].state != 0) {
        drawArrow(QPointF(left, top + 36), QPointF(right, top + 36), pen, brush);
        drawEdgeCaption(left + 10, top + 39, signalEntries[1].caption, signalEntries[1].state);
    }
    if (signalEntries[2].state != 0) {
        const double y = top + 62.99999999999999;
        drawArrow(QPointF(left, y), QPointF(right, y), pen, brush);
        drawEdgeCaption(left + 10, y + 3, signalEntries[2].caption, signalEntries[2].state);
    }
    if (signalEntries[3].state != 0) {
        // This signal runs the other way: from the drive to below the middle of the module, then
        // up into its lower edge at top + 90, where the arrowhead sits.
        const double fx = moduleWidth / 2 + 40;
        const double gy = top + 127.5;
        scene()->addLine(QLineF(right, gy, fx, gy), pen);
        drawEdgeCaption(fx + 80, gy + 3, signalEntries[3].caption, signalEntries[3].state);
        drawArrow(QPointF(fx, gy), QPointF(fx, top + 90), pen, brush);
    }
}

// Draws the travel as a bar over 80 percent of the width with a red mark for each limit switch in
// use. For a width of 455 the bar runs from 45.5 to 409.5.
void HSPulseGraphicsView::drawLimitSwitches(double w, double h)
{
    const double cy = h / 2;
    const double length = 0.8 * w;
    const double xl = w / 2 - length / 2;
    const double xr = w / 2 + length / 2;
    scene()->addLine(QLineF(xl, cy, xr, cy), QPen(Qt::black, 3));
    for (double x : {xl, xr}) {
        scene()->addLine(QLineF(x, cy - 35, x, cy + 35), QPen(Qt::black, 1));
        // The arrowheads point outward, with the tip on the end stop and the base 8 inward. The
        // exact comparison works because x is a copy of xl or xr.
        const double d = x == xl ? 8 : -8;
        QPolygonF triangle;
        triangle << QPointF(x, cy) << QPointF(x + d, cy - 3) << QPointF(x + d, cy + 3);
        scene()->addPolygon(triangle, QPen(Qt::black, 2), QBrush(Qt::black));
    }
    QFont bold(QStringLiteral("Microsoft Yahei"), 10, 75);
    QGraphicsTextItem *minus = scene()->addText(QStringLiteral("-"), bold);
    minus->setDefaultTextColor(Qt::black);
    minus->setPos(xl - 10 - minus->boundingRect().width(), cy - minus->boundingRect().height() / 2);
    QGraphicsTextItem *plus = scene()->addText(QStringLiteral("+"), bold);
    plus->setDefaultTextColor(Qt::black);
    plus->setPos(xr + 10, cy - plus->boundingRect().height() / 2);
    const auto mark = [this, cy](double xo, const SignalEntry &entry, double captionX) {
        scene()->addRect(QRectF(xo - 2.5, cy - 2.5, 5, 5), QPen(Qt::red), QBrush(Qt::red));
        scene()->addLine(QLineF(xo, cy, xo, cy - 60), QPen(Qt::red, 1, Qt::DotLine));
        drawLimitCaption(captionX, cy, entry.caption, entry.state);
    };
    if (signalEntries[4].state != 0) {
        // For a width of 455 this mark lies at 45.5 + 54.6 + 7.5 = 107.6, and the right one at
        // 352.4.
        const double xo = xl + 0.15 * length + 7.5;
        mark(xo, signalEntries[4], xo + 5);
    }
    if (signalEntries[5].state != 0) {
        const double xo = xl + 0.85 * length - 2.5;
        mark(xo, signalEntries[5], xo - 5);
    }
}

// Draws ramp up, constant run and ramp down between x = 60 and 360. The base line y0 stands for
// the start speed, not zero, so the axes lie m_drop below it.
void HSPulseGraphicsView::drawProfile(bool smooth)
{
    const double x0 = m_originX;
    const double y0 = m_baseY;
    const double xe = x0 + m_accel + m_constant + m_decel;
    const QPen pen(Qt::blue, 2);
    scene()->addText(trView("Start speed"), captionFont())->setPos(x0 + (smooth ? 26 : 18), y0 - 20);
    if (!smooth) {
        QPainterPath path(QPointF(x0 - m_overhang, y0));
        path.lineTo(x0, y0);
        path.lineTo(x0 + m_accel, y0 - m_height);
        path.lineTo(x0 + m_accel + m_constant, y0 - m_height);
        path.lineTo(xe, y0);
        path.lineTo(xe + m_overhang, y0);
        scene()->addPath(path, pen);
    } else {
        QPainterPath path(QPointF(x0 - m_overhang, y0));
        path.lineTo(x0, y0);
        // One point per unit of x along 3u^2 - 2u^3, which is level at both ends and so joins the
        // flat parts without a corner. Halfway, u = 0.5 gives 0.5, which is 37.5 above the base
        // line.
        for (int s = 0; s <= m_accel; ++s) {
            const double u = s / m_accel;
            path.lineTo(x0 + s, y0 - (3 * u * u - 2 * u * u * u) * m_height);
        }
        path.lineTo(x0 + m_accel + m_constant, y0 - m_height);
        // v falls from 1 to 0, so the same curve runs backwards and mirrors the first ramp.
        for (int s = 0; s <= m_decel; ++s) {
            const double v = 1 - s / m_decel;
            path.lineTo(x0 + m_accel + m_constant + s, y0 - (3 * v * v - 2 * v * v * v) * m_height);
        }
        path.lineTo(xe + m_overhang, y0);
        scene()->addPath(path, pen);
    }
    scene()->addText(trView("Max speed"), captionFont())->setPos(x0 + m_accel + 17, y0 - m_height - 20);
    const QPen dashes(Qt::blue, 0.5, Qt::DashDotLine);
    scene()->addLine(QLineF(x0 + m_accel, y0 + m_drop, x0 + m_accel, y0 - m_height - 20), dashes);
    scene()->addLine(QLineF(x0 + m_accel + m_constant, y0 + m_drop, x0 + m_accel + m_constant, y0 - m_height - 20), dashes);
    scene()->addLine(QLineF(x0 - m_overhang, y0, xe + m_overhang, y0), dashes);
    drawProfileAxes(trView("Parabolic Speed Profile"), x0 - m_overhang, xe + m_overhang, y0 + m_drop);
}

// Puts the encoder on the left and the module on the right, with two signal rows between them.
// Slots 8 and 10 share the upper row, 9 and 11 the lower, so a pair with both states non-zero is
// drawn on top of each other.
void HSPulseGraphicsView::drawCounterWiring(double w, double h)
{
    const double cy = h / 2;
    const double right = w - 150;
    const double y1 = cy - 18;
    const double y2 = cy + 24;
    const QPen pen(Qt::black, 2);
    const QBrush brush(Qt::black);
    if (signalEntries[8].state != 0) {
        drawArrow(QPointF(108, y1), QPointF(right, y1), pen, brush);
        drawPulseCaption(133, y1 + 3, signalEntries[8].caption, false);
    }
    if (signalEntries[9].state != 0) {
        drawArrow(QPointF(108, y2), QPointF(right, y2), pen, brush);
        drawPulseCaption(133, y2 + 3, signalEntries[9].caption, true);
    }
    if (signalEntries[10].state != 0) {
        drawArrow(QPointF(108, y1), QPointF(right, y1), pen, brush);
        drawPulseCaption(133, y1 + 3, signalEntries[10].caption, false);
    }
    if (signalEntries[11].state != 0) {
        drawArrow(QPointF(108, y2), QPointF(right, y2), pen, brush);
        drawEdgeCaption(133, y2 + 3, signalEntries[11].caption, signalEntries[11].state);
    }
    if (signalEntries[7].state != 0) {
        const double top = cy - 45;
        const double fx = right + 45;
        const double gy = top + 90;
        // Midway between the module's lower edge and the bottom of the view: for h = 150 the edge
        // is at 120 and the line at 135.
        const double hy = (gy + h) / 2;
        scene()->addLine(QLineF(140, hy, fx, hy), pen);
        drawArrow(QPointF(fx, hy), QPointF(fx, gy), pen, brush);
        drawEdgeCaption((fx + 140) / 2 - 20, hy + 3, signalEntries[7].caption, signalEntries[7].state);
    }
    // Items added later lie on top, so the encoder picture, which spans x = 60 to 120, overlaps
    // the arrow starts at 108.
    if (!modulePicture.isNull()) {
        const int width = int(double(modulePicture.width()) / modulePicture.height() * 90);
        scene()->addPixmap(scaled(modulePicture, width, 90))->setPos(right, cy - 45);
    }
    if (!encoderPicture.isNull())
        scene()->addPixmap(scaled(encoderPicture, 60, 60))->setPos(60, cy - 30);
}
