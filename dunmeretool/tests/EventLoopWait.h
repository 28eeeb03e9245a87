#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Polls the condition while the event loop runs, so the pages' timers and sockets work.
template <typename Predicate> bool whileRunning(Predicate done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
