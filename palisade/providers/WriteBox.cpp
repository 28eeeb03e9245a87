/*
 * Lets any thread run a write job on the engine's thread and wait for its outcome. Each call
 * shares a WriteBox with the queued job; the box's mutex decides whether the job starts or is
 * cancelled first, so a caller told "busy" can rely on the job not writing later. A WriteGate
 * keeps the boxes of waiting callers, so closing it cancels the jobs not yet begun and turns new
 * ones away.
 */
#include "WriteBox.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <memory>

namespace Hmi {

// Shared by the waiting caller, the posted job and the gate; freed by the last of them.
struct WriteBox
{
    QMutex mutex;
    QWaitCondition cond;
    bool finished = false;
    ExternalWriteStatus status = ExternalWriteStatus::Failed;
    QString message;
    // The caller stopped waiting, or the gate closed, before the job began: the job must not write.
    bool cancelled = false;
    // Set under the mutex just before the job runs; from then on neither the caller nor the gate
    // cancels it.
    bool started = false;
};

namespace {

constexpr int kWaitMs = 500;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The time limit covers only the wait for the job to begin. A job that begins after 400 ms and
// takes 300 ms returns its real status after about 700 ms; one not begun after 500 ms is cancelled
// and reported as busy.
ExternalWriteStatus awaitWrite(WriteBox *box, QString *error)
{
    QMutexLocker lock(&box->mutex);
    // One deadline for the whole loop, so an early wakeup does not start the 500 ms anew.
    const QDeadlineTimer deadline(kWaitMs, Qt::CoarseTimer);
    while (!box->finished && !box->started && !box->cancelled) {
        if (!box->cond.wait(&box->mutex, deadline))
            break;
    }
    // A job that already runs is waited for: its write is happening, and the
    // caller must hear how it ended rather than "busy".
    while (!box->finished && box->started)
        box->cond.wait(&box->mutex);
    if (box->finished) {
        setError(error, box->message);
        return box->status;
    }
    box->cancelled = true;
    setError(error, QStringLiteral("busy"));
    return ExternalWriteStatus::Busy;
}

} // namespace

// Does not wait for jobs that already run. Locks the gate before the box; code holding a box's
// mutex must not call into the gate, or the two could deadlock.
void WriteGate::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    for (const std::shared_ptr<WriteBox> &box : m_waiting) {
        QMutexLocker boxLock(&box->mutex);
        if (!box->started)
            box->cancelled = true;
        box->cond.wakeAll();
    }
}

void WriteGate::open()
{
    QMutexLocker lock(&m_mutex);
    m_closed = false;
}

// Shares the mutex with close(), so a box is either refused here or already listed when close()
// goes through the list.
bool WriteGate::enter(const std::shared_ptr<WriteBox> &box)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return false;
    m_waiting.push_back(box);
    return true;
}

void WriteGate::leave(const std::shared_ptr<WriteBox> &box)
{
    QMutexLocker lock(&m_mutex);
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), box), m_waiting.end());
}

// Sorts failures by their wording, so changing one of these texts where it is produced changes the
// status. "not a number" gives NotAValue; an unknown or empty text gives Failed.
ExternalWriteStatus writeStatusFromResult(bool ok, const QString &error)
{
    if (ok)
        return ExternalWriteStatus::Written;
    if (error == QLatin1String("access denied") || error == QLatin1String("tag is read-only")
        || error == QLatin1String("session tag"))
        return ExternalWriteStatus::Denied;
    if (error.startsWith(QLatin1String("not a ")))
        return ExternalWriteStatus::NotAValue;
    if (error.startsWith(QLatin1String("out of range")))
        return ExternalWriteStatus::OutOfRange;
    return ExternalWriteStatus::Failed;
}

ExternalWriteStatus runWriteOnEngineThread(QObject *engine, const WriteJob &job, QString *error, WriteGate *gate)
{
    if (!engine || !job) {
        setError(error, QStringLiteral("write failed"));
        return ExternalWriteStatus::Failed;
    }
    // On the engine's own thread the job runs at once, without the gate: a queued job could not
    // begin while this thread waits for it.
    if (QThread::currentThread() == engine->thread())
        return job(error);

    auto box = std::make_shared<WriteBox>();
    if (gate && !gate->enter(box)) {
        setError(error, QStringLiteral("busy"));
        return ExternalWriteStatus::Busy;
    }
    // Box and job are captured by value, because a caller that gave up may have returned before
    // the lambda runs.
    const bool posted = QMetaObject::invokeMethod(
        engine,
        [box, job]() {
            {
                QMutexLocker lock(&box->mutex);
                if (box->cancelled)
                    return;
                box->started = true;
            }
            QString text;
            // Runs with the mutex released, so close() can lock this box without waiting for the
            // write to end.
            const ExternalWriteStatus status = job(&text);
            QMutexLocker lock(&box->mutex);
            box->status = status;
            box->message = text;
            box->finished = true;
            box->cond.wakeAll();
        },
        Qt::QueuedConnection);
    if (!posted) {
        if (gate)
            gate->leave(box);
        setError(error, QStringLiteral("write failed"));
        return ExternalWriteStatus::Failed;
    }

    const ExternalWriteStatus status = awaitWrite(box.get(), error);
    if (gate)
        gate->leave(box);
    return status;
}

} // namespace Hmi
