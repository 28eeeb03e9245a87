/*
 * Runs a DriverWorker on a separate thread and wraps it in calls for the thread that owns the
 * manager. Starting, writing and stopping block until the worker has done them, while active tags
 * are only posted to it. Worker signals return queued, so the members here are touched on the
 * manager's own thread. Each start begins with a full stop and a new worker, and a failed start
 * ends in a stop as well.
 */
#include "DriverManager.h"

#include <QMetaObject>

namespace Hmi {

DriverManager::DriverManager(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("HmiDriverWorker"));
    // Queued signals carry their arguments as registered meta types, and the sequence number of
    // tagPublished is one of them.
    qRegisterMetaType<quint64>("quint64");
}

DriverManager::~DriverManager()
{
    stop();
}

bool DriverManager::start(const QVector<ConnectionDef> &connections, const QVector<TagDef> &tags, int pollMs,
                          const QStringList &folders, QString *error)
{
    stop();
    auto *worker = new DriverWorker;
    worker->moveToThread(&m_thread);
    // The worker has no parent, because an object with a parent cannot be moved to another thread;
    // the end of the thread deletes it.
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &DriverWorker::tagPublished, this, &DriverManager::filterValue, Qt::QueuedConnection);
    connect(worker, &DriverWorker::qualityChanged, this, &DriverManager::qualityChanged, Qt::QueuedConnection);
    connect(worker, &DriverWorker::errorChanged, this, &DriverManager::errorChanged, Qt::QueuedConnection);
    connect(
        worker, &DriverWorker::scanStatsChanged, this, [this](const QJsonArray &a) { m_statusArray = a; },
        Qt::QueuedConnection);
    m_worker = worker;
    m_thread.start();

    bool ok = false;
    QString text;
    // The lambda captures locals and parameters by reference, which holds only because this call
    // blocks until it has run. Calling it from the worker thread itself would deadlock.
    const bool delivered = QMetaObject::invokeMethod(
        worker, [&] { ok = startDriverPlugin(worker, connections, tags, pollMs, folders, &text); },
        Qt::BlockingQueuedConnection);
    if (!delivered || !ok) {
        if (error)
            *error = text.isEmpty() ? QStringLiteral("driver worker initialization failed") : text;
        stop();
        return false;
    }
    return true;
}

void DriverManager::stop()
{
    if (!m_thread.isRunning()) {
        m_worker = nullptr;
        return;
    }
    if (m_worker) {
        DriverWorker *worker = m_worker;
        // Drivers are stopped on the thread that polls them, and before quit(), since the event
        // loop must still run to deliver this call.
        QMetaObject::invokeMethod(worker, [worker] { worker->stopAll(); }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    m_worker = nullptr;
    // A new worker counts from 0 again, so a number kept from the old run, say 40, would hold back
    // its values up to 40.
    m_lastWriteSeq.clear();
    m_statusArray = QJsonArray();
}

bool DriverManager::write(const QString &tagId, const QVariant &value)
{
    if (!isRunning())
        return false;
    DriverWorker *worker = m_worker;
    bool ok = false;
    quint64 seq = 0;
    if (!QMetaObject::invokeMethod(worker, [&] { ok = worker->writeTag(tagId, value, &seq); },
                                   Qt::BlockingQueuedConnection)
        || !ok)
        return false;
    m_lastWriteSeq.insert(tagId, seq);
    return true;
}

void DriverManager::setActiveTags(const QSet<QString> &tags)
{
    if (!isRunning())
        return;
    DriverWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, tags] { worker->setActiveTags(tags); }, Qt::QueuedConnection);
}

void DriverManager::filterValue(const QString &tagId, const QVariant &value, const QString &quality, quint64 seq)
{
    const auto it = m_lastWriteSeq.constFind(tagId);
    // After a write that returned 7, values numbered 7 or lower are dropped and 8 is the first to
    // pass. A tag without a write in this run passes unfiltered.
    if (it != m_lastWriteSeq.constEnd() && seq <= it.value())
        return;
    emit tagPublished(tagId, value, quality);
}

} // namespace Hmi
