/*
 * Carries axis debug commands to the PLC link and hands the axis's monitor stream to one callback.
 * startMonitor subscribes and sets m_monitoring, which sendCommand requires; sendStopOnce works
 * without it. Calls are moved to the link's own thread and wait there for the result. A lost
 * stream clears the state and is announced by a signal.
 */
#include "HSPulseDebug.h"

#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QThread>
#include <QtEndian>

#include <cstring>

namespace {

void appendLe32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A resend after a lost reply could start a motion twice; only a stop or
// the sampling interval is safe to repeat.
bool mayResend(const AxisDebugCommand &command)
{
    return command.action != AxisDebugAction::Start;
}

} // namespace

// Byte layout: action at 0, operation at 1, speed at 2, axis at 6, last field at 10. A speed of
// 1.0 goes out as 00 00 80 3F.
QByteArray AxisDebugCommand::encode() const
{
    QByteArray bytes;
    bytes.reserve(14);
    bytes.append(char(action));
    bytes.append(char(operation));
    appendLe32(bytes, floatBits(speed));
    appendLe32(bytes, quint32(axisNumber));
    appendLe32(bytes, action == AxisDebugAction::SetSampleInterval ? quint32(intervalMs) : floatBits(argument));
    return bytes;
}

HSPulseDebug::HSPulseDebug(PLC_Project *project, QObject *parent) : QObject(parent), m_project(project) {}

HSPulseDebug::~HSPulseDebug()
{
    m_onData = nullptr;
}

// Looked up at each call, as the project may switch its active link; null once the project is
// gone.
PLCConnect *HSPulseDebug::link() const
{
    if (!m_project)
        return nullptr;
    return m_project->activeLink ? m_project->activeLink : m_project->configuredLink();
}

int HSPulseDebug::sendCommand(const AxisDebugCommand &command)
{
    PLCConnect *target = link();
    if (!m_monitoring || !target)
        return 1;
    const QByteArray payload = command.encode();
    const bool resend = mayResend(command);
    int result = 1;
    const auto run = [&] {
        result = resend ? target->transact(Link::AxisClass, Link::CmdAxisMonitor, payload)
                        : target->transactOnce(Link::AxisClass, Link::CmdAxisMonitor, payload);
    };
    // A blocking queued call to the current thread would deadlock, hence the direct run. Since the
    // call waits, the lambda may capture locals by reference.
    if (QThread::currentThread() == target->thread())
        run();
    else if (!QMetaObject::invokeMethod(target, run, Qt::BlockingQueuedConnection))
        return 1;
    return result;
}

void HSPulseDebug::sendStopOnce(const AxisDebugCommand &stop)
{
    PLCConnect *target = link();
    if (!target)
        return;
    const QByteArray payload = stop.encode();
    const auto run = [target, payload] { (void)target->transactOnce(Link::AxisClass, Link::CmdAxisMonitor, payload); };
    if (QThread::currentThread() == target->thread())
        run();
    else
        QMetaObject::invokeMethod(target, run, Qt::BlockingQueuedConnection);
}

bool HSPulseDebug::startMonitor(QObject *receiver, std::function<void(const QByteArray &)> onData)
{
    m_onData = std::move(onData);
    PLCConnect *target = link();
    if (!m_onData || !target)
        return false;
    // The stream may still call back after this object is destroyed; the weak pointer turns such
    // calls into nothing.
    QPointer<HSPulseDebug> self(this);
    auto data = [self](const QByteArray &body) {
        if (self && self->m_onData)
            self->m_onData(body);
    };
    auto state = [self](bool alive) {
        if (alive || !self)
            return;
        // State is cleared before the signal, so slots already see isMonitoring() as false.
        self->m_monitoring = false;
        self->m_onData = nullptr;
        emit self->sigMonitorDisconnected();
    };
    m_monitoring = target->subscribe(streamId(), receiver ? receiver : this, data, state);
    return m_monitoring;
}

bool HSPulseDebug::stopMonitor()
{
    PLCConnect *target = link();
    if (!target) {
        m_onData = nullptr;
        return true;
    }
    const bool ok = target->unsubscribe(streamId());
    // When the link refuses, the flag stays set, yet the callback is dropped and later data is
    // ignored.
    if (ok)
        m_monitoring = false;
    m_onData = nullptr;
    return ok;
}
