#include "PLC_Project.h"
#include "ProjectMag.h"

#include <app/BulidOutMessage.h>
#include <foundation/widgets/DroppedInput.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>
#include <frames/Framebase.h>
#include <frames/commands/HmiFrameCommands.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <plcmodel/BuildMessage.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

int PLC_Project::instanceConnectWaitMs = 20000;

namespace {
constexpr int kSimulationLinkKind = 3;
constexpr int kInstanceSettleMs = 500;
constexpr int kConnectRetryMs = 200;

// The editors put a comment line before each network; a program of comments alone is empty.
bool hasInstructions(const QString &il)
{
    for (const QString &line : il.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !(text.startsWith(QLatin1String("/*")) && text.endsWith(QLatin1String("*/"))))
            return true;
    }
    return false;
}

// The wait the instance is given, with the window painting and its timers running meanwhile; what the user
// does meanwhile is dropped, so no second start begins during the first.
void settle(int ms = kInstanceSettleMs)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    WorkerWait().exec(loop);
}

// A loaded machine may make the instance late to take connections: its port is tried again until the bound.
bool connectWithin(PLCConnect *link, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!link->connectDevice() && !link->open()) {
        if (waited.elapsed() >= boundMs)
            return false;
        settle(kConnectRetryMs);
    }
    return true;
}

// Without a tray the simulator lives in its window alone; the user hears of
// it once per open project, in the message window, and nothing waits for an answer.
void noteMissingTray(ProjectMag *project, const QString &plcName)
{
    static const char kNoted[] = "simulatorTrayNoted";
    if (!project || project->property(kNoted).toBool() || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    project->setProperty(kNoted, true);
    emit BulidOutMessage::instance()->sendShowBuildInfo(
        plcName, QString(),
        PLC_Project::tr("This desktop has no system tray: the simulator runs in its own window, and closing that "
                        "window ends the simulation."));
}

// The simulator's instance for a PLC, asked for on a worker (the first start launches the simulator and waits
// for its port), with the window painting meanwhile; what the user does meanwhile is dropped.
int acquireInstancePortAnswering(const QString &plcName, const QString &plcType, QString *problem)
{
    SimProcessManager *manager = SimProcessManager::instance();
    return WorkerWait(PLC_Project::tr("Simulation"), PLC_Project::tr("Starting the simulator…"))
        .result(QtConcurrent::run([manager, plcName, plcType, problem] {
            return manager->acquireInstancePort(plcName, plcType, problem);
        }));
}

// Called while the user's input is dropped.
void showProgress(ModernMessageBox *box, const QString &text)
{
    box->setText(text);
    QCoreApplication::processEvents();
}
} // namespace

PLCConnect *PLC_Project::simulationLink() const
{
    return m_simulationLink;
}

bool PLC_Project::startVirUvuulation(QString *error)
{
    // The project's close waits for the start's end: it would delete this PLC under it.
    const RunningCommands::Scope running(runningCommands());
    if (online) {
        if (error)
            *error = tr("PLC \"%1\" simulation is already running.").arg(name);
        return activeLink && activeLink->connectionKind() == kSimulationLinkKind;
    }
    // A failed build leaves no code to run: it is told once, with the build's reasons.
    std::vector<BuildMessage> said;
    bool built = false;
    {
        // The texts still go where they went (the build output), the messages also here.
        const BuildMessageCapture capture(BuildMessageCollector::texts, &said);
        built = runBuild();
    }
    if (!built) {
        QStringList reasons;
        for (const BuildMessage &message : said) {
            if (message.severity == QLatin1String("error") && !message.text.startsWith(QLatin1String("Info:")))
                reasons << message.userText();
        }
        const QString text = tr("The build failed, so the simulation was not started:\n%1").arg(reasons.join('\n'));
        if (error)
            *error = text;
        ModernMessageBox::critical(nullptr, tr("Simulation error"), text, QMessageBox::Ok);
        return false;
    }
    if (!hasInstructions(mainIL)
        && ModernMessageBox::question(nullptr, tr("Simulation"),
                                      tr("The program is empty or has compilation errors! Do you need to continue "
                                         "the simulation?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes)
        return false;
    QString problem;
    const int port = acquireInstancePortAnswering(name, type, &problem);
    if (port <= 0) {
        const QString text = problem.isEmpty() ? tr("Failed to allocate simulation instance")
                                               : tr("Failed to allocate simulation instance: %1.").arg(problem);
        if (error)
            *error = text;
        ModernMessageBox::warning(nullptr, tr("Simulation fail"), text, QMessageBox::Ok);
        return false;
    }
    simulationPort = port;
    noteMissingTray(project, name);
    settle();
    return connectSimulationInstance();
}

bool PLC_Project::failSimulation(QWidget *progress, const QString &text)
{
    auto *box = static_cast<ModernMessageBox *>(progress);
    box->setText(text);
    if (auto *close = box->findChild<QPushButton *>(QStringLiteral("simulationCloseButton")))
        box->setDefaultButton(close);
    box->hide();
    box->exec();
    const QString plcName = name;
    closeconnect();
    SimProcessManager::instance()->releaseInstance(plcName);
    return false;
}

bool PLC_Project::connectSimulationInstance()
{
    ModernMessageBox box(ModernMessageBox::Information, nullptr, tr("Waiting"),
                         tr("Waiting for configuration simulation"));
    box.addButton(tr("Close"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("simulationCloseButton"));
    box.show();
    QString failure;
    {
        // Until the program runs or the start fails, what the user types or clicks in the window or this box is
        // dropped: no second start begins, no key lands changed. A question a step asks takes its answer.
        const DroppedInput dropped;
        failure = loadSimulationInstance(&box);
    }
    if (!failure.isEmpty())
        return failSimulation(&box, failure);
    openconnect();
    box.hide();
    return true;
}

QString PLC_Project::loadSimulationInstance(QWidget *progress)
{
    auto *box = static_cast<ModernMessageBox *>(progress);
    QCoreApplication::processEvents();
    if (m_simulationLink) {
        if (activeLink == m_simulationLink)
            activeLink = nullptr;
        m_simulationLink->close();
        delete m_simulationLink;
    }
    m_simulationLink = new PLCEthConnect(QStringLiteral("127.0.0.1"), simulationPort);
    m_simulationLink->setConnectionKind(kSimulationLinkKind);
    settle();
    const QString connectFailed = tr("Simulation error:Conneect failed to simulation executable")
                                  + tr(" (port %1 took no connection within %2 s)")
                                        .arg(simulationPort)
                                        .arg(instanceConnectWaitMs / 1000.0);
    const QString runStopFailed = tr("Simulation error: run/stop control failed, please retry");
    if (!connectWithin(m_simulationLink, instanceConnectWaitMs))
        return connectFailed;
    activeLink = m_simulationLink;
    if (runControl(PlcStop, m_simulationLink) != RunControlResult::Ok)
        return runStopFailed;

    showProgress(box, tr("Load config file..."));
    for (const auto &entry : framesByPath()) {
        Framebase *frame = entry.second;
        if (!frame->isDownloadable())
            continue;
        frame->prepareDownloadData();
        const int result = frame->downloadToDevice();
        if (result != 0 && result != PLCConnect::FileEmpty && result != PLCConnect::FileNotModified)
            return tr("Simulation error:Don't load new config file")
                   + QStringLiteral(" %1: %2").arg(frame->displayName(), PLCConnect::resultText(result));
    }

    showProgress(box, tr("Load new app file..."));
    prepareProgramDownload();
    if (downloadProgCfg() != 0)
        return tr("Simulation error:Don't load program config file");
    if (downloadApp(activeLink) != 0)
        return tr("Simulation error:Don't load program code file");
    if (notifyDownloadComplete(m_simulationLink) != 0)
        return tr("Simulation error: download end notify failed");
    noteProgramDownloaded();
    if (!connectWithin(m_simulationLink, instanceConnectWaitMs))
        return connectFailed;
    activeLink = m_simulationLink;
    if (runControl(PlcRun, m_simulationLink) != RunControlResult::Ok)
        return runStopFailed;
    return QString();
}

void PLC_Project::onVIRUvuulation(bool)
{
    if (online) {
        const QString plcName = name;
        closeconnect();
        SimProcessManager::instance()->releaseInstance(plcName);
        return;
    }
    QString ignored;
    startVirUvuulation(&ignored);
}

bool PLC_Project::startHmiForSimulation(QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!supportsHmi || !m_hmiFrame)
        return fail(tr("This PLC has no HMI."));
    if (!online || !activeLink || activeLink->connectionKind() != kSimulationLinkKind)
        return fail(tr("PLC is not in simulation."));
    QString frameError;
    if (hmiSimulationBlocked(&frameError))
        return fail(frameError);
    const QString packPath = SimProcessManager::cosimPackPath(name);
    if (!IdeCommands::hmiExportCosimPack(m_hmiFrame, packPath, &frameError))
        return fail(frameError);
    // The runtime is waited for with the window's events running: what the user does meanwhile is dropped, so
    // that no second start of it begins.
    const DroppedInput dropped;
    return SimProcessManager::instance()->startHmiForSimulation(name, packPath, error);
}

void PLC_Project::stopHmiForSimulation()
{
    if (supportsHmi)
        SimProcessManager::instance()->stopHmiForSimulation(name);
}

bool PLC_Project::isHmiSimulationRunning() const
{
    return SimProcessManager::instance()->isHmiSimulationRunning(name);
}

void PLC_Project::showHmiForSimulation()
{
    const RunningCommands::Scope running(runningCommands());
    QString error;
    if (!startHmiForSimulation(&error)) {
        ModernMessageBox::warning(nullptr, tr("HMI"), error, QMessageBox::Ok);
        return;
    }
    const quint16 port = SimProcessManager::instance()->httpPort(name);
    if (port != 0)
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
}

void PLC_Project::onOpenHmiScreen(bool)
{
    showHmiForSimulation();
}

void PLC_Project::onCloseHmiScreen(bool)
{
    stopHmiForSimulation();
}

bool PLC_Project::hmiSimulationBlocked(QString *error) const
{
    // The HMI frame lives in the designer's library: it is reached by its commands.
    const std::optional<bool> blocked = m_hmiFrame ? IdeCommands::hmiSimulationBlocked(m_hmiFrame, error)
                                                   : std::optional<bool>();
    if (!blocked) {
        if (error)
            *error = tr("This PLC has no HMI.");
        return true;
    }
    return *blocked;
}

void PLC_Project::onStartPlcAndHmiSimulation(bool)
{
    if (!m_hmiFrame)
        return;
    const RunningCommands::Scope running(runningCommands());
    QString error;
    // The HMI is checked before anything starts: a PLC started for an HMI that
    // cannot run would be left running with a box about the HMI.
    if (hmiSimulationBlocked(&error)) {
        ModernMessageBox::warning(nullptr, tr("HMI"), error, QMessageBox::Ok);
        return;
    }
    if (startVirUvuulation(&error)) {
        showHmiForSimulation();
        return;
    }
    if (!error.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Simulation fail"), error, QMessageBox::Ok);
}
