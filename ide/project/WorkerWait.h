#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

// The result of work running on a worker, waited for on the window's thread with its paints and timers going
// on and its input held back until the work is done: a long save or move leaves the window drawn, and takes no
// edit meanwhile.
template <typename T>
T waitWithWindowDrawn(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return future.result();
}
