#pragma once

#include <hmi-schema/scene/SceneSvg.h>

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace Hmi {

// A Scene element: the driven SVG is prepared here and rasterised on the
// shared raster thread; the finished image is painted as it is.
class HmiSceneItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap scene READ scene WRITE setScene NOTIFY sceneChanged)
public:
    explicit HmiSceneItem(QQuickItem *parent = nullptr);
    ~HmiSceneItem() override;

    QVariantMap scene() const { return m_scene; }
    void setScene(const QVariantMap &scene);
    void paint(QPainter *painter) override;

    bool requestRender();
    QByteArray renderSvg(qint64 nowMs);
    bool isTimed() const;
    // For tests and diagnostics.
    int renderCount() const { return m_renders; }
    bool animating() const { return m_timer.isActive(); }
    QImage image() const { return m_image; }
    QSize targetSize() const;

signals:
    void sceneChanged();

public slots:
    void present(const QImage &image);

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void onTick();
    void restartAnimation();

    QVariantMap m_scene;
    QImage m_image;
    QString m_cachedPath;
    QByteArray m_cachedBytes;
    QByteArray m_lastSvg;
    QSize m_lastSize;
    bool m_busy = false;
    bool m_again = false;
    int m_idleTicks = 0;
    int m_renders = 0;
    QTimer m_timer;
    SceneSmoothState m_smoothing;
};

} // namespace Hmi
