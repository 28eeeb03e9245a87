#pragma once

#include <QGraphicsView>
#include <QPixmap>
#include <QString>

#include <array>

class QGraphicsScene;

// The small diagram beside the axis and counter fields: wiring, limit
// switches, speed profile or a plain picture. The pages set its content and
// ask for a redraw; a resize redraws the same content at the new size.
class HSPulseGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    enum DisplayMode {
        OutputWiring = 0,
        LimitSwitches = 1,
        NoProfile = 2,
        TrapezoidProfile = 3,
        SmoothProfile = 4,
        Picture = 5,
        CounterWiring = 6
    };
    struct SignalEntry
    {
        QString caption;
        int state = 0; // 0 not drawn; in edge glyphs 2 rising, other values falling
    };

    explicit HSPulseGraphicsView(QWidget *parent = nullptr);

    void setDisplayMode(int mode) { displayMode = mode; }
    void redraw();
    void loadPicture(const QString &path);

    int displayMode = OutputWiring;
    QPixmap modulePicture;
    QPixmap drivePicture;
    QPixmap picture;
    QPixmap encoderPicture;
    std::array<SignalEntry, 12> signalEntries;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void drawArrow(const QPointF &p1, const QPointF &p2, const QPen &pen, const QBrush &brush);
    void drawPulseCaption(double x, double y, const QString &caption, bool negative);
    void drawEdgeCaption(double x, double y, const QString &caption, int state, bool captionOnly = false);
    void drawLimitCaption(double x, double y, const QString &caption, int state);
    void drawProfileAxes(const QString &title, double xa, double xb, double y);
    void drawTriangle(double x, double c, bool up);
    void drawOutputWiring(double w, double h);
    void drawLimitSwitches(double w, double h);
    void drawProfile(bool smooth);
    void drawCounterWiring(double w, double h);

    const double m_originX = 60;
    const double m_baseY = 20;
    const double m_accel = 100;
    const double m_constant = 100;
    const double m_decel = 100;
    const double m_height = 75;
    const double m_overhang = 30;
    const double m_drop = 20;
};
