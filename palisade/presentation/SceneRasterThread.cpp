/*
 * Runs one worker that turns queued SVG bytes into images for scene items. submit stores a job
 * under the mutex and wakes run, which takes all waiting jobs at once, renders them without the
 * lock and posts each image back to its item. The thread starts with the first job and stops when
 * the last registered item goes; a later submit starts it again.
 */
#include "SceneRasterThread.h"

#include "HmiSceneItem.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QSvgRenderer>

namespace Hmi {

SceneRasterThread *SceneRasterThread::instance()
{
    static SceneRasterThread thread;
    return &thread;
}

SceneRasterThread::~SceneRasterThread()
{
    stopRendering();
}

void SceneRasterThread::submit(HmiSceneItem *item, const QByteArray &svg, const QSize &size)
{
    QMutexLocker lock(&m_mutex);
    if (!isRunning()) {
        m_stop = false;
        start(QThread::InheritPriority);
    }
    // Keyed by item, so a newer job replaces one that the worker has not taken yet.
    m_jobs.insert(item, Job{item, svg, size});
    m_wake.wakeOne();
}

void SceneRasterThread::registerItem()
{
    QMutexLocker lock(&m_mutex);
    ++m_users;
}

void SceneRasterThread::unregisterItem(HmiSceneItem *item)
{
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.remove(item);
        if (--m_users > 0)
            return;
        m_users = 0;
    }
    // The lock must be released by now: stopRendering takes the same mutex, then waits for run,
    // which needs it to leave its loop.
    stopRendering();
}

int SceneRasterThread::userCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_users;
}

void SceneRasterThread::stopRendering()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    wait();
}

void SceneRasterThread::run()
{
    QSvgRenderer renderer;
    for (;;) {
        QList<Job> jobs;
        {
            QMutexLocker lock(&m_mutex);
            // Checked in a loop because a wait may also end without a job.
            while (m_jobs.isEmpty() && !m_stop)
                m_wake.wait(&m_mutex);
            if (m_stop)
                return;
            jobs = m_jobs.values();
            m_jobs.clear();
        }
        for (const Job &job : jobs) {
            QImage image;
            // An empty job yields a null image and unreadable SVG a transparent one. Both are
            // still delivered, because present has to clear the item's busy flag.
            if (!job.svg.isEmpty() && !job.size.isEmpty()) {
                image = QImage(job.size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                if (renderer.load(job.svg) && renderer.isValid()) {
                    QPainter painter(&image);
                    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                                           | QPainter::TextAntialiasing);
                    renderer.render(&painter);
                }
            }
            // Delivered on the GUI thread, where items are deleted, so the
            // weak reference is read where it cannot go stale meanwhile.
            QPointer<HmiSceneItem> item = job.item;
            QMetaObject::invokeMethod(this, [item, image]() {
                if (item)
                    item->present(image);
            }, Qt::QueuedConnection);
        }
    }
}

} // namespace Hmi
