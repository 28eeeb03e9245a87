#pragma once

#include "OsLayer.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// One firmware task: a host thread that runs the task function once.
class OSThreadWrapper : public QThread
{
public:
    OSThreadWrapper(OsTaskFunction function, void *argument);
    ~OSThreadWrapper() override;

    void suspend();
    void resume();
    // Sets the stop flag and wakes a task still held before its function.
    void requestStop();
    bool stopRequested() const;

    static OSThreadWrapper *current();

protected:
    void run() override;

private:
    OsTaskFunction m_function;
    void *m_argument;
    bool m_suspended = false;
    bool m_stop = false;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
};
