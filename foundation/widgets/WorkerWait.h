#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Work running on a worker, waited for on the window's thread with its paints and timers going on. The user's
// input to the windows meanwhile is dropped as it comes (DroppedInput), so that a second click cannot start the
// work again and no key lands changed. A wait that lasts shows a window-modal box saying what runs and, where
// the work counts its steps, how far it is; a wait given no text shows none, its caller showing what runs.
class WorkerWait
{
public:
    // countedText takes the steps done and their total ("%1 of %2 files").
    explicit WorkerWait(QString title = QString(), QString text = QString(), QString countedText = QString());

    // What the worker tells of its steps, from its own thread.
    std::function<void(int done, int total)> counter() const;

    // The box gets a button of that text, which the user may press (or Escape) while everything else is
    // dropped: cancel is called once, on the window's thread, and the wait goes on until the work has ended.
    void allowCancel(QString buttonText, std::function<void()> cancel);

    template <typename T>
    T result(const QFuture<T> &future)
    {
        QFutureWatcher<T> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!watcher.isFinished())
            exec(loop);
        return future.result();
    }

    // Runs loop until what the caller connected to its quit() comes: a process's end, a timer.
    void exec(QEventLoop &loop) const;

private:
    struct Counts
    {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
    };

    QString m_title;
    QString m_text;
    QString m_countedText;
    QString m_cancelText;
    std::function<void()> m_cancel;
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

template <typename T>
T waitWithWindowDrawn(const QFuture<T> &future, const QString &title, const QString &text)
{
    return WorkerWait(title, text).result(future);
}
