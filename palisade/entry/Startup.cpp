#include "Startup.h"

#include "DataThread.h"
#include "HmiFileTransfer.h"
#include "HmiPackWatcher.h"
#include "PortWait.h"

#include <services/common/ListenAddress.h>
#include <palisade/shell/PackClaim.h>
#include <palisade/shell/PackLocation.h>
#include <palisade/shell/RuntimeConfig.h>
#include <palisade/shell/RuntimeLog.h>

#include <palisade/engine/Engine.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/presentation/RuntimeQmlTypes.h>
#include <palisade/presentation/ScreenBridge.h>
#include <palisade/providers/AlarmBeep.h>

#include <foundation/link/PlcFileInfo.h>

#include <hmi-schema/HmiPrivateFolder.h>
#include <hmi-schema/HmiResources.h>
#include <hmi-schema/HmiSecretHash.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace Hmi {

QString defaultPackPath()
{
    const QString folder = privatePackFolderPath();
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("HMI"));
}

bool isPackSlotFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    if (qEnvironmentVariableIsSet("HMI_PACK_SLOT"))
        return true;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return clean == QLatin1String("/userdata/hmi") || clean == QLatin1String("/opt/hmi/pack");
}

QString startupRuntimeJsonPath(const QString &packPath)
{
    const QFileInfo info(packPath);
    if (info.isFile()) {
        const QDir folder = info.absoluteDir();
        if (info.fileName() == QLatin1String("HMI") && folder.exists(QStringLiteral("index.json")))
            return QString();
        return folder.filePath(QStringLiteral("runtime.json"));
    }
    return QDir(info.absoluteFilePath()).filePath(QStringLiteral("runtime.json"));
}

QString pathWithFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return path;
    const QString native = QDir::toNativeSeparators(folder);
    const QChar separator = QDir::listSeparator();
    if (path.split(separator).contains(native))
        return path;
    return path.isEmpty() ? native : native + separator + path;
}

namespace {

void makeQtReachable()
{
    const QString plugins = QLibraryInfo::location(QLibraryInfo::PluginsPath);
    if (!plugins.isEmpty())
        QCoreApplication::addLibraryPath(plugins);
    const QString binaries = QLibraryInfo::location(QLibraryInfo::BinariesPath);
    if (binaries.isEmpty())
        return;
    const QString oldPath = QString::fromLocal8Bit(qgetenv("PATH"));
    const QString newPath = pathWithFolder(oldPath, binaries);
    if (newPath != oldPath)
        qputenv("PATH", newPath.toLocal8Bit());
}

void seedDefaultPack(const QString &defaultPack, const QString &seedFolder)
{
    if (!QFileInfo(seedFolder).isDir()) {
        logInfo(QStringLiteral("sim pack seed skipped (no res/golden; use IDE download)"));
        return;
    }
    QString error;
    if (ensurePrivatePackFolder(&error).isEmpty() || !seedSimPack(defaultPack, seedFolder, &error))
        logWarn(error.isEmpty() ? QStringLiteral("sim pack seed skipped") : error);
}

int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that the teardown runs: the
// engine stops on its thread and an extracted pack folder is removed.
void quitOnStopSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier]() {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_stopPipe[0], &byte, 1);
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Every display, request and service client holds a descriptor: the soft limit that many systems
// start a program with (1,024) would refuse them long before the hard limit the system allows.
void raiseOpenFileLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    const rlim_t soft = files.rlim_cur;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
        const int error = errno;
        logWarn(QStringLiteral("open file limit stays at %1: %2").arg(soft).arg(QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    logInfo(QStringLiteral("open file limit raised from %1 to %2").arg(soft).arg(files.rlim_max));
}

// A new pack becomes a reload-from on the engine's thread.
void requestReload(Engine *engine, const QString &path)
{
    UiEvent event;
    event.type = UiReloadFrom;
    event.channel = QStringLiteral("local");
    event.elementId = path;
    engine->enqueueUiEvent(event);
}

QString onOff(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// The exit code of a runtime that stops because another program holds its pack or one of its ports.
constexpr int kHeldByAnother = 3;

// How long a runtime that stops may take to let go of its pack: one started again at once waits for it.
constexpr int kStoppingRuntimeMs = 5000;

// Whether two paths name one file (a hard link names the file another path names).
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// False when another runtime still holds the pack after waitMs.
bool claimWithin(PackClaim &claim, const QString &path, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (claim.claim(path) == PackClaim::TakenByAnother) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Rather than run without that listener, beside whoever holds the port.
int stopForTakenPort(quint16 port, const QString &role)
{
    logError(QStringLiteral("port %1 (%2) is taken by another program: this one stops before it starts its services")
                 .arg(port)
                 .arg(role));
    return kHeldByAnother;
}

constexpr int kMaxPasswordBytes = 1024;

bool asksToSetUnlockPassword(int argc, char **argv)
{
    for (int i = 1; i < argc && qstrcmp(argv[i], "--") != 0; ++i) {
        if (qstrcmp(argv[i], "--set-unlock-password") == 0)
            return true;
    }
    return false;
}

bool asksForNoLocal(int argc, char **argv)
{
    for (int i = 1; i < argc && qstrcmp(argv[i], "--") != 0; ++i) {
        if (qstrcmp(argv[i], "--no-local") == 0)
            return true;
    }
    return false;
}

// Why the runtime draws off screen: it shows no local window, or there is no display to show
// one on. A platform the user chose is kept.
enum class OffscreenReason { None, NoLocal, NoDisplay };

OffscreenReason offscreenReason(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return OffscreenReason::None;
    if (asksForNoLocal(argc, argv))
        return OffscreenReason::NoLocal;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return OffscreenReason::NoDisplay;
    return OffscreenReason::None;
}

// One line of standard input without its line end; not echoed on a terminal.
QByteArray readSecretLine()
{
    termios saved = {};
    const bool quiet = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        std::fputs("Transfer unlock password: ", stderr);
        std::fflush(stderr);
    }
    QFile input;
    QByteArray line;
    if (input.open(stdin, QIODevice::ReadOnly))
        line = input.readLine(kMaxPasswordBytes + 3);
    if (quiet) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Stores the salted hash of the password read from standard input where the
// runtime reads its transfer unlock from, and ends; no display is opened.
int setUnlockPassword(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    addRuntimeOptions(parser);
    parser.process(app);
    const QByteArray password = readSecretLine();
    const auto fail = [](const QString &why) {
        std::fprintf(stderr, "set-unlock-password: %s\n", qPrintable(why));
        return 1;
    };
    if (password.isEmpty())
        return fail(QStringLiteral("no password on standard input"));
    if (password.size() > kMaxPasswordBytes)
        return fail(QStringLiteral("the password is longer than %1 bytes").arg(kMaxPasswordBytes));
    const QString path = runtimePrivateSettingsPath();
    if (path.isEmpty())
        return fail(QStringLiteral("no configuration folder for the private settings"));
    const QString problem =
        writePrivateSetting(path, transferUnlockHashName(), makeSecretHash(QString::fromUtf8(password)));
    if (!problem.isEmpty())
        return fail(problem);
    std::printf("transfer unlock password set in %s\n", qPrintable(path));
    return 0;
}

} // namespace

int runRuntime(int argc, char **argv)
{
    if (asksToSetUnlockPassword(argc, argv))
        return setUnlockPassword(argc, argv);
    initSchemaResources();
    // A web-only runtime on a panel server has no display: the engine still draws (fonts,
    // captures), so the GUI application runs on the platform that needs none.
    const OffscreenReason offscreen = offscreenReason(argc, argv);
    if (offscreen != OffscreenReason::None)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("palisade"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("main_1.0.5.202611101817").trimmed());
    makeQtReachable();
    raiseOpenFileLimit();
    // Before anything starts: a stop asked for during start-up is served by the event loop's first
    // turn, so the teardown still runs.
    quitOnStopSignals(app);

    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString resDir = appDir.filePath(QStringLiteral("res"));
    const QString seedFolder = QDir(resDir).filePath(QStringLiteral("golden"));
    const QString defaultPack = defaultPackPath();

    RuntimeConfig config = parseCommandLine(app);
    QString unlockProblem;
    config.transferUnlockHash = readPrivateSetting(runtimePrivateSettingsPath(), transferUnlockHashName(), &unlockProblem);
    if (!unlockProblem.isEmpty())
        logWarn(QStringLiteral("transfer unlock setting ignored: %1").arg(unlockProblem));
    QString packPath = config.packPath;
    if (packPath.isEmpty())
        packPath = QString::fromLocal8Bit(qgetenv("HMI_PACK"));
    if (packPath.isEmpty())
        packPath = defaultPack;
    if (!defaultPack.isEmpty() && (packPath == defaultPack || QFileInfo(packPath).absoluteFilePath() == defaultPack)) {
        seedDefaultPack(defaultPack, seedFolder);
        packPath = defaultPack;
    }
    packPath = QFileInfo(packPath).absoluteFilePath();
    QString transferTarget = defaultPack;

    bool idle = false;
    const bool slotMode = isPackSlotFolder(packPath);
    if (slotMode) {
        transferTarget = QDir(QDir::cleanPath(packPath)).absoluteFilePath(QStringLiteral("HMI"));
        if (!isZipFile(transferTarget) && !defaultPack.isEmpty() && defaultPack != transferTarget
            && isZipFile(defaultPack)) {
            QFile::remove(transferTarget);
            QDir().mkpath(QFileInfo(transferTarget).absolutePath());
            if (!QFile::copy(defaultPack, transferTarget))
                logWarn(QStringLiteral("failed to persist temp project to %1").arg(transferTarget));
        }
        if (isZipFile(transferTarget)) {
            packPath = transferTarget;
            logInfo(QStringLiteral("persisted project %1").arg(transferTarget));
        } else {
            logInfo(QStringLiteral("no downloaded project, idle screen"));
            idle = true;
        }
    }
    // One runtime to a pack: a second would open its history and start its services under the same names. The
    // zip that uploads replace is claimed by its folder, which stays when an upload renames the new zip over it.
    // A pack named through a link, symbolic or hard, is claimed by what the link names, as the runtime that names it
    // directly claims it.
    const QString resolvedTarget = QFileInfo(transferTarget).canonicalFilePath();
    const bool replacedByUploads = slotMode || packPath == transferTarget
                                   || (!resolvedTarget.isEmpty() && QFileInfo(packPath).canonicalFilePath() == resolvedTarget)
                                   || sameFile(packPath, transferTarget);
    const QString claimedPath =
        replacedByUploads ? QFileInfo(resolvedTarget.isEmpty() ? transferTarget : resolvedTarget).absolutePath() : packPath;
    PackClaim packClaim;
    if (!claimWithin(packClaim, claimedPath, kStoppingRuntimeMs)) {
        logError(QStringLiteral("pack %1 is run by another runtime: this one stops before it starts its services")
                     .arg(claimedPath));
        return kHeldByAnother;
    }
    if (!idle) {
        const QString runtimeJson = startupRuntimeJsonPath(packPath);
        if (!runtimeJson.isEmpty())
            loadRuntimeJson(&config, runtimeJson);
    }
    if (config.sim)
        config.provider = QStringLiteral("sim");
    config.localEnabled = config.localEnabled && !config.noLocal;
    if (offscreen == OffscreenReason::NoDisplay && config.localEnabled) {
        logWarn(QStringLiteral("no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset): "
                               "the local window is off"));
        config.localEnabled = false;
    }
    config.networkEnabled = config.networkEnabled && !config.noNet;
    if (!config.localEnabled && !config.networkEnabled) {
        logError(QStringLiteral("both local and network disabled"));
        return 2;
    }
    logInfo(QStringLiteral("log file %1").arg(logFilePath()));
    logInfo(QStringLiteral("pack=%1 local=%2 net=%3 offline=%4 provider=%5")
                .arg(idle ? QStringLiteral("(none)") : packPath, onOff(config.localEnabled),
                     onOff(config.networkEnabled), onOff(config.offline),
                     config.provider.isEmpty() ? QStringLiteral("auto") : config.provider));

    // The listening ports are taken before the services start: a runtime whose port another program holds
    // stops rather than run without that listener. What connects meanwhile waits until the event loop serves it.
    // The display ports come first: the IDE takes a listening transfer port for a runtime ready for its download.
    // A transfer port held only by closed connections is waited for before the display ports listen: they are
    // not served until the event loop runs.
    const QHostAddress listenAddress = listenAddressOf(config.bind);
    const quint16 transferPort = quint16(qBound(1, config.transferPort, 65535));
    (void)waitPastTimeWait(transferPort, listenAddress);
    auto gateway = std::make_unique<NetGateway>(nullptr, appDir.filePath(QStringLiteral("web")), config);
    gateway->setPackPath(transferTarget);
    bool gatewayListens = false;
    if (config.networkEnabled) {
        QString gatewayError;
        gatewayListens = gateway->listen(&gatewayError);
        while (gateway->portInUse() != 0 && waitPastTimeWait(gateway->portInUse(), listenAddress))
            gatewayListens = gateway->listen(&gatewayError);
        if (gateway->portInUse() != 0)
            return stopForTakenPort(gateway->portInUse(), QStringLiteral("display"));
        if (!gatewayListens)
            logError(gatewayError);
    }
    auto transfer = std::make_unique<HmiFileTransfer>();
    transfer->setTargetPath(transferTarget);
    transfer->setBindAddress(config.bind);
    QString keySource;
    transfer->setTransferKey(HmiFileTransfer::loadTransferKey(&keySource));
    if (!keySource.isEmpty())
        logInfo(QStringLiteral("FILE_TR uploads are authenticated with the key of %1").arg(keySource));
    bool transferListens = transfer->listen(transferPort);
    while (transfer->portInUse() != 0 && waitPastTimeWait(transfer->portInUse(), listenAddress))
        transferListens = transfer->listen(transferPort);
    if (transfer->portInUse() != 0)
        return stopForTakenPort(transfer->portInUse(), QStringLiteral("pack transfer"));

    removeEndedRunsExtractions();
    auto dataThread = std::make_unique<DataThread>();
    QString startError;
    const bool started = dataThread->start(config, idle ? QString() : packPath, resDir, &startError);
    if (!dataThread->engine() || (!started && !idle))
        logError(startError);
    Engine *engine = dataThread->engine();

    std::unique_ptr<HmiPackWatcher> watcher;
    if (engine && slotMode) {
        watcher = std::make_unique<HmiPackWatcher>(transferTarget);
        watcher->acceptCurrent();
        QObject::connect(watcher.get(), &HmiPackWatcher::packChanged, engine,
                         [engine](const QString &path) { requestReload(engine, path); }, Qt::QueuedConnection);
    }
    if (transferListens && engine) {
        // Direct, so the commit counts as handled before the watcher's quiet second ends.
        if (watcher)
            QObject::connect(transfer.get(), &HmiFileTransfer::packReady, watcher.get(),
                             &HmiPackWatcher::acceptCurrent);
        QObject::connect(transfer.get(), &HmiFileTransfer::packReady, engine, [engine](const QString &path) {
            logInfo(QStringLiteral("FILE_TR reload queued path=%1").arg(path));
            requestReload(engine, path);
        }, Qt::QueuedConnection);
        // The sender learns the load's result in the answer to its transfer's end.
        transfer->setAwaitsLoad(true);
        HmiFileTransfer *receiver = transfer.get();
        const QString received = receiver->targetFilePath();
        QObject::connect(engine, &Engine::uiEventFinished, receiver,
                         [receiver, received](const QString &, qulonglong, UiEventType type, bool ok,
                                              const QVariant &result, const QString &errorText) {
                             if (type != UiReload && type != UiReloadFrom)
                                 return;
                             if (ok)
                                 logInfo(QStringLiteral("pack reload finished"));
                             else
                                 logError(QStringLiteral("pack reload failed: %1").arg(errorText));
                             if (type == UiReloadFrom
                                 && result.toMap().value(QStringLiteral("sharedPack")).toString() == received)
                                 receiver->loadFinished(ok, errorText);
                         },
                         Qt::QueuedConnection);
    }

    gateway->setEngine(engine);
    if (gatewayListens) {
        QString gatewayError;
        if (!gateway->start(&gatewayError) && !gatewayError.isEmpty())
            logError(gatewayError);
    }

    if (engine)
        QMetaObject::invokeMethod(engine, [engine]() { engine->setAlarmBeep(&playAlarmBeep); },
                                  Qt::BlockingQueuedConnection);
    auto bridge = std::make_unique<ScreenBridge>(engine, config, idle ? false : started,
                                                 idle ? QString() : startError, idle && engine);

    auto qml = std::make_unique<QQmlApplicationEngine>();
    QObject::connect(qml.get(), &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            logError(warning.toString());
    });
    const QString qmlDir = appDir.filePath(QStringLiteral("qml"));
    if (QFileInfo::exists(appDir.filePath(QStringLiteral("QtQuick.2/qmldir")))) {
        QStringList paths{appDir.absolutePath()};
        if (QFileInfo(qmlDir).isDir())
            paths.append(qmlDir);
        paths.append(QStringLiteral("qrc:/qt-project.org/imports"));
        qml->setImportPathList(paths);
    } else {
        if (QFileInfo(qmlDir).isDir())
            qml->addImportPath(qmlDir);
        const QString imports = QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
        if (!imports.isEmpty() && QFileInfo(imports).isDir())
            qml->addImportPath(imports);
        const QString qtDir = QString::fromLocal8Bit(qgetenv("QTDIR"));
        if (!qtDir.isEmpty() && QFileInfo(QDir(qtDir).filePath(QStringLiteral("qml"))).isDir())
            qml->addImportPath(QDir(qtDir).filePath(QStringLiteral("qml")));
    }
    registerRuntimeQmlTypes();
    qml->rootContext()->setContextProperty(QStringLiteral("bridge"), bridge.get());
    int exitCode = 0;
    if (config.localEnabled) {
        qml->load(QUrl(QStringLiteral("qrc:/hmi/qml/main.qml")));
        if (qml->rootObjects().isEmpty()) {
            logError(QStringLiteral("failed to load QML"));
            logError(QStringLiteral("importPaths=%1").arg(qml->importPathList().join(QLatin1Char(';'))));
            qml.reset();
            bridge.reset();
            gateway.reset();
            watcher.reset();
            transfer.reset();
            dataThread.reset();
            return 1;
        }
    }
    exitCode = app.exec();
    qml.reset();
    bridge.reset();
    logInfo(QStringLiteral("runtime exit code=%1").arg(exitCode));
    gateway->stop();
    gateway.reset();
    watcher.reset();
    transfer.reset();
    dataThread->stop();
    dataThread.reset();
    return exitCode;
}

} // namespace Hmi
