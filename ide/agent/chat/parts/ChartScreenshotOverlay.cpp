#include "ChartScreenshotOverlay.h"

#include <foundation/widgets/DroppedInput.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

qint64 areaOf(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

QRect allScreens()
{
    QRect united;
    for (const QScreen *screen : QGuiApplication::screens())
        united = united.united(screen->geometry());
    if (united.isEmpty() && QGuiApplication::primaryScreen())
        united = QGuiApplication::primaryScreen()->geometry();
    return united.isEmpty() ? QRect(0, 0, 800, 600) : united;
}

void captureEditor(const ScreenshotRequest &request)
{
    const ScreenshotTarget *best = nullptr;
    for (const ScreenshotTarget &target : request.targets) {
        if (target.rect.contains(request.releasePoint) && (!best || areaOf(target.rect) < areaOf(best->rect)))
            best = &target;
    }
    if (!best || !best->editor)
        return;
    const QImage image = best->editor->grab().toImage();
    if (!image.isNull())
        request.callback(image, best->framePath);
}

QImage grabRegion(const QRect &selection)
{
    if (selection.width() < 2 || selection.height() < 2)
        return QImage();
    QScreen *screen = QGuiApplication::screenAt(selection.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    const QRect clipped = selection.intersected(screen->geometry());
    if (clipped.width() < 2 || clipped.height() < 2)
        return QImage();
    const QPoint local = clipped.topLeft() - screen->geometry().topLeft();
    // A busy display server may not yet have taken the overlay down, nor had our windows beneath it repainted: a
    // round trip makes it take the overlay away and send its exposures, which are painted before the screen is read.
    QGuiApplication::sync();
    DroppedInput::processEvents();
    return screen->grabWindow(0, local.x(), local.y(), clipped.width(), clipped.height()).toImage();
}

} // namespace

QString framePathForRegion(const QVector<ScreenshotTarget> &targets, const QRect &selection)
{
    const qint64 selected = areaOf(selection);
    if (selected == 0)
        return QString();
    const ScreenshotTarget *best = nullptr;
    qint64 bestArea = 0;
    for (const ScreenshotTarget &target : targets) {
        const qint64 shared = areaOf(target.rect.intersected(selection));
        if (shared > bestArea) {
            best = &target;
            bestArea = shared;
        }
    }
    if (!best)
        return QString();
    const double share = double(bestArea) / double(selected);
    if (share >= 0.8 || (share >= 0.5 && best->rect.contains(selection.center())))
        return best->framePath;
    return QString();
}

void captureScreenshot(const ScreenshotRequest &request)
{
    if (!request.callback)
        return;
    if (request.click) {
        captureEditor(request);
        return;
    }
    const QImage image = grabRegion(request.selection);
    if (!image.isNull())
        request.callback(image, framePathForRegion(request.targets, request.selection));
}

QString screenshotUnavailableReason()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QCoreApplication::translate("ChartSessionPane",
                                           "There is no screen to capture: the IDE runs without a display.");
    if (platform.startsWith(QLatin1String("wayland")))
        return QCoreApplication::translate(
            "ChartSessionPane",
            "Screen capture is not available under Wayland. Attach a saved picture with the file button instead.");
    if (QGuiApplication::screens().isEmpty())
        return QCoreApplication::translate("ChartSessionPane", "There is no screen to capture.");
    return QString();
}

ChartScreenshotOverlay::ChartScreenshotOverlay(QVector<ScreenshotTarget> targets, ScreenshotCallback callback)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_targets(std::move(targets)),
      m_callback(std::move(callback))
{
    setObjectName(QStringLiteral("ChartScreenshotOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(allScreens());
}

bool ChartScreenshotOverlay::start(QWidget *messageParent, QVector<ScreenshotTarget> targets,
                                   ScreenshotCallback callback)
{
    const QString reason = screenshotUnavailableReason();
    if (!reason.isEmpty()) {
        ModernMessageBox::information(messageParent, QCoreApplication::translate("ChartSessionPane", "Capture screenshot"),
                                      reason);
        return false;
    }
    (new ChartScreenshotOverlay(std::move(targets), std::move(callback)))->show();
    return true;
}

void ChartScreenshotOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
    activateWindow();
    grabKeyboard();
}

void ChartScreenshotOverlay::leaveScreen()
{
    hide();
    releaseKeyboard();
}

void ChartScreenshotOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    leaveScreen();
    if (m_callback)
        m_callback(QImage(), QString());
    close();
}

void ChartScreenshotOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_anchor = event->globalPos();
    m_selection = QRect(m_anchor, QSize(1, 1));
    update();
}

void ChartScreenshotOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_selection = QRect(m_anchor, event->globalPos()).normalized();
    update();
}

void ChartScreenshotOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_selection = QRect(m_anchor, event->globalPos()).normalized();
    ScreenshotRequest request{m_targets, m_callback, m_selection,
                              m_selection.width() < 6 && m_selection.height() < 6, event->globalPos()};
    leaveScreen();
    DroppedInput::processEvents();
    QTimer::singleShot(40, qApp, [request] { captureScreenshot(request); });
    close();
}

void ChartScreenshotOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(0, 0, 0, 96));
    if (m_dragging && m_selection.isValid()) {
        const QRect shown(mapFromGlobal(m_selection.topLeft()), m_selection.size());
        painter.fillRect(shown, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(QColor(79, 140, 255, 255), 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.drawText(rect().adjusted(16, 20, -16, 0), Qt::AlignHCenter | Qt::AlignTop,
                     QCoreApplication::translate("ChartSessionPane",
                                                 "Drag to select a screen region. Click an IDE editor to capture the whole page. "
                                                 "Press Esc to cancel."));
}
