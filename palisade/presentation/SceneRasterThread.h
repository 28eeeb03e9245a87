/*
 * Declares the shared raster thread, whose mutex guards the job table, the stop flag and the user
 * count, while a wait condition wakes the worker.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QThread>
#include <QWaitCondition>

namespace Hmi {

class HmiSceneItem;

// The one thread that rasterises every scene item's SVG off the GUI thread.
class SceneRasterThread : public QThread
{
    Q_OBJECT
public:
    static SceneRasterThread *instance();

    void submit(HmiSceneItem *item, const QByteArray &svg, const QSize &size);
    void registerItem();
    void unregisterItem(HmiSceneItem *item);
    void stopRendering();
    int userCount() const;

protected:
    void run() override;

private:
    SceneRasterThread() = default;
    ~SceneRasterThread() override;

    struct Job
    {
        QPointer<HmiSceneItem> item;
        QByteArray svg;
        QSize size;
    };
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    // Holds at most one waiting job per item. The pointer serves only as a key; the item is
    // reached through the job's QPointer.
    QHash<HmiSceneItem *, Job> m_jobs;
    bool m_stop = false;
    int m_users = 0;
};

} // namespace Hmi
