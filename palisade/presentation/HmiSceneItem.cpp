/*
 * Turns a scene map into SVG bytes on the GUI thread, hands them to the shared raster thread and
 * paints the image that comes back. Changes of scene, size or visibility and a 16 ms timer all
 * lead to requestRender, which keeps at most one job running per item. When present receives the
 * result, it starts another render if one was asked for meanwhile. Scenes that are timed or have
 * drivers keep the timer going until their output stays the same for a while.
 */
#include "HmiSceneItem.h"

#include "SceneRasterThread.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QUrl>

#include <cmath>

namespace Hmi {

namespace {

bool truthy(const QVariant &v)
{
    return v.toBool() || v.toString() == QLatin1String("true");
}

} // namespace

HmiSceneItem::HmiSceneItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &HmiSceneItem::onTick);
    SceneRasterThread::instance()->registerItem();
}

HmiSceneItem::~HmiSceneItem()
{
    SceneRasterThread::instance()->unregisterItem(this);
}

bool HmiSceneItem::isTimed() const
{
    const QVariantList drivers = m_scene.value(QStringLiteral("drivers")).toList();
    if (!drivers.isEmpty())
        return true;
    return truthy(m_scene.value(QStringLiteral("sceneTimed")));
}

void HmiSceneItem::restartAnimation()
{
    m_idleTicks = 0;
    if (isTimed() && isVisible() && !m_timer.isActive())
        m_timer.start();
}

void HmiSceneItem::setScene(const QVariantMap &scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    if (!isTimed())
        m_timer.stop();
    restartAnimation();
    requestRender();
    emit sceneChanged();
}

void HmiSceneItem::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // A move without a change of size needs no new image, so it does not wake the timer.
    if (newGeometry.size() == oldGeometry.size())
        return;
    restartAnimation();
    requestRender();
}

void HmiSceneItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemVisibleHasChanged)
        return;
    restartAnimation();
    requestRender();
}

void HmiSceneItem::onTick()
{
    if (isVisible() && requestRender())
        return;
    // Ticks with nothing new to submit are counted; after 30 of them, about half a second, the
    // timer stops until restartAnimation. A submitted job sets the count back to zero.
    if (!isVisible() || ++m_idleTicks >= 30)
        m_timer.stop();
}

QSize HmiSceneItem::targetSize() const
{
    // Rounded up and kept within 1 to 2048: a width of 300.2 gives 301, and 5000 gives 2048.
    return QSize(qBound(1, int(std::ceil(width())), 2048), qBound(1, int(std::ceil(height())), 2048));
}

bool HmiSceneItem::requestRender()
{
    if (width() < 1 || height() < 1 || !isVisible())
        return false;
    // Requests during a running job shrink to one flag, so the follow-up renders the state of that
    // later moment, not each step between.
    if (m_busy) {
        m_again = true;
        return true;
    }
    const QByteArray svg = renderSvg(QDateTime::currentMSecsSinceEpoch());
    if (svg.isEmpty())
        return false;
    const QSize size = targetSize();
    // Identical bytes at the same size would give the same image. The null check still lets the
    // job through while there is no image to show.
    if (svg == m_lastSvg && size == m_lastSize && !m_image.isNull())
        return false;
    m_idleTicks = 0;
    m_lastSvg = svg;
    m_lastSize = size;
    m_busy = true;
    ++m_renders;
    SceneRasterThread::instance()->submit(this, svg, size);
    return true;
}

QByteArray HmiSceneItem::renderSvg(qint64 nowMs)
{
    QByteArray svg = m_scene.value(QStringLiteral("svgText")).toString().toUtf8();
    if (svg.isEmpty()) {
        QString path = m_scene.value(QStringLiteral("src")).toString();
        if (path.startsWith(QLatin1String("file:")))
            path = QUrl(path).toLocalFile();
        // The file is read when the path changes; later frames reuse the cached bytes.
        if (path != m_cachedPath) {
            m_cachedPath = path;
            m_cachedBytes.clear();
            QFile file(path);
            if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
                m_cachedBytes = file.readAll();
        }
        svg = m_cachedBytes;
        if (svg.isEmpty())
            return QByteArray();
    }
    const QVector<SceneDriverValue> values =
        hmiSceneDriverValues(m_scene.value(QStringLiteral("drivers")).toList(), &m_smoothing, nowMs);
    return sceneRender(svg, values, quint64(nowMs));
}

void HmiSceneItem::present(const QImage &image)
{
    // Cleared for a null image too, or requestRender would never submit again.
    m_busy = false;
    if (!image.isNull()) {
        m_image = image;
        update();
    }
    if (m_again) {
        m_again = false;
        requestRender();
    }
}

void HmiSceneItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // Drawn as it is only at the item's own pixel size; a capped image is scaled up.
    if (m_image.size() == QSize(int(std::ceil(width())), int(std::ceil(height())))) {
        painter->drawImage(QPointF(0, 0), m_image);
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

} // namespace Hmi
