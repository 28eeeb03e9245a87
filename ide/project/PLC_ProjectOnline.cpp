#include "PLC_Project.h"
#include "FBVarMonitorForm.h"

#include "PasswordPrompt.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "ShadowManager.h"

#include <app/BulidOutMessage.h>
#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/OnlineDialogCommands.h>
#include <online/link/MonitorWorker.h>
#include <online/link/PLCConnect.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>

#include <exception>
#include <utility>

namespace {
constexpr int kControlDenied = 10;
constexpr int kReadDenied = 136;
constexpr qint64 kRebuildIntervalNs = 400000000;
constexpr int kMonitorStopWaitMs = 3000;
// How often a silent simulation is asked whether its simulator or its instance has gone.
constexpr int kGoneWatchMs = 1000;

bool inOwnThread(const QObject *object)
{
    return object->thread() == QThread::currentThread();
}

// Brings a link of this thread to the connected state; false only when it threw.
bool connectQuietly(PLCConnect *target)
{
    if (!inOwnThread(target))
        return true;
    try {
        if (!target->connectDevice())
            target->open();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool bitZero(const PLC_VAR_PTR &var)
{
    if (!var)
        return false;
    const QByteArray bytes = var->valueBytes();
    return !bytes.isEmpty() && (quint8(bytes.at(0)) & 1);
}

// A word the monitor read, or -1 before its first reading.
int wordValue(const PLC_VAR_PTR &var)
{
    const QByteArray bytes = var ? var->valueBytes() : QByteArray();
    return bytes.size() < 2 ? -1 : int(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}

qint64 monotonicNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // Never 0, which means "no rebuild yet".
    return clock.nsecsElapsed() + 1;
}

ProjectTree *treeOf(const PLC_Project *plc)
{
    FrameHost *host = plc->frameHost();
    return host ? qobject_cast<ProjectTree *>(host->deviceTree()) : nullptr;
}

void refreshStatusLine(const PLC_Project *plc)
{
    if (FrameHost *host = plc->frameHost())
        host->refreshPlcStatus();
}

// The node's Run/Stop button and the status line show the state last reported.
void showReportedRunning(const PLC_Project *plc)
{
    if (QTreeWidgetItem *node = plc->plcTreeItem()) {
        if (StopRunButton *button = ProjectTree::runStopButton(treeOf(plc), node))
            button->setChecked(plc->reportedRunning);
    }
    refreshStatusLine(plc);
}

// The link's answer to run control past the password prompt, which gives -1
// when it was cancelled or every password was refused.
RunControlResult runControlResult(int answer)
{
    switch (answer) {
    case Link::ResultOk:
        return RunControlResult::Ok;
    case Link::ResultOpenFailed:
        return RunControlResult::NotConnected;
    case -1:
        return RunControlResult::Refused;
    default:
        return RunControlResult::NotConfirmed;
    }
}

void setFrameStatus(ProjectTree *tree, Framebase *frame, ProjectTree::ItemStatus status)
{
    if (tree && frame) {
        if (QTreeWidgetItem *item = ProjectTree::findItemOfFrame(tree, frame))
            ProjectTree::setItemStatus(item, status);
    }
}
} // namespace

int runPlcOnLink(PLCConnect *link, int state, const QByteArray &password)
{
    if (!link)
        return 2;
    if (inOwnThread(link))
        return link->slotRunPLC(state, password);
    int result = 1;
    if (!QMetaObject::invokeMethod(link, "slotRunPLC", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, result),
                                   Q_ARG(int, state), Q_ARG(QByteArray, password)))
        return 1;
    return result;
}

RunControlResult PLC_Project::runControl(PLCRunState state, PLCConnect *target)
{
    PLCConnect *used = target ? target : activeLink;
    if (!used)
        return RunControlResult::NoLink;
    if (!connectQuietly(used))
        return RunControlResult::NotConnected;
    const RunControlResult result = runControlResult(execWithPasswordPrompt([used, state](const QByteArray &password) {
        return runPlcOnLink(used, state, password);
    }, controlPasswordCache, kControlDenied));
    // The state the PLC confirmed stands until the monitor reports one: the status never shows the old one
    // meanwhile, nor a RUN bit read before it (or in an earlier session) at the window's next tick.
    if (result == RunControlResult::Ok && used == activeLink) {
        reportedRunning = state == PlcRun;
        if (runVar)
            runVar->setValueBytes(QByteArray(1, char(reportedRunning)));
        showReportedRunning(this);
    }
    return result;
}

int PLC_Project::readRunState(int &state, PLCConnect *target)
{
    if (!target)
        return 2;
    bool openedHere = false;
    if (inOwnThread(target) && !target->connectDevice()) {
        try {
            if (!target->open())
                return 3;
        } catch (const std::exception &) {
            return 3;
        }
        openedHere = true;
    }
    int result = 1;
    if (inOwnThread(target)) {
        result = target->readState(state);
    } else {
        int read = 0;
        QMetaObject::invokeMethod(target, [target, &read, &result] { result = target->readState(read); },
                                  Qt::BlockingQueuedConnection);
        state = read;
    }
    if (openedHere)
        target->close();
    return result;
}

bool PLC_Project::confirmStopIfRunning(QWidget *parent, const QString &text)
{
    if (!online || !bitZero(runVar))
        return true;
    const QString question = text.isEmpty() ? tr("The PLC is running. Stop the PLC and continue?") : text;
    if (ModernMessageBox::question(parent, tr("PLC is running"), question, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    if (runControl(PlcPause, activeLink) != RunControlResult::Ok) {
        ModernMessageBox::warning(parent, tr("Stop PLC failed"), tr("Failed to stop the PLC."), QMessageBox::Ok);
        return false;
    }
    return true;
}

void PLC_Project::onPLCAccessProtection(bool)
{
    if (!online && IdeCommands::accessProtectionDialog.isRegistered())
        IdeCommands::accessProtectionDialog(this);
}

int PLC_Project::applyAccessProtection(const QByteArray &settings)
{
    if (!link)
        return 2;
    if (!connectQuietly(link))
        return 3;
    if (!settings.isEmpty()) {
        const int written = execWithPasswordPrompt([this, &settings](const QByteArray &password) {
            return link->downloadFile(QStringLiteral("AccInfo"), settings, true, true, password);
        }, writePasswordCache, 132);
        if (written == -1) {
            link->close();
            return 1;
        }
        if (written != 0 && written != PLCConnect::FileNotModified) {
            link->close();
            return written;
        }
    }
    const int result = plcMemoryCommand(0x20, memoryCommandLink());
    link->close();
    return result;
}

void PLC_Project::onPLCClean(bool)
{
    if (ModernMessageBox::question(project ? project->mainWindow : nullptr, tr("Confirm clear Device program code?"),
                                   tr("Are you sure you want to clear the Device program?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        plcMemoryCommand(7, memoryCommandLink());
}

void PLC_Project::resetWithConfirmation(int command, const QString &title, const QString &text)
{
    QWidget *parent = project ? project->mainWindow : nullptr;
    if (!confirmStopIfRunning(parent, tr("The PLC is not in stop state. Stop the PLC and continue?")))
        return;
    if (ModernMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        plcMemoryCommand(command, memoryCommandLink());
}

void PLC_Project::onPLCResetWarm(bool)
{
    resetWithConfirmation(2, tr("Confirm reset warm?"), tr("Are you sure you want to reset warm?"));
}

void PLC_Project::onPLCResetCold(bool)
{
    resetWithConfirmation(6, tr("Confirm reset cold?"), tr("Are you sure you want to reset cold?"));
}

// ---- Online session ----------------------------------------------------------

FrameHost *PLC_Project::frameHost() const
{
    return project ? FrameHost::of(project->mainWindow) : nullptr;
}

QTreeWidgetItem *PLC_Project::plcTreeItem() const
{
    ProjectTree *tree = treeOf(this);
    for (QTreeWidgetItem *item : ProjectTree::plcItems(tree)) {
        if (ProjectTree::itemPlc(item) == this)
            return item;
    }
    return nullptr;
}

QList<Framebase *> PLC_Project::monitoredFrames() const
{
    QList<Framebase *> list = frames();
    const auto add = [&list](Framebase *frame) {
        if (frame && !list.contains(frame))
            list.append(frame);
    };
    // Every block that can hold a breakpoint, with its Step and Go on.
    for (ProgramEditorFrame *block : programBlockFrames())
        add(block);
    for (Framebase *frame : getInqrFrames())
        add(frame);
    return list;
}

void PLC_Project::openconnect()
{
    m_lastRebuildNs = 0;
    // Monitors resolve their instances before the first request is built.
    refreshFbMonitorFrames();
    startMonitorThread();
    if (monitorTimerId >= 0)
        killTimer(monitorTimerId);
    monitorTimerId = startTimer(monitorRefreshInterval, Qt::CoarseTimer);
    online = true;
    m_scanWatch = UnendedScanWatch();
    simulating = activeLink && activeLink->connectionKind() == 3;
    setTreeOnline(true);
    for (Framebase *frame : monitoredFrames())
        frame->setMonitor(true);
    // The library blocks the last build called hold breakpoints too.
    m_libraryBlocksInMonitor.clear();
    for (const std::vector<QString> *names : {&fbBlockNames, &fcBlockNames}) {
        for (const QString &path : *names) {
            auto *block = dynamic_cast<ProgramEditorFrame *>(project ? project->findProgramBlock(path) : nullptr);
            if (block && block->plcProject() != this) {
                block->setMonitor(true);
                m_libraryBlocksInMonitor.append(block);
            }
        }
    }
    if (m_debugger)
        m_debugger->setDebugging(true);
    refreshStatusLine(this);
}

void PLC_Project::startMonitorThread()
{
    if (!activeLink || m_monitorThread)
        return;
    auto *thread = new QThread(this);
    auto *worker = new MonitorWorker(this, activeLink, monitorRefreshInterval);
    worker->setSilenceEndsMonitoring(activeLink->connectionKind() != 3);
    worker->moveToThread(thread);
    activeLink->moveSocketsToThread(thread);
    connect(thread, &QThread::started, worker, &MonitorWorker::startMonitoring);
    connect(this, &PLC_Project::stopMonitorThread, worker, &MonitorWorker::monitoringStopped);
    connect(this, &PLC_Project::updataMonitorBuf, worker, &MonitorWorker::modifyMonitorVars);
    connect(this, &PLC_Project::signalUpdataMonitorBuf, worker, &MonitorWorker::slotUpdataMonitorBuf);
    connect(this, &PLC_Project::modfiyVarsValue, activeLink, &PLCConnect::onModfiyvalues);
    connect(this, &PLC_Project::modfiyBreakpoints, activeLink, &PLCConnect::onModifyBreakpoints);
    connect(this, &PLC_Project::setStepOverBreakpoints, activeLink, &PLCConnect::onSetStepOverBreakpoints);
    connect(this, &PLC_Project::sigStepRunPLC, activeLink, &PLCConnect::onStepRunPLC);
    m_workerConnections = {
        connect(worker, &MonitorWorker::sigBreakpointsHit, this,
                [this](int step) {
                    if (m_debugger)
                        m_debugger->onBreakpointsHit(uint(step));
                }),
        connect(worker, &MonitorWorker::sigNotHalted, this,
                [this] {
                    if (m_debugger)
                        m_debugger->onNotHalted();
                }),
        connect(worker, &MonitorWorker::sigMonitorMessage, this,
                [this](const QString &text) {
                    emit BulidOutMessage::instance()->sendShowBuildInfo(name, QString(), text);
                }),
        connect(worker, &MonitorWorker::sigAnswering, this, &PLC_Project::onSimulationAnswering),
        connect(worker, &MonitorWorker::monitoringFinished, this, &PLC_Project::onMonitorFinished)};
    connect(worker, &MonitorWorker::monitoringFinished, thread, &QThread::quit, Qt::DirectConnection);
    // The worker closes the link and hands it back to the GUI thread before it reports its end.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater, Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
    m_monitorThread = thread;
    thread->start(QThread::InheritPriority);
}

void PLC_Project::onMonitorFinished()
{
    // Only a monitor that ended by itself comes here (the user's end disconnects it first): the PLC stopped
    // answering. A simulation's monitor reads on through a silence instead.
    const QString text = QStringLiteral("Warning: ")
                         + tr("The link to PLC \"%1\" was lost: the PLC stopped answering, online monitoring ended.").arg(name);
    closeconnect();
    emit BulidOutMessage::instance()->sendShowBuildInfo(name, QString(), text);
}

void PLC_Project::onSimulationAnswering(bool answering)
{
    // The reason is asked while the simulation's port is still known.
    if (!answering && endSimulationIfGone())
        return;
    m_notAnswering = !answering;
    if (m_goneWatchId >= 0)
        killTimer(std::exchange(m_goneWatchId, -1));
    if (m_notAnswering)
        m_goneWatchId = startTimer(kGoneWatchMs, Qt::CoarseTimer);
    emit BulidOutMessage::instance()->sendShowBuildInfo(
        name, QString(),
        answering ? QStringLiteral("Info: ") + tr("The simulated PLC \"%1\" answers again.").arg(name)
                  : QStringLiteral("Warning: ")
                        + tr("The simulated PLC \"%1\" is not answering; the IDE waits for it while its simulator "
                             "holds it.")
                              .arg(name));
    refreshStatusLine(this);
}

bool PLC_Project::endSimulationIfGone()
{
    const QString reason = SimProcessManager::instance()->simulationGoneReason(name);
    if (reason.isEmpty())
        return false;
    // Told as a warning, so that the Build info window counts it among its lines.
    const QString text = QStringLiteral("Warning: ") + tr("The simulation of PLC \"%1\" ended: %2.").arg(name, reason);
    closeconnect();
    emit BulidOutMessage::instance()->sendShowBuildInfo(name, QString(), text);
    return true;
}

void PLC_Project::closeconnect()
{
    const bool wasOnline = online;
    if (m_debugger && wasOnline) {
        // The clearing list is queued to the link's thread ahead of the monitor's stop.
        if (!m_monitorThread || !m_monitorThread->isRunning())
            m_debugger->forgetLink();
        m_debugger->setDebugging(false);
    }
    online = false;
    simulating = false;
    m_notAnswering = false;
    if (m_goneWatchId >= 0)
        killTimer(std::exchange(m_goneWatchId, -1));
    m_lastRebuildNs = 0;
    if (monitorTimerId >= 0) {
        killTimer(monitorTimerId);
        monitorTimerId = -1;
    }
    if (m_monitorThread) {
        QThread *thread = m_monitorThread;
        // By the connections, not by the worker: a worker that ended by itself
        // may be being deleted on its own thread at this moment.
        for (const QMetaObject::Connection &connection : qAsConst(m_workerConnections))
            disconnect(connection);
        m_workerConnections.clear();
        if (thread->isRunning())
            emit stopMonitorThread();
        // Also waits out a thread that ended by itself and is still finishing.
        if (!thread->wait(kMonitorStopWaitMs)) {
            thread->terminate();
            thread->wait(100);
        }
        // The thread goes through its deferred deletion.
        m_monitorThread = nullptr;
    } else if (wasOnline) {
        emit stopMonitorThread();
    }
    if (activeLink) {
        disconnect(this, &PLC_Project::modfiyVarsValue, activeLink, nullptr);
        disconnect(this, &PLC_Project::modfiyBreakpoints, activeLink, nullptr);
        disconnect(this, &PLC_Project::setStepOverBreakpoints, activeLink, nullptr);
        disconnect(this, &PLC_Project::sigStepRunPLC, activeLink, nullptr);
        for (const PLC_VAR_PTR &var : m_request.vars)
            disconnect(var.get(), &PLC_Var::modfiyvalue, activeLink, nullptr);
    }
    if (m_simulationLink) {
        SimProcessManager::instance()->forgetCachedPort(name);
        if (activeLink == m_simulationLink)
            activeLink = nullptr;
        m_simulationLink->close();
        m_simulationLink->deleteLater();
        m_simulationLink = nullptr;
    }
    {
        QMutexLocker locker(&m_requestMutex);
        m_request = PLCMonitorVariants();
    }
    if (wasOnline) {
        for (Framebase *frame : monitoredFrames())
            frame->setMonitor(false);
        // Not looked up again: a closing project may have released its libraries already.
        for (const QPointer<ProgramEditorFrame> &block : std::exchange(m_libraryBlocksInMonitor, {})) {
            if (block)
                block->setMonitor(false);
        }
    }
    setTreeOnline(false);
    activeLink = nullptr;
}

void PLC_Project::setTreeOnline(bool on)
{
    ProjectTree *tree = treeOf(this);
    QTreeWidgetItem *node = plcTreeItem();
    if (on) {
        if (!tree || !node)
            return;
        ProjectTree::setRunStopButton(tree, node, true);
        connect(tree, &ProjectTree::sigProgramRunStopClicked, this, &PLC_Project::onRunStopClicked,
                Qt::UniqueConnection);
        showReportedRunning(this);
        return;
    }
    if (tree && node)
        ProjectTree::setRunStopButton(tree, node, false);
    setFrameStatus(tree, findSimpleFrame(QStringLiteral("Hardwareconfig")), ProjectTree::StatusNone);
    setFrameStatus(tree, m_mainFrame, ProjectTree::StatusNone);
    for (const auto &entry : framesByPath()) {
        if (entry.second->isDownloadable() && sectionBits.contains(entry.second->protocolName()))
            setFrameStatus(tree, entry.second, ProjectTree::StatusNone);
    }
    refreshStatusLine(this);
}

void PLC_Project::onRunStopClicked(QTreeWidgetItem *item, bool checked)
{
    if (!item || item != plcTreeItem())
        return;
    const int result = execWithPasswordPrompt([this, checked](const QByteArray &password) {
        return runPlcOnLink(activeLink, checked ? 1 : 0, password);
    }, controlPasswordCache, kControlDenied);
    if (result == 0)
        return;
    // The button goes back to the state the PLC reported; the user learns why.
    if (StopRunButton *button = ProjectTree::runStopButton(treeOf(this), item))
        button->setChecked(bitZero(runVar));
    if (result != -1)
        ModernMessageBox::warning(nullptr, tr("Run/stop failed"), PLCConnect::resultText(result), QMessageBox::Ok);
}

void PLC_Project::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_goneWatchId) {
        endSimulationIfGone();
        return;
    }
    if (event->timerId() != monitorTimerId) {
        PLC::timerEvent(event);
        return;
    }
    if (!activeLink)
        return;
    const qint64 now = m_monitorClock ? m_monitorClock() : monotonicNs();
    QList<Framebase *> refreshed;
    if (m_lastRebuildNs != 0 && now - m_lastRebuildNs < kRebuildIntervalNs) {
        if (FrameHost *host = frameHost())
            refreshed = host->openFrames();
    } else {
        refreshed = rebuildMonitorRequest();
        m_lastRebuildNs = now;
    }
    emit Global::instance()->sigBroadcastMsg(BroadcastMonitorValuesRefreshed, QVariant::fromValue(m_request.vars));
    for (Framebase *frame : refreshed)
        frame->refreshMonitorView(&m_request.vars);
    const int scanMs = wordValue(sd10Var);
    if (scanMs >= 0)
        m_scanWatch.observe(scanMs, now / 1000000);
    if (QTreeWidgetItem *node = plcTreeItem()) {
        // SD10 is unsigned: the monitor's signed text of the word would read a long scan as negative.
        const QString scanText = scanMs >= 0 ? QString::number(scanMs) : QString();
        ProjectTree::setScanText(node, m_scanWatch.unendedPastLargest() ? tr("scan not ended for more than 65 s")
                                       : m_scanWatch.unended() ? tr("%1ms, scan not ended").arg(scanText)
                                                               : QStringLiteral("%1ms").arg(scanText));
    }
    showRunStates();
}

QList<Framebase *> PLC_Project::rebuildMonitorRequest()
{
    if (!activeLink)
        return {};
    FrameHost *host = frameHost();
    const QList<Framebase *> open = host ? host->openFrames() : QList<Framebase *>();
    std::vector<PLC_VAR_PTR> vars;
    const auto add = [&vars](const PLC_VAR_PTR &var) {
        if (var && std::find(vars.begin(), vars.end(), var) == vars.end())
            vars.push_back(var);
    };
    for (Framebase *frame : open) {
        std::vector<PLC_VAR_PTR> wanted;
        frame->collectMonitorVars(wanted);
        for (const PLC_VAR_PTR &var : wanted) {
            if (var && var->ownerName().compare(name, Qt::CaseInsensitive) == 0)
                add(var);
        }
    }
    add(runVar);
    add(errorVar);
    if (bitZero(errorVar)) {
        for (const PLC_VAR_PTR &var : {ioConfigErrorVar, hardwareErrorVar, paramErrorVar, syntaxErrorVar,
                                       circuitErrorVar, operationErrorVar})
            add(var);
    }
    for (const PLC_VAR_PTR &var : sectionBits)
        add(var);
    add(sd10Var);
    add(sd12Var);
    // Every loaded instance monitor is read by its call path, shown or not.
    std::vector<PLCMonitorInstance> fbInstances;
    std::vector<PLCMonitorInstance> fcInstances;
    for (Framebase *frame : frames()) {
        auto *monitor = qobject_cast<FBVarMonitorForm *>(frame);
        if (!monitor || monitor->callIndex() == -1 || monitor->isUnloaded())
            continue;
        (monitor->isFunction() ? fcInstances : fbInstances)
            .push_back({monitor->currentCallPathIds(), monitor->monitoredVars()});
    }
    if (vars != m_request.vars || fbInstances != m_request.fbInstances || fcInstances != m_request.fcInstances) {
        QMutexLocker locker(&m_requestMutex);
        for (const PLC_VAR_PTR &old : m_request.vars) {
            if (std::find(vars.begin(), vars.end(), old) == vars.end())
                disconnect(old.get(), &PLC_Var::modfiyvalue, activeLink, &PLCConnect::onModfiyvalues);
        }
        for (const PLC_VAR_PTR &var : vars)
            connect(var.get(), &PLC_Var::modfiyvalue, activeLink, &PLCConnect::onModfiyvalues,
                    Qt::UniqueConnection);
        m_request.vars = vars;
        m_request.fbInstances = std::move(fbInstances);
        m_request.fcInstances = std::move(fcInstances);
        emit updataMonitorBuf(QVariant::fromValue(m_request));
    }
    return open;
}

void PLC_Project::showRunStates()
{
    ProjectTree *tree = treeOf(this);
    reportedRunning = bitZero(runVar);
    reportedError = errorVar && errorVar->valueBytes().count('\0') != errorVar->valueBytes().size();
    showReportedRunning(this);
    setFrameStatus(tree, findSimpleFrame(QStringLiteral("Hardwareconfig")),
                   bitZero(hardwareErrorVar) ? ProjectTree::StatusRed : ProjectTree::StatusGreen);
    const bool programError = bitZero(syntaxErrorVar) || bitZero(circuitErrorVar) || bitZero(operationErrorVar);
    setFrameStatus(tree, m_mainFrame, programError ? ProjectTree::StatusRed : ProjectTree::StatusGreen);
    for (const auto &entry : framesByPath()) {
        Framebase *frame = entry.second;
        const auto bit = sectionBits.constFind(frame->protocolName());
        if (frame->isDownloadable() && bit != sectionBits.constEnd())
            setFrameStatus(tree, frame, bitZero(bit.value()) ? ProjectTree::StatusRed : ProjectTree::StatusGreen);
    }
}

void PLC_Project::writeVariableValues(const std::vector<PLC_VAR_PTR> &variables)
{
    if (!activeLink || variables.empty())
        return;
    QByteArray data;
    appendBE16(data, quint32(variables.size()));
    for (const PLC_VAR_PTR &var : variables)
        appendWriteRequest(var, data);
    emit modfiyVarsValue(QVariant(data), int(variables.size()));
}

void PLC_Project::onPLCCloseConnest(bool)
{
    const bool simulation = online && activeLink && activeLink->connectionKind() == 3;
    const QString plcName = name;
    if (simulation && supportsHmi)
        SimProcessManager::instance()->stopHmiForSimulation(plcName);
    closeconnect();
    if (simulation)
        SimProcessManager::instance()->releaseInstance(plcName);
}
