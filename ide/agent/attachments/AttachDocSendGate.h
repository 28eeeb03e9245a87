#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// Sending a message waits until its attached documents have vectors, with
// progress every half second and a time-out after which the user decides.
namespace AttachDocSendGate {

constexpr int kDefaultTimeoutMs = 60000;

// The absolute paths of the message's "file:" references that still need
// vectors, once each; empty while the embedding engine is not ready.
QStringList pendingIndexFiles(const QStringList &references);

class WaitController : public QObject
{
    Q_OBJECT
public:
    explicit WaitController(QObject *parent = nullptr);

    void start(const QStringList &files, int timeoutMs = kDefaultTimeoutMs);
    void proceedAfterTimeout();
    void cancel();

    bool isActive() const { return m_active; }

    // Shared with the worker, which never touches the controller itself: the
    // controller may be deleted while the worker runs.
    struct CancelFlag
    {
        QMutex mutex;
        bool requested = false;
        bool isSet()
        {
            QMutexLocker locker(&mutex);
            return requested;
        }
    };
    // Whether a worker's reports belong to the wait in progress.
    bool isCurrentWait(const CancelFlag *flag) const { return m_cancel.get() == flag; }

signals:
    void progress(int currentIndex, int totalCount, const QString &fileName, int elapsedSec, int timeoutSec);
    void timeoutReached(int elapsedSec, int timeoutSec);
    void completed(bool success, bool timedOut, bool cancelled);

public slots:
    void reportFileProgress(int currentIndex, const QString &fileName);
    void onWorkerFinished(bool indexingOk);
    void onTick();

private:
    int elapsedSec() const;
    int timeoutSec() const;
    void finish(bool success, bool timedOut, bool cancelled);

    QStringList m_files;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_active = false;
    std::shared_ptr<CancelFlag> m_cancel = std::make_shared<CancelFlag>();
    bool m_workerFinished = false;
    bool m_indexingOk = false;
    bool m_timedOut = false;
    bool m_finished = false;
    int m_currentIndex = 0;
    QString m_currentFileName;
    QTimer m_tick;
    QElapsedTimer m_elapsed;
};

} // namespace AttachDocSendGate
