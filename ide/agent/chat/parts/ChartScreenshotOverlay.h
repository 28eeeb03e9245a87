#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <functional>

// One editor the user may capture whole by a click.
struct ScreenshotTarget
{
    QRect rect; // global coordinates
    QString framePath;
    QPointer<QWidget> editor;
};

using ScreenshotCallback = std::function<void(const QImage &image, const QString &framePath)>;

// What the deferred capture needs once the overlay has gone.
struct ScreenshotRequest
{
    QVector<ScreenshotTarget> targets;
    ScreenshotCallback callback;
    QRect selection;
    bool click = false;
    QPoint releasePoint;
};

// The frame path a captured region shows: the editor holding at least 80 %
// of it, or at least half of it and its centre; empty otherwise.
QString framePathForRegion(const QVector<ScreenshotTarget> &targets, const QRect &selection);
// Runs on the GUI thread after the overlay has left the screen; calls back
// at most once, never with nothing to show.
void captureScreenshot(const ScreenshotRequest &request);
// Why the screens cannot be grabbed here (offscreen, Wayland, no screen); empty when they can.
QString screenshotUnavailableReason();

// A dimmed layer over all screens: drag a region, click an editor to capture
// it whole, or press Escape to cancel (a null image).
class ChartScreenshotOverlay : public QWidget
{
    Q_OBJECT
public:
    ChartScreenshotOverlay(QVector<ScreenshotTarget> targets, ScreenshotCallback callback);

    // Shows an overlay, or tells the user why no screen can be captured
    // (nothing is called back then); false in that case.
    static bool start(QWidget *messageParent, QVector<ScreenshotTarget> targets, ScreenshotCallback callback);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void leaveScreen();

    QVector<ScreenshotTarget> m_targets;
    ScreenshotCallback m_callback;
    bool m_dragging = false;
    QPoint m_anchor;
    QRect m_selection;
};
