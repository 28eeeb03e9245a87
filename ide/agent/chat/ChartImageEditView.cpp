/*
 * Shows an image fitted into the widget and lets the user draw marks and a crop frame over it. A
 * mouse press starts a mark or crop, moves extend it, and the release either keeps it or drops it
 * as too small. Marks are stored in image pixels, the crop in widget pixels, and imageRect() and
 * imageScale() link the two. The loaded image is never painted on: paintEvent() and renderEdited()
 * draw the marks over it with the same drawMark(), one on screen and the other on a copy.
 */
#include "ChartImageEditView.h"

#include <QInputDialog>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

ChartImageEditView::ChartImageEditView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    updateCursor();
}

void ChartImageEditView::setImage(const QImage &image)
{
    // QPainter cannot paint on indexed images, and renderEdited() paints on a copy in this format.
    // The old marks go because their coordinates belong to the previous image.
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    clearMarks();
}

void ChartImageEditView::setEditable(bool editable)
{
    m_editable = editable;
    updateCursor();
}

void ChartImageEditView::setTool(int tool)
{
    m_tool = tool;
    // Changing the tool in the middle of a drag discards the unfinished mark; finished marks stay.
    // Leaving Crop also drops the crop, so it has an effect only as long as Crop remains the tool.
    m_dragging = false;
    resetMarkInProgress();
    if (tool != Crop) {
        m_cropActive = false;
        m_cropRect = QRect();
    }
    updateCursor();
    update();
}

QRect ChartImageEditView::imageRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return QRect();
    // Fitted and centred: a 1000x500 image in a 400x400 widget is shown at 400x200, starting at
    // (0, 100).
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

double ChartImageEditView::imageScale() const
{
    const QRect rect = imageRect();
    if (rect.isEmpty() || m_image.width() <= 0)
        return 1.0;
    return double(rect.width()) / m_image.width();
}

QPointF ChartImageEditView::toImagePoint(const QPoint &widgetPoint) const
{
    const QRect rect = imageRect();
    const double scale = imageScale();
    if (rect.isEmpty() || scale <= 0)
        return QPointF(0, 0);
    // In that example the scale is 0.4, so the widget point (200, 200) becomes (200, 100) / 0.4 =
    // (500, 250) in the image.
    return QPointF(widgetPoint - rect.topLeft()) / scale;
}

void ChartImageEditView::undoLastMark()
{
    if (m_marks.isEmpty())
        return;
    m_marks.removeLast();
    update();
}

void ChartImageEditView::clearMarks()
{
    m_marks.clear();
    resetMarkInProgress();
    m_dragging = false;
    m_cropActive = false;
    m_cropRect = QRect();
    update();
}

int ChartImageEditView::textPixelSize(double width)
{
    // Five times the line width, rounded, but at least 12: width 4 gives 20, width 2 gives 12. The
    // size is in image pixels and so scales with the view.
    return qMax(12, int(std::floor(width * 5 + 0.5)));
}

double ChartImageEditView::arrowHeadLength(double width)
{
    return qMax(10.0, width * 4);
}

void ChartImageEditView::drawMark(QPainter &painter, const ImageMark &mark)
{
    // Pen, brush and font must not carry over to the next mark. The cases leave with break, not
    // return, so that restore() is always reached.
    painter.save();
    switch (mark.tool) {
    case Pen: {
        if (mark.points.size() < 2)
            break;
        painter.setPen(QPen(mark.colour, mark.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath path(mark.points.first());
        for (int i = 1; i < mark.points.size(); ++i)
            path.lineTo(mark.points[i]);
        painter.drawPath(path);
        break;
    }
    case Text: {
        if (mark.points.isEmpty() || mark.text.isEmpty())
            break;
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(textPixelSize(mark.width));
        painter.setFont(font);
        painter.setPen(mark.colour);
        painter.drawText(mark.points.first(), mark.text);
        break;
    }
    case Redact:
        if (mark.points.size() < 2)
            break;
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark.colour);
        // The drag may have run up or to the left, which gives a negative width or height until
        // normalized.
        painter.drawRect(QRectF(mark.points[0], mark.points[1]).normalized());
        break;
    case Rectangle:
        if (mark.points.size() < 2)
            break;
        painter.setPen(QPen(mark.colour, mark.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(mark.points[0], mark.points[1]).normalized());
        break;
    case Arrow: {
        if (mark.points.size() < 2)
            break;
        painter.setPen(QPen(mark.colour, mark.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(mark.colour);
        const QLineF line(mark.points[0], mark.points[1]);
        painter.drawLine(line);
        // An arrow this short has no useful direction, so the head is left out.
        if (line.length() < 1.0)
            break;
        const double head = arrowHeadLength(mark.width);
        // The line from tip to tail, turned by 22 degrees to either side and cut to the head's
        // length, gives the two barbs. For an arrow from (0, 0) to (100, 0) with width 4 the head
        // is 16 long and the barbs lie near (85, 6) and (85, -6).
        const QLineF back(mark.points[1], mark.points[0]);
        QLineF left = back, right = back;
        left.setAngle(back.angle() + 22);
        right.setAngle(back.angle() - 22);
        left.setLength(head);
        right.setLength(head);
        painter.drawPolygon(QPolygonF({mark.points[1], left.p2(), right.p2()}));
        break;
    }
    default:
        break;
    }
    painter.restore();
}

QImage ChartImageEditView::renderEdited() const
{
    if (m_image.isNull())
        return QImage();
    QImage marked = m_image.copy();
    {
        // The block ends the painter before the picture is read again. Marks are drawn before the
        // crop because their coordinates refer to the whole image.
        QPainter painter(&marked);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const ImageMark &mark : m_marks)
            drawMark(painter, mark);
    }
    if (!m_cropActive)
        return marked;
    const QRect shown = imageRect();
    const QRect crop = m_cropRect.intersected(shown);
    if (crop.width() < 4 || crop.height() < 4 || shown.isEmpty())
        return marked;
    // The fitted size is rounded to whole pixels, so the factors of the two axes can differ
    // slightly. With 1000x500 shown at (0, 100) as 400x200, both are 2.5, and a crop at (100, 150)
    // of 200x100 becomes (250, 125) of 500x250. Rounding may reach past the edge, hence the
    // intersection with the picture.
    const double fx = double(m_image.width()) / shown.width();
    const double fy = double(m_image.height()) / shown.height();
    auto rounded = [](double value) { return int(std::floor(value + 0.5)); };
    const QRect mapped = QRect(rounded(fx * (crop.left() - shown.left())), rounded(fy * (crop.top() - shown.top())),
                               rounded(fx * crop.width()), rounded(fy * crop.height()))
                             .intersected(marked.rect());
    if (mapped.width() < 2 || mapped.height() < 2)
        return marked;
    return marked.copy(mapped);
}

QPoint ChartImageEditView::clamped(const QPoint &point) const
{
    const QRect rect = imageRect();
    // QRect's right() and bottom() are the last pixels inside, so the result still lies on the
    // image.
    return QPoint(qBound(rect.left(), point.x(), rect.right()), qBound(rect.top(), point.y(), rect.bottom()));
}

void ChartImageEditView::resetMarkInProgress()
{
    m_current = ImageMark();
}

void ChartImageEditView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_editable || m_image.isNull() || !imageRect().contains(event->pos()))
        return;
    const QPoint point = clamped(event->pos());
    if (m_tool == Text) {
        // Text needs no drag: the dialog opens on the press, m_dragging stays false and the
        // release is ignored.
        addTextMark(point);
        return;
    }
    m_dragging = true;
    m_pressPoint = point;
    if (m_tool == Crop) {
        m_cropActive = true;
        m_cropRect = QRect(point, QSize(1, 1));
    } else {
        m_current.tool = m_tool;
        // Redaction has a fixed dark colour of its own and ignores the chosen colour and width.
        m_current.colour = m_tool == Redact ? QColor(20, 20, 20) : m_colour;
        m_current.width = m_tool == Redact ? 0 : m_width;
        m_current.points = {toImagePoint(point)};
        // The other tools use exactly two points; the second starts on the first and is
        // overwritten by each move.
        if (m_tool != Pen)
            m_current.points.append(toImagePoint(point));
    }
    update();
}

void ChartImageEditView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint point = clamped(event->pos());
    const QPointF inImage = toImagePoint(point);
    if (m_tool == Crop)
        m_cropRect = QRect(m_pressPoint, point).normalized();
    else if (m_tool == Pen) {
        // Steps of less than one image pixel are skipped, which keeps the path short when a small
        // image is shown enlarged.
        if (m_current.points.isEmpty() || QLineF(m_current.points.last(), inImage).length() >= 1.0)
            m_current.points.append(inImage);
    } else if (m_current.points.size() >= 2)
        m_current.points[1] = inImage;
    update();
}

void ChartImageEditView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    if (m_tool == Crop) {
        // A mere click with the crop tool removes the crop, including an earlier one, which the
        // press has already replaced.
        if (m_cropRect.width() < 4 || m_cropRect.height() < 4) {
            m_cropActive = false;
            m_cropRect = QRect();
        }
    } else if (m_tool == Pen) {
        if (m_current.points.size() >= 2)
            m_marks.append(m_current);
    } else if (m_current.points.size() >= 2 && QLineF(m_current.points[0], m_current.points[1]).length() >= 3.0) {
        // Shapes whose two points are less than 3 image pixels apart are dropped, so a plain click
        // leaves no invisible mark in the undo order.
        m_marks.append(m_current);
    }
    resetMarkInProgress();
    update();
}

void ChartImageEditView::addTextMark(const QPoint &point)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Add text"), tr("Annotation:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || text.trimmed().isEmpty())
        return;
    ImageMark mark;
    mark.tool = Text;
    mark.colour = m_colour;
    mark.width = m_width;
    // drawMark() uses this point as the left end of the text's baseline, so the text stands above
    // the place clicked.
    mark.points = {toImagePoint(point)};
    mark.text = text.trimmed();
    m_marks.append(mark);
    update();
}

void ChartImageEditView::updateCursor()
{
    if (!m_editable)
        setCursor(Qt::ArrowCursor);
    else if (m_tool == Text)
        setCursor(Qt::IBeamCursor);
    else
        setCursor(Qt::CrossCursor);
}

void ChartImageEditView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(32, 36, 42));
    if (m_image.isNull())
        return;
    const QRect shown = imageRect();
    painter.drawImage(shown, m_image);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the painter works in image pixels, the unit of the marks. The crop frame is in
    // widget pixels and is therefore drawn after restore().
    painter.translate(shown.topLeft());
    painter.scale(imageScale(), imageScale());
    for (const ImageMark &mark : m_marks)
        drawMark(painter, mark);
    if (m_dragging)
        drawMark(painter, m_current);
    painter.restore();
    if (!m_editable || m_tool != Crop || !m_cropActive)
        return;
    const QRect c = m_cropRect.intersected(shown);
    const QColor shade(0, 0, 0, 110);
    // The strips above and below take the full width, those at the sides only the crop's height,
    // so no area is shaded twice. For an image at (0, 100) of 400x200 and a crop at (100, 150) of
    // 200x100 they are 50 high and 100 wide.
    painter.fillRect(QRect(shown.left(), shown.top(), shown.width(), c.top() - shown.top()), shade);
    painter.fillRect(QRect(shown.left(), c.bottom() + 1, shown.width(), shown.bottom() - c.bottom()), shade);
    painter.fillRect(QRect(shown.left(), c.top(), c.left() - shown.left(), c.height()), shade);
    painter.fillRect(QRect(c.right() + 1, c.top(), shown.right() - c.right(), c.height()), shade);
    painter.setPen(QPen(QColor(79, 140, 255), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height, so both are reduced
    // to keep it inside the crop.
    painter.drawRect(c.adjusted(0, 0, -1, -1));
}
