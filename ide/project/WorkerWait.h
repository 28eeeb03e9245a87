#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Work running on a worker, waited for on the window's thread with its paints and timers going on. The user's
// keys and clicks meanwhile are dropped as they come: held back, they were handed on once the work ended and
// read with the keyboard's state of then, their Shift lost. A wait that lasts shows a window-modal box saying
// what runs and, where the work counts its steps, how far it is.
class WorkerWait
{
public:
    // countedText takes the steps done and their total ("%1 of %2 files").
    WorkerWait(QString title, QString text, QString countedText = QString());

    // What the worker tells of its steps, from its own thread.
    std::function<void(int done, int total)> counter() const;

    template <typename T>
    T result(const QFuture<T> &future)
    {
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        runUntilFinished(watcher);
        return future.result();
    }

private:
    struct Counts
    {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
    };

    void runUntilFinished(QFutureWatcherBase &watcher) const;

    QString m_title;
    QString m_text;
    QString m_countedText;
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

template <typename T>
T waitWithWindowDrawn(const QFuture<T> &future, const QString &title, const QString &text)
{
    return WorkerWait(title, text).result(future);
}
