/*
 * Declares a widget that shows an image and keeps the user's marks and crop as data beside it, so
 * that image() returns the stored picture and renderEdited() is a separate call. Tool, colour and
 * stroke width are state of the view, while a finished mark carries its own copy of them.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <QWidget>

// Unscoped, so the names convert to the plain int that ImageMark::tool, setTool() and m_tool hold.
enum ImageEditTool { Crop = 0, Pen = 1, Rectangle = 2, Arrow = 3, Text = 4, Redact = 5 };

// One annotation, in pixels of the image.
struct ImageMark
{
    int tool = Pen;
    QColor colour = QColor(255, 59, 48);
    double width = 3.0;
    QVector<QPointF> points;
    QString text;
};

// Shows an image scaled to fit and lets the user mark and crop it.
class ChartImageEditView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartImageEditView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setEditable(bool editable);
    void setTool(int tool);
    int tool() const { return m_tool; }
    void setColour(const QColor &colour) { m_colour = colour; }
    QColor colour() const { return m_colour; }
    void setStrokeWidth(double width) { m_width = width; }
    double strokeWidth() const { return m_width; }

    // A copy: changing the returned vector leaves the view's own marks as they are.
    QVector<ImageMark> marks() const { return m_marks; }
    bool hasCrop() const { return m_cropActive; }
    QRect imageRect() const;
    double imageScale() const;
    QPointF toImagePoint(const QPoint &widgetPoint) const;

    void undoLastMark();
    void clearMarks();
    QImage renderEdited() const;

    // Static, so it reads nothing of the view: what it draws comes from the mark alone.
    static void drawMark(QPainter &painter, const ImageMark &mark);
    static int textPixelSize(double width);
    static double arrowHeadLength(double width);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint clamped(const QPoint &point) const;
    void resetMarkInProgress();
    void addTextMark(const QPoint &point);
    void updateCursor();

    QImage m_image;
    bool m_editable = true;
    int m_tool = Pen;
    // The same start values as in ImageMark; keep the two in step.
    QColor m_colour = QColor(255, 59, 48);
    double m_width = 3.0;
    QVector<ImageMark> m_marks;
    ImageMark m_current;
    bool m_dragging = false;
    QPoint m_pressPoint;
    bool m_cropActive = false;
    QRect m_cropRect;
};
