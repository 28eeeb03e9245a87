/*
 * Runs the PLC simulator as a separate process and, beside it, one palisade runtime for each PLC
 * whose HMI is shown. acquireInstancePort() starts the simulator if its control port is silent,
 * asks it for an instance and caches the data port. startHmiForSimulation() builds the shared
 * memory name from that port, so the instance has to come first. releaseInstance() takes back both
 * for one PLC, shutdown() for all. m_mutex guards the port cache, the simulator's identity and the
 * Modbus TCP slave records, but not the runtime table.
 */
#include "SimProcessManager.h"

#include <foundation/cosim/CoSimLayout.h>

#include <foundation/link/PlcFileInfo.h>
#include <foundation/link/SocketTables.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {
constexpr int ProbeConnectMs = 500;
constexpr int ProbeDisconnectMs = 200;
constexpr int ControlConnectMs = 3000;
constexpr int ControlWriteMs = 1000;
constexpr int ControlReplyMs = 5000;
// A loaded machine may take seconds to start the simulator's window and port.
constexpr int StartProbes = 200;
constexpr int ShutdownProbes = 30;
// The pause sets the patience of the polling loops: 200 start probes last about 20 s, 150 runtime
// passes about 15 s, 30 shutdown probes about 3 s, plus the time of the probes themselves.
constexpr int ProbeSleepMs = 100;
constexpr int ShutdownExitMs = 2000;
constexpr int ReapPollMs = 200;
constexpr int RuntimeStartMs = 3000;
constexpr int RuntimeReadyPasses = 150;
constexpr int RuntimeStopMs = 2000;
// palisade's exit code when another program holds its pack or one of the ports it was given.
constexpr int RuntimeHeldByAnotherExit = 3;
// A port the system had free may be taken by another program before the runtime binds it.
constexpr int RuntimeStartAttempts = 3;
// The simulator's answer to a command that would replace, destroy or end another IDE's simulation.
constexpr char HeldByAnotherReply[] = "ERR:held";

QString programName(const char *base)
{
#ifdef Q_OS_WIN
    return QString::fromLatin1(base) + QStringLiteral(".exe");
#else
    return QString::fromLatin1(base);
#endif
}

// A co-simulation runtime ends with the IDE that started it, also when the
// IDE is killed or crashes: nobody else would ever stop it.
class RuntimeProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    // The kernel ties the request to the thread that started the child, not to the whole IDE: a
    // runtime started from a short-lived thread would get SIGTERM when that thread ends.
    void setupChildProcess() override
    {
#ifdef Q_OS_LINUX
        // Runs in the child between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != m_parent)
            ::_exit(127);  // the IDE was gone before the request took hold
#endif
    }

private:
#ifdef Q_OS_LINUX
    // Read in the IDE when the object is built; in the child getpid() would give the child's own
    // number.
    const pid_t m_parent = ::getpid();
#endif
};

void disconnectSocket(QTcpSocket &socket)
{
    socket.disconnectFromHost();
    // With nothing left to write the socket is unconnected at once, and there is no disconnect to
    // wait for.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(ProbeDisconnectMs);
}

// Whether a socket of this machine holds the loopback port: listening on it (or on every address), connected from
// it, or a closed connection of it waiting out its TIME_WAIT, any of which would keep a runtime from binding it or
// answer for a runtime that is not ours. One bind asks the kernel about this port alone: the machine's whole socket
// table, which any account can make long, is not read on the window's thread.
bool loopbackPortTaken(quint16 port)
{
    // SOCK_CLOEXEC keeps the probe out of a child process that another thread starts at this
    // moment.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without a socket nothing can be asked, and the port counts as taken.
    if (probe < 0)
        return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // SO_REUSEADDR stays unset: with it the bind would succeed over connections in TIME_WAIT and
    // the port would look free.
    const bool taken = ::bind(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0;
    ::close(probe);
    // The probe never listened, so closing it leaves nothing behind that would hold the port.
    return taken;
}

// Two ports the system has free on the loopback, asked for together so that they differ.
bool freeLoopbackPorts(quint16 *first, quint16 *second)
{
    QTcpServer one;
    QTcpServer two;
    one.setProxy(QNetworkProxy::NoProxy);
    two.setProxy(QNetworkProxy::NoProxy);
    if (!one.listen(QHostAddress::LocalHost, 0) || !two.listen(QHostAddress::LocalHost, 0))
        return false;
    *first = one.serverPort();
    *second = two.serverPort();
    // Both servers close on return, and until palisade binds the ports another program can get
    // them. startHmiForSimulation() starts again in that case.
    return true;
}
} // namespace

// The object belongs to the thread of the first call, on which its timer and its child processes
// depend. It is not deleted here, so the simulator is ended through shutdown(), not by a
// destructor.
SimProcessManager *SimProcessManager::instance()
{
    static SimProcessManager *manager = new SimProcessManager;
    return manager;
}

SimProcessManager::SimProcessManager(QObject *parent)
    : QObject(parent)
    , m_reapTimer(this)
{
    m_reapTimer.setInterval(ReapPollMs);
    // Polls for the end of the simulator this IDE started. Once it is collected, the polling stops
    // and everything that depended on it is cleared away.
    connect(&m_reapTimer, &QTimer::timeout, this, [this] {
        if (!m_simulator.reap())
            return;
        m_reapTimer.stop();
        stopBesideSimulator();
    });
}

SimProcessManager::~SimProcessManager() = default;

QString SimProcessManager::programDir() const
{
    return m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
}

QString SimProcessManager::sanitizeName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("plc") : out;
}

// startHmiForSimulation() compares this name with the one a running runtime was given, to tell
// whether that runtime still belongs to the present instance.
QString SimProcessManager::sharedMemoryName(const QString &plcName, quint16 dataPort)
{
    return QString::fromStdString(cosim::sectionKey(plcName.toUtf8().toStdString(), dataPort));
}

QString SimProcessManager::cosimPackPath(const QString &plcName)
{
    // The user's runtime folder is private to the user, unlike the shared temporary folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("quorvantis-cosim/%1/HMI.zip").arg(sanitizeName(plcName)));
}

// A PLC named "a:b" would turn the three fields of CREATE_INSTANCE into four. An empty text
// passes.
bool SimProcessManager::isSendableField(const QString &text)
{
    // The server splits its lines at ':' and ends them at a line feed.
    for (const QChar c : text) {
        if (c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString SimProcessManager::defaultTransferKeyFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("Quorvantis/private.ini"));
}

// The key is fetched once and kept. A failure leaves it empty, so the next call tries again, and
// launchRuntime() then starts the runtime without the variable.
QByteArray SimProcessManager::transferKey()
{
    if (m_transferKey.isEmpty()) {
        QString problem;
        m_transferKey = ensurePrivateTransferKey(m_keyFile.isEmpty() ? defaultTransferKeyFile() : m_keyFile, &problem);
        if (m_transferKey.isEmpty())
            qWarning() << "No pack transfer key:" << problem;
    }
    return m_transferKey;
}

QString SimProcessManager::simulatorExecutablePath() const
{
    return QDir(programDir()).filePath(programName("QuorvantisSIM"));
}

QString SimProcessManager::runtimeExecutablePath(QString *error) const
{
    const QString path = QDir(programDir()).filePath(programName("palisade"));
    if (QFileInfo::exists(path))
        return path;
    if (error)
        *error = tr("palisade was not found at %1.").arg(QDir::toNativeSeparators(path));
    return QString();
}

bool SimProcessManager::isPortOpen(int port)
{
    // Callers pass 0 or -1 for a PLC without a known port; that counts as closed without a probe.
    if (port < 1)
        return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    // The probe is a full connection: the listener sees a client that comes and leaves without
    // sending a line.
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(ProbeConnectMs))
        return false;
    disconnectSocket(socket);
    return true;
}

// Opens one connection per command. True means only that the exchange took place, so callers must
// still look for OK or ERR in the reply. On failure the reply is left as it was. Names in the
// command must have passed isSendableField().
bool SimProcessManager::sendControlCommand(const QString &command, QString *reply, bool waitForReply,
                                           ProcessIdentity *answerer)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_controlPort));
    if (!socket.waitForConnected(ControlConnectMs)) {
        qCritical() << "Failed to connect to simulation container:" << socket.errorString();
        return false;
    }
    socket.write(command.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(ControlWriteMs)) {
        qCritical() << "Failed to write command to container";
        return false;
    }
    if (!waitForReply) {
        if (reply)
            reply->clear();
        disconnectSocket(socket);
        return true;
    }
    if (!socket.waitForReadyRead(ControlReplyMs)) {
        qCritical() << "Timeout waiting for container response";
        disconnectSocket(socket);
        return false;
    }
    const QString text = QString::fromUtf8(socket.readAll()).trimmed();
    if (reply)
        *reply = text;
    // Asked before the disconnect, which clears the socket's addresses and ports.
    if (answerer)
        *answerer = ProcessIdentity::ofConnectionPeer(socket.peerAddress(), socket.peerPort(), socket.localAddress(),
                                                      socket.localPort());
    disconnectSocket(socket);
    return true;
}

bool SimProcessManager::ensureSimulatorRunning()
{
    // An answering control port is enough: a simulator started by another IDE is used as well, and
    // no exit watch is set up for it.
    if (isPortOpen(m_controlPort))
        return true;
    const QString program = simulatorExecutablePath();
    if (!QFileInfo::exists(program)) {
        qWarning() << "Simulation executable not found at:" << program;
        return false;
    }
    m_simulator.reap();
    {
        // A new simulator serves no slave yet.
        QMutexLocker lock(&m_mutex);
        m_modbusTcpSlave = {};
        m_displacedModbusTcpSlaves.clear();
    }
    QStringList arguments;
    if (!m_simulatorLanguage.isEmpty())
        arguments = QStringList{QStringLiteral("--language"), m_simulatorLanguage};
    QString reason;
    const qint64 pid = m_simulator.start(program, arguments, programDir(), &reason);
    if (pid == 0) {
        qCritical() << "Failed to start simulation process:" << program << reason;
        return false;
    }
    // Queued: the start may run on a worker, the timer lives on this object's thread.
    QMetaObject::invokeMethod(this, &SimProcessManager::watchForSimulatorExit, Qt::QueuedConnection);
    // Looks for both outcomes in each round, so a simulator that dies at once is reported at once
    // instead of after the full 20 s. When the probes run out, the process is left running and the
    // exit watch stays on.
    for (int i = 0; i < StartProbes; ++i) {
        QThread::msleep(ProbeSleepMs);
        if (isPortOpen(m_controlPort)) {
            qDebug() << "QuorvantisSIM started, pid" << pid;
            return true;
        }
        if (m_simulator.reap()) {
            qCritical() << "QuorvantisSIM ended before its management port" << m_controlPort << "was ready";
            return false;
        }
    }
    qCritical() << "QuorvantisSIM started but management port" << m_controlPort << "not ready";
    return false;
}

// Returns the instance's data port or -1. The problem text is filled only when another IDE holds
// the name; other failures go to the log.
int SimProcessManager::acquireInstancePort(const QString &plcName, const QString &plcType, QString *problem)
{
    if (!isSendableField(plcName) || !isSendableField(plcType)) {
        qCritical() << "PLC name or type cannot be sent to the simulator (':' or a control character):"
                    << plcName << plcType;
        return -1;
    }
    QMutexLocker lock(&m_mutex);
    const auto cached = m_portCache.constFind(plcName);
    if (cached != m_portCache.cend()) {
        const int port = cached.value();
        // The probe can block for half a second, so other users of the cache are let in meanwhile.
        lock.unlock();
        const bool open = isPortOpen(port);
        lock.relock();
        // Another thread may have dropped or replaced the entry during the probe; the port is
        // returned only if it is still the cached one.
        if (open && m_portCache.value(plcName, -1) == port)
            return port;
        qWarning() << "Cached simulation port invalid for" << plcName << "port" << port << "- recreating instance";
        m_portCache.remove(plcName);
    }
    // ensureSimulatorRunning() takes m_mutex itself and may wait for many seconds.
    lock.unlock();
    if (!ensureSimulatorRunning()) {
        qCritical() << "Cannot start simulation container.";
        return -1;
    }
    // Held through the exchange, so that creations go out one at a time and the port and the
    // simulator's identity are stored together.
    lock.relock();
    QString reply;
    ProcessIdentity simulator;
    if (!sendControlCommand(QStringLiteral("CREATE_INSTANCE:%1:%2").arg(plcName, plcType), &reply, true, &simulator))
        return -1;
    if (reply.startsWith(QLatin1String("OK:"))) {
        bool ok = false;
        // "OK:5021" gives 5021. "OK:0" or "OK:x" fails the check below and ends in the error path.
        const int port = reply.mid(reply.indexOf(QLatin1Char(':')) + 1).toInt(&ok);
        if (ok && port > 0) {
            m_portCache.insert(plcName, port);
            m_simulatorProcess = simulator;
            qDebug() << "Simulation instance created for" << plcName << "on port" << port;
            return port;
        }
    }
    qCritical() << "Container returned error or invalid port:" << reply;
    if (reply == QLatin1String(HeldByAnotherReply) && problem)
        *problem = tr("the simulator runs a PLC named \"%1\" for another IDE; stop that simulation or give this PLC "
                      "another name").arg(plcName);
    return -1;
}

// Returns the PLC that loses the slave, or nothing if no other PLC had it. With A, B and C taking
// over in turn, C gets B back and the list holds A, B; if A then takes over again, it gets C and
// the list becomes B, C.
std::optional<SimProcessManager::ModbusTcpSlave> SimProcessManager::takeOverModbusTcpSlave(const QString &plcName,
                                                                                            int port)
{
    QMutexLocker lock(&m_mutex);
    // A PLC that holds the slave must not stand among the displaced ones too, or releaseInstance()
    // could hand the slave back to it after its release.
    forgetDisplacedSlave(plcName);
    const ModbusTcpSlave before = m_modbusTcpSlave;
    m_modbusTcpSlave = {plcName, port};
    // The same PLC taking over again only updates its port.
    if (before.plcName.isEmpty() || before.plcName == plcName)
        return std::nullopt;
    m_displacedModbusTcpSlaves.append(before);
    return before;
}

// The caller must hold m_mutex. The others keep their order, on which releaseInstance() relies to
// find the latest one.
void SimProcessManager::forgetDisplacedSlave(const QString &plcName)
{
    m_displacedModbusTcpSlaves.erase(std::remove_if(m_displacedModbusTcpSlaves.begin(), m_displacedModbusTcpSlaves.end(),
                                                    [&](const ModbusTcpSlave &s) { return s.plcName == plcName; }),
                                     m_displacedModbusTcpSlaves.end());
}

// The local records are dropped first and stay dropped, even if the simulator then refuses or
// cannot be reached; false tells of that.
bool SimProcessManager::releaseInstance(const QString &plcName)
{
    {
        QMutexLocker lock(&m_mutex);
        m_portCache.remove(plcName);
        forgetDisplacedSlave(plcName);
        // The slave goes back to the PLC displaced last: with A, B in the list and C released, B
        // becomes the holder and A remains.
        if (m_modbusTcpSlave.plcName == plcName)
            m_modbusTcpSlave = m_displacedModbusTcpSlaves.isEmpty() ? ModbusTcpSlave{} : m_displacedModbusTcpSlaves.takeLast();
    }
    // The runtime goes before the instance whose section it reads. The lock is already free, as
    // the stop can take seconds.
    stopHmiForSimulation(plcName);
    if (!isSendableField(plcName)) {
        qWarning() << "DESTROY_INSTANCE send failed for" << plcName << "(name cannot be sent)";
        return false;
    }
    // Awaiting the answer keeps the line open until the simulator has seen whose it is; a refusal is no release.
    QString reply;
    if (sendControlCommand(QStringLiteral("DESTROY_INSTANCE:%1").arg(plcName), &reply, true)
        && reply == QLatin1String("OK")) {
        qDebug() << "Released simulation instance for:" << plcName;
        return true;
    }
    qWarning() << "DESTROY_INSTANCE failed for" << plcName << reply;
    return false;
}

void SimProcessManager::watchForSimulatorExit()
{
    // Starting a running timer would begin its interval anew, so repeated calls leave it alone.
    if (!m_reapTimer.isActive())
        m_reapTimer.start();
}

void SimProcessManager::stopBesideSimulator()
{
    // An HMI runtime of a co-simulation reads its PLC's section of the simulator: it has nothing left to show.
    const QStringList names = m_runtimes.keys();
    // Runs over a copy of the names, because waiting for a process lets its finished handler work
    // on m_runtimes.
    for (const QString &name : names)
        stopHmiForSimulation(name);
    // Taken only after the stops, each of which may wait up to 4 s.
    QMutexLocker lock(&m_mutex);
    m_portCache.clear();
    m_modbusTcpSlave = {};
    m_displacedModbusTcpSlaves.clear();
}

// An empty result means that the simulation is still there. The simulator is checked first, then
// this PLC's port.
QString SimProcessManager::simulationGoneReason(const QString &plcName)
{
    int port = 0;
    ProcessIdentity simulator;
    {
        QMutexLocker lock(&m_mutex);
        port = m_portCache.value(plcName, 0);
        simulator = m_simulatorProcess;
    }
    // A held (stopped, swapped out) simulator is still there: the kernel takes connections for it. Where its
    // process could not be told, what its ports take stands for it.
    const bool exited = simulator.isKnown() ? !simulator.isRunning() : !isPortOpen(m_controlPort);
    if (exited)
        return tr("the simulator has exited");
    // Asking for the port by process keeps another program that has since taken the same port from
    // passing as the PLC.
    const bool holds = simulator.isKnown() ? processListensOn(simulator.pid, quint16(port)) : isPortOpen(port);
    // Without a cached port there is no PLC to miss, and nothing is reported.
    if (port > 0 && !holds)
        return tr("the simulator no longer holds its PLC");
    return QString();
}

// Only the cache forgets: the simulator is told nothing, and the next acquireInstancePort() asks
// it for the instance again.
void SimProcessManager::forgetCachedPort(const QString &plcName)
{
    QMutexLocker lock(&m_mutex);
    if (m_portCache.remove(plcName) > 0)
        qDebug() << "Forgot cached simulation port for:" << plcName;
}

// Starts at an offset hashed from the name and walks on with wrap-around: with 10 ports and a hash
// offset of 8, it tries 8, 9, 0, 1 and so on.
quint16 SimProcessManager::pickTransferPort(const QString &plcName) const
{
    // The fixed seed makes a PLC start from the same port each time, as long as the port range is
    // unchanged.
    const uint h = qHash(plcName, 0) % uint(TransferPortCount);
    for (int i = 0; i < TransferPortCount; ++i) {
        const quint16 candidate = quint16(m_firstTransferPort + int((h + uint(i)) % uint(TransferPortCount)));
        bool taken = false;
        for (auto it = m_runtimes.cbegin(); it != m_runtimes.cend(); ++it) {
            // A runtime that was just launched may not have bound its port yet, so the table is
            // asked as well as the system.
            if (it.key() != plcName && it->running && it->transferPort == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken && !loopbackPortTaken(candidate))
            return candidate;
    }
    // With every candidate taken the hashed port is returned all the same, and the launch shows
    // whether it can be used.
    return quint16(m_firstTransferPort + int(h));
}

// Blocks until the runtime listens on its transfer port or has failed; true is returned only in
// the first case.
bool SimProcessManager::startHmiForSimulation(const QString &plcName, const QString &packPath, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (plcName.isEmpty())
        return fail(tr("PLC name is empty."));
    if (packPath.isEmpty() || !QFileInfo::exists(packPath))
        return fail(tr("HMI pack was not found."));

    quint16 dataPort = 0;
    {
        QMutexLocker lock(&m_mutex);
        dataPort = quint16(m_portCache.value(plcName, 0));
    }
    // Not an error: the runtime is still started, with a section name built from port 0.
    if (dataPort == 0)
        qWarning() << "No simulated PLC instance for" << plcName << "- the runtime finds no co-simulation memory";
    const QString section = sharedMemoryName(plcName, dataPort);
    RuntimeEntry &entry = m_runtimes[plcName];
    if (entry.process && entry.process->state() != QProcess::NotRunning) {
        // A runtime of the PLC's earlier instance reads a section that is gone.
        if (entry.section == section) {
            entry.running = true;
            return true;
        }
        entry.running = true;  // so that the stop ends it
        stopHmiForSimulation(plcName);
    }
    QString notFound;
    const QString program = runtimeExecutablePath(&notFound);
    if (program.isEmpty())
        return fail(notFound);

    for (int attempt = 1;; ++attempt) {
        const RuntimeStart outcome = launchRuntime(plcName, program, packPath, section, error);
        // Only a held pack or port is worth another try; other failures end the loop at once. A
        // third held start returns false, with the error text of that last attempt.
        if (outcome != RuntimeStart::HeldByAnother || attempt == RuntimeStartAttempts)
            return outcome == RuntimeStart::Ready;
        qWarning() << "palisade of" << plcName << "found its pack or a port taken by another program - starting it again";
    }
}

// Makes one attempt: clears the old process, settles the ports, starts palisade and waits until it
// listens. The result separates a conflict with another program, which the caller retries, from a
// plain failure.
SimProcessManager::RuntimeStart SimProcessManager::launchRuntime(const QString &plcName, const QString &program,
                                                                 const QString &packPath, const QString &section,
                                                                 QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return RuntimeStart::Failed;
    };
    RuntimeEntry &entry = m_runtimes[plcName];
    if (entry.process) {
        entry.process->deleteLater();
        entry.process = nullptr;
    }
    // The port of an earlier run is kept while it can still be bound, so a restarted runtime is
    // normally found where it was.
    if (entry.transferPort != 0 && loopbackPortTaken(entry.transferPort)) {
        qWarning() << "Transfer port" << entry.transferPort << "of" << plcName
                   << "is held by another program or by closed connections - choosing another";
        entry.transferPort = 0;
    }
    if (entry.transferPort == 0)
        entry.transferPort = pickTransferPort(plcName);
    // A copy for the wait below, where events run and the entry may change.
    const quint16 port = entry.transferPort;
    if (!freeLoopbackPorts(&entry.httpPort, &entry.wsPort))
        return fail(tr("No free port for the web display of palisade."));

    auto *process = new RuntimeProcess(this);
    process->setProgram(program);
    process->setWorkingDirectory(programDir());
    // Nobody reads the runtime's output here: kept in pipes it would fill them
    // (blocking the runtime) or pile up in the IDE's memory for as long as it runs.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setArguments({QStringLiteral("--pack"), packPath, QStringLiteral("--http-port"),
                           QString::number(entry.httpPort), QStringLiteral("--ws-port"), QString::number(entry.wsPort),
                           QStringLiteral("--transfer-port"), QString::number(port)});
    // Starts from the IDE's own environment; a set with only the variables below would leave the
    // runtime without things such as its search path.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HMI_LOCAL_SHM_NAME"), section);
    // The key travels in the environment and not among the arguments, which process listings show.
    const QByteArray key = transferKey();
    if (!key.isEmpty())
        env.insert(QStringLiteral("HMI_TRANSFER_KEY"), QString::fromLatin1(key));
    const QString drivers = QDir(programDir()).filePath(QStringLiteral("drivers"));
    // Without a drivers folder the variable is not touched, so a value inherited from the IDE's
    // environment stays in force.
    if (QFileInfo(drivers).isDir())
        env.insert(QStringLiteral("TARNLINK_ROOT"), drivers);
    process->setProcessEnvironment(env);

    entry.process = process;
    entry.section = section;
    // Set before the start, so that a process that ends early finds the flag set and its finished
    // handler can clear it.
    entry.running = true;
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this, plcName, process] {
        const auto it = m_runtimes.find(plcName);
        // A late signal from a replaced process must not mark its successor as stopped, hence the
        // comparison.
        if (it != m_runtimes.end() && it->process == process)
            it->running = false;
    });

    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(RuntimeStartMs)) {
        m_runtimes[plcName].running = false;
        return fail(tr("Failed to start palisade."));
    }
    const qint64 pid = process->processId();
    for (int pass = 0; pass < RuntimeReadyPasses; ++pass) {
        // Events run between the probes, so the entry is looked up afresh.
        if (!m_runtimes[plcName].process || process->state() == QProcess::NotRunning) {
            m_runtimes[plcName].running = false;
            // The exit code means something only after a normal exit. Ending normally with 3 leads
            // to another attempt; a crash or another code is a failure.
            const bool held = process->exitStatus() == QProcess::NormalExit
                              && process->exitCode() == RuntimeHeldByAnotherExit;
            // Called for the error text alone; the result is chosen in the next statement.
            fail(tr("palisade exited before the transfer port was ready."));
            return held ? RuntimeStart::HeldByAnother : RuntimeStart::Failed;
        }
        // The first test shows that somebody answers, the second that it is this very process and
        // not another program on the port.
        if (isPortOpen(port) && processListensOn(pid, port))
            return RuntimeStart::Ready;
        QThread::msleep(ProbeSleepMs);
        // Keeps the window alive during the wait, but also lets its handlers call into this
        // object, for instance to stop this runtime.
        QCoreApplication::processEvents();
    }
    m_runtimes[plcName].running = false;
    // A runtime that is not ready in time would go on holding its pack and ports, so it is ended
    // here.
    process->kill();
    process->waitForFinished(RuntimeStopMs);
    return fail(tr("palisade started but port %1 is not ready.").arg(port));
}

void SimProcessManager::stopHmiForSimulation(const QString &plcName)
{
    const auto it = m_runtimes.find(plcName);
    if (it == m_runtimes.end() || !it->running)
        return;
    // Cleared before the wait, so that isHmiSimulationRunning() already answers false while the
    // process is still ending.
    it->running = false;
    QProcess *process = it->process;
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // Asks first and kills after 2 s, so the call can block for about 4 s. The entry stays with
    // its ports for the next launch.
    process->terminate();
    if (!process->waitForFinished(RuntimeStopMs)) {
        process->kill();
        process->waitForFinished(RuntimeStopMs);
    }
}

bool SimProcessManager::isHmiSimulationRunning(const QString &plcName) const
{
    const auto it = m_runtimes.constFind(plcName);
    return it != m_runtimes.cend() && it->running && it->process && it->process->state() != QProcess::NotRunning;
}

quint16 SimProcessManager::transferPort(const QString &plcName) const
{
    // value() does not add an entry for an unknown name. For a stopped runtime the last port is
    // still returned.
    return m_runtimes.value(plcName).transferPort;
}

quint16 SimProcessManager::httpPort(const QString &plcName) const
{
    return m_runtimes.value(plcName).httpPort;
}

quint16 SimProcessManager::wsPort(const QString &plcName) const
{
    return m_runtimes.value(plcName).wsPort;
}

void SimProcessManager::shutdown()
{
    // The runtimes go first, as they read the simulator's memory; this holds even if the simulator
    // itself then runs on.
    stopBesideSimulator();
    if (!isPortOpen(m_controlPort)) {
        // Nobody listens, so there is no one to ask; a child that has already ended is still
        // collected.
        m_simulator.reap();
        return;
    }
    QString reply;
    if (sendControlCommand(QStringLiteral("SHUTDOWN"), &reply, true))
        qDebug() << "SHUTDOWN sent to QuorvantisSIM, response:" << reply;
    else
        qWarning() << "SHUTDOWN to QuorvantisSIM failed or timed out:" << reply;
    // A refusal leaves the simulator to the other IDE, and waiting for its port to close would be
    // in vain.
    if (reply == QLatin1String(HeldByAnotherReply)) {
        qInfo("QuorvantisSIM runs on: it holds another IDE's simulation");
        return;
    }
    // Also runs after a failed or unanswered command, since the simulator may be closing all the
    // same. It gives up after 30 pauses, about 3 s.
    for (int i = 0; isPortOpen(m_controlPort); ++i) {
        if (i == ShutdownProbes) {
            qWarning() << "QuorvantisSIM still listening after SHUTDOWN";
            break;
        }
        QThread::msleep(ProbeSleepMs);
    }
    // It closes its port before it has quite ended.
    if (!m_simulator.waitForExit(ShutdownExitMs))
        qWarning() << "QuorvantisSIM still running after SHUTDOWN";
}
