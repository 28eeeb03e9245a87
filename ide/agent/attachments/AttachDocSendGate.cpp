/*
 * Holds back a message until its documents are indexed, without blocking the application's thread.
 * start() arms the clock and queues one worker on the pre-warm pool; the worker indexes file by
 * file and posts its reports back as queued calls. The wait ends when the worker finishes, on
 * cancel(), or, once the time-out has been announced, on the user's choice. Each wait has its own
 * cancel flag, which also identifies it, so reports from an earlier worker are dropped.
 */
#include "AttachDocSendGate.h"

#include "AttachDocPrewarm.h"
#include <agent/attachments/refs/AttachmentRefs.h>

#include <agent/knowledge/AttachDocIndexUtil.h>

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace AttachDocSendGate {

namespace {

constexpr int kTickMs = 500;

class IndexGateRunnable : public QRunnable
{
public:
    IndexGateRunnable(WaitController *controller, std::shared_ptr<WaitController::CancelFlag> cancel,
                      const QStringList &files)
        : m_controller(controller), m_cancel(std::move(cancel)), m_files(files)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        bool indexingOk = true;
        for (int i = 0; i < m_files.size();) {
            // Looked at between files only; a file already being indexed is carried through.
            if (m_controller.isNull() || m_cancel->isSet())
                break;
            // The index is raised before it is reported, so the first file shows as 1, while 0
            // means that none has begun.
            const QFileInfo file(m_files.at(i++));
            const QString name = file.fileName();
            post([i, name](WaitController *controller) { controller->reportFileProgress(i, name); });
            // One failure does not stop the loop; the remaining files are still indexed.
            if (AttachDocIndexUtil::ensureIndexed(file, true) == AttachIndexStatus::Failed)
                indexingOk = false;
        }
        post([indexingOk](WaitController *controller) { controller->onWorkerFinished(indexingOk); });
    }

private:
    // Queued to the application's thread, where the controller lives and is looked at.
    template <typename Call>
    void post(Call call)
    {
        QPointer<WaitController> controller = m_controller;
        if (controller.isNull())
            return;
        std::shared_ptr<WaitController::CancelFlag> wait = m_cancel;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [controller, wait, call]() {
                // Runs on the application's thread. The captured flag stays alive with the call,
                // so a later wait's flag cannot get the same address and be mistaken for it.
                if (controller && controller->isCurrentWait(wait.get()))
                    call(controller.data());
            },
            Qt::QueuedConnection);
    }

    QPointer<WaitController> m_controller;
    std::shared_ptr<WaitController::CancelFlag> m_cancel;
    QStringList m_files;
};

} // namespace

QStringList pendingIndexFiles(const QStringList &references)
{
    QStringList files;
    if (!AttachDocIndexUtil::embeddingReady())
        return files;
    QSet<QString> seen;
    for (const QString &reference : references) {
        if (!reference.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        const QString path = localPathOfFileRef(reference);
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        if (!AttachDocIndexUtil::needsVectors(file))
            continue;
        const QString absolute = file.absoluteFilePath();
        if (!seen.contains(absolute)) {
            seen.insert(absolute);
            files.append(absolute);
        }
    }
    return files;
}

WaitController::WaitController(QObject *parent) : QObject(parent)
{
    m_tick.setInterval(kTickMs);
    // A coarse timer may tick early, and the status line would count a second short.
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &WaitController::onTick);
}

int WaitController::elapsedSec() const
{
    return m_elapsed.isValid() ? int(m_elapsed.elapsed() / 1000) : 0;
}

int WaitController::timeoutSec() const
{
    // Whole seconds, rounded down but at least 1: 60000 gives 60, and 400 gives 1.
    return std::max(1, m_timeoutMs / 1000);
}

void WaitController::start(const QStringList &files, int timeoutMs)
{
    // Without files, completed() is emitted from inside this call, so listeners must be connected
    // before start().
    if (m_active || files.isEmpty()) {
        emit completed(true, false, false);
        return;
    }
    m_files = files;
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    m_active = true;
    // A worker of an earlier wait keeps its own flag.
    m_cancel = std::make_shared<CancelFlag>();
    m_workerFinished = m_indexingOk = m_timedOut = m_finished = false;
    m_currentIndex = 0;
    m_currentFileName.clear();
    m_elapsed.start();
    m_tick.start();
    emit progress(0, m_files.size(), QString(), 0, timeoutSec());
    // The clock is already running, so time spent queued behind a pre-warm task counts towards the
    // time-out.
    AttachDocPrewarm::pool().start(new IndexGateRunnable(this, m_cancel, m_files), 0);
}

void WaitController::finish(bool success, bool timedOut, bool cancelled)
{
    // The state is settled before the signal goes out, so a listener may call start() again from
    // its slot.
    m_finished = true;
    m_active = false;
    m_tick.stop();
    emit completed(success, timedOut, cancelled);
}

void WaitController::proceedAfterTimeout()
{
    // The cancel flag stays unset, so the worker goes on indexing after the message is sent.
    if (m_active && !m_finished)
        finish(true, true, false);
}

void WaitController::cancel()
{
    {
        // The inner block releases the mutex before finish(): a listener may start a new wait,
        // which replaces this flag.
        QMutexLocker locker(&m_cancel->mutex);
        m_cancel->requested = true;
    }
    if (m_active && !m_finished)
        finish(false, m_timedOut, true);
}

void WaitController::reportFileProgress(int currentIndex, const QString &fileName)
{
    if (!m_active)
        return;
    m_currentIndex = currentIndex;
    m_currentFileName = fileName;
    emit progress(m_currentIndex, m_files.size(), m_currentFileName, elapsedSec(), timeoutSec());
}

void WaitController::onWorkerFinished(bool indexingOk)
{
    if (!m_active)
        return;
    m_workerFinished = true;
    m_indexingOk = indexingOk;
    // After the time-out the worker's end no longer completes the wait; proceedAfterTimeout() or
    // cancel() does.
    if (m_finished || m_timedOut)
        return;
    finish(true, false, false);
}

void WaitController::onTick()
{
    if (!m_active)
        return;
    emit progress(std::max(0, m_currentIndex), m_files.size(), m_currentFileName, elapsedSec(), timeoutSec());
    // Announced once per wait, and on a tick, so up to about half a second late. The wait itself
    // stays active.
    if (!m_timedOut && m_elapsed.elapsed() >= m_timeoutMs && !m_workerFinished) {
        m_timedOut = true;
        emit timeoutReached(elapsedSec(), timeoutSec());
    }
    if (m_workerFinished && !m_timedOut && m_active && !m_finished)
        finish(true, false, false);
}

} // namespace AttachDocSendGate
