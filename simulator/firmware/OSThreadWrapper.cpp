#include "OSThreadWrapper.h"

#include <QMutexLocker>

namespace {
thread_local OSThreadWrapper *t_currentTask = nullptr;
}

OSThreadWrapper::OSThreadWrapper(OsTaskFunction function, void *argument)
    : m_function(function), m_argument(argument)
{
}

OSThreadWrapper::~OSThreadWrapper() = default;

void OSThreadWrapper::suspend()
{
    QMutexLocker lock(&m_mutex);
    m_suspended = true;
}

void OSThreadWrapper::resume()
{
    QMutexLocker lock(&m_mutex);
    if (m_suspended) {
        m_suspended = false;
        m_wake.wakeOne();
    }
}

void OSThreadWrapper::requestStop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    if (m_suspended) {
        m_suspended = false;
        m_wake.wakeOne();
    }
}

bool OSThreadWrapper::stopRequested() const
{
    QMutexLocker lock(&m_mutex);
    return m_stop;
}

OSThreadWrapper *OSThreadWrapper::current()
{
    return t_currentTask;
}

void OSThreadWrapper::run()
{
    t_currentTask = this;
    bool stop;
    {
        QMutexLocker lock(&m_mutex);
        while (m_suspended && !m_stop)
            m_wake.wait(&m_mutex);
        stop = m_stop;
    }
    if (!stop)
        m_function(m_argument);
    t_currentTask = nullptr;
}
