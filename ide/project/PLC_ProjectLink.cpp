/*
 * Manages the device's link and the memory commands sent over it, and words the device's state for
 * display. plcMemoryCommand() connects, then runs memoryCommandTry() under the password prompt,
 * and each try turns the link's queued answer into a return value by waiting in a local event
 * loop. notifyDownloadComplete() wraps this in an open and close of the link.
 */
#include "PLC_Project.h"

#include "PasswordPrompt.h"
#include "ProjectMag.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>
#include <online/link/PLCComConnect.h>
#include <online/link/PLCEthConnect.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <exception>

// Limits the wait of each single try, not the time the user spends at the password prompt.
int PLC_Project::memoryCommandTimeoutMs = 3000;

namespace {
constexpr int kEthernetPort = 47890;
constexpr int kControlDenied = 10;

// True for a link in another thread means that connecting is left to the command, not that a
// connection exists.
bool ensureConnected(PLCConnect *target)
{
    // A link that lives in the online thread connects there, inside its own command.
    if (target->thread() != QThread::currentThread())
        return true;
    try {
        return target->connectDevice() || target->open();
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

void PLC_Project::setConnection(int type, const QStringList &params)
{
    closeconnect();
    delete link;
    // Must be null again, because an unknown type or a bad address builds no new link.
    link = nullptr;
    static const QRegularExpression ipv4(QStringLiteral(
        "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
        "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    if (type == 1) {
        if (!params.isEmpty() && ipv4.match(params.first()).hasMatch())
            link = new PLCEthConnect(params.first(), kEthernetPort);
    } else if (type == 2) {
        link = new PLCComConnect(params);
    }
}

void PLC_Project::statusTextAndColor(QString *text, QColor *color) const
{
    QString state = tr("Offline");
    QColor shade(Qt::black);
    // The first match wins, so a device that stopped answering is not shown with its last reported
    // error or run state.
    if (online && m_notAnswering) {
        state = tr("Not answering");
        shade = Qt::darkYellow;
    } else if (online && reportedError) {
        state = tr("Error");
        shade = Qt::red;
    } else if (const QString paused = online && m_debugger ? m_debugger->pauseText() : QString(); !paused.isEmpty()) {
        state = paused;
        shade = Qt::darkBlue;
    } else if (online && reportedRunning && m_scanWatch.unended()) {
        state = m_scanWatch.unendedPastLargest() ? tr("Run, scan not ended for more than 65 s")
                                                 : tr("Run, scan not ended for %1 ms").arg(m_scanWatch.scanMs());
        shade = Qt::darkYellow;
    } else if (online) {
        state = reportedRunning ? tr("Run") : tr("Stop");
        shade = reportedRunning ? Qt::darkGreen : Qt::darkRed;
    }
    if (text)
        *text = state;
    if (color)
        *color = shade;
}

void PLC_Project::clearPasswordCaches()
{
    for (QByteArray *cache : {&readPasswordCache, &writePasswordCache, &controlPasswordCache}) {
        // Zeros overwrite the bytes first, since clear() alone would release them unchanged.
        cache->fill('\0');
        cache->clear();
    }
}

RunningCommands *PLC_Project::runningCommands() const
{
    return project ? &project->runningCommands() : nullptr;
}

// Returns the link's answer, or 1 if the command could not be queued or timed out.
int PLC_Project::memoryCommandTry(int type, PLCConnect *target, const QByteArray &password)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    int answer = 1;
    bool answered = false;
    // With loop as context, the answer is delivered in this thread. The lambda refers to locals,
    // hence the disconnect before returning.
    const QMetaObject::Connection result =
        connect(target, &PLCConnect::sigPLCMemoryCmdResult, &loop, [&](int ret) {
            if (answered)
                return;
            answer = ret;
            answered = true;
            loop.quit();
        });
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!QMetaObject::invokeMethod(target, "onPLCMemoryCmd", Qt::QueuedConnection, Q_ARG(int, type),
                                   Q_ARG(QByteArray, password))) {
        disconnect(result);
        return 1;
    }
    timer.start(memoryCommandTimeoutMs);
    // What the user clicks meanwhile is dropped: no second command, nor a run/stop, begins inside this one.
    if (!answered)
        WorkerWait().exec(loop);
    disconnect(result);
    return answered ? answer : 1;
}

// Returns 2 without a target and 3 without a connection, otherwise the command's result.
int PLC_Project::plcMemoryCommand(int type, PLCConnect *target)
{
    if (!target)
        return 2;
    const RunningCommands::Scope running(runningCommands());
    if (!ensureConnected(target)) {
        ModernMessageBox::warning(nullptr, tr("Connect Fail"), tr("Don't connect device"), QMessageBox::Ok);
        return 3;
    }
    // The prompt helper calls the lambda with a password, and kControlDenied tells it which answer
    // means refusal.
    const int result = execWithPasswordPrompt(
        [this, type, target](const QByteArray &password) { return memoryCommandTry(type, target, password); },
        controlPasswordCache, kControlDenied);
    return result == -1 ? 1 : result;
}

int PLC_Project::notifyDownloadComplete(PLCConnect *target)
{
    if (!target)
        return 2;
    try {
        // The result of open() is not needed here, as plcMemoryCommand() checks the connection
        // again.
        if (!target->connectDevice())
            target->open();
    } catch (const std::exception &) {
        target->close();
        return 3;
    }
    const int result = plcMemoryCommand(0x10, target);
    target->close();
    return result;
}
