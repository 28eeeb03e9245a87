#include "PaliTestSupport.h"

#include <palisade/entry/PortWait.h>
#include <services/common/ListenAddress.h>

#include <foundation/link/SocketTables.h>
#include <hmi-schema/HmiSecretHash.h>

#include <MissingPeer.h>
#include <services/mqtt/tests/MosquittoBroker.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ProgramRun
{
    bool finished = false;
    bool stoppedCleanly = false;
    int exitCode = -1;
    QString out;
};

// The sandbox's log, runtime and temporary folders, and no pack named by the environment.
QProcessEnvironment programEnvironment(const LogSandbox &box, const QMap<QString, QString> &extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), box.logPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
    QDir().mkpath(box.path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), box.path(QStringLiteral("tmp")));
    env.remove(QStringLiteral("HMI_PACK"));
    env.remove(QStringLiteral("HMI_PACK_SLOT"));
    env.remove(QStringLiteral("HMI_LOG_LEVEL"));
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The arguments with a free port for each of the runtime's listeners they do not name: runtimes of other tests
// run at the same time, and a runtime whose port is taken stops.
QStringList withOwnPorts(QStringList args)
{
    for (const char *option : {"--transfer-port", "--http-port", "--ws-port"}) {
        if (!args.contains(QLatin1String(option)))
            args << QLatin1String(option) << QString::number(freePort());
    }
    return args;
}

// Starts the program with the sandbox's log and runtime folder and ports of its own; returns once
// it ended, or once the log shows the awaited line (then it is stopped).
ProgramRun runProgram(const LogSandbox &box, const QStringList &args, const QString &awaited = QString(),
               const QMap<QString, QString> &extraEnv = {}, const QString &program = QStringLiteral(PALISADE_PROGRAM),
               const QByteArray &input = QByteArray())
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment(box, extraEnv));
    process.start(program, withOwnPorts(args));
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    for (int i = 0; i < 300; ++i) {
        if (process.waitForFinished(100)) {
            run.finished = true;
            run.exitCode = process.exitCode();
            break;
        }
        if (!awaited.isEmpty() && box.logged(awaited))
            break;
    }
    if (!run.finished) {
        process.terminate();
        run.stoppedCleanly = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
        if (!run.stoppedCleanly) {
            process.kill();
            process.waitForFinished(10000);
        }
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

// --set-unlock-password with the input on standard input and the sandbox's
// configuration folder; no display can be opened.
ProgramRun setUnlockPassword(const LogSandbox &box, const QByteArray &input)
{
    return runProgram(box, {QStringLiteral("--set-unlock-password")}, QString(),
                      {{QStringLiteral("XDG_CONFIG_HOME"), box.path(QStringLiteral("config"))},
                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                       {QStringLiteral("DISPLAY"), QStringLiteral(":nowhere")}},
                      QStringLiteral(PALISADE_PROGRAM), input);
}

QString runtimeSettingsFile(const LogSandbox &box)
{
    return box.path(QStringLiteral("config/palisade/private.ini"));
}

QString privateFolder(const LogSandbox &box)
{
    return box.path(QStringLiteral("run/QuorvantisHMI"));
}

QString binaryWithoutResources(const LogSandbox &box)
{
    const QString copy = box.path(QStringLiteral("bare-bin/palisade"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QFile::copy(QStringLiteral(PALISADE_PROGRAM), copy);
    return copy;
}

} // namespace

TEST(Program, BothDisplaysOffEndsBeforeAnyEngine)
{
    LogSandbox box;
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--no-net")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("both local and network disabled")));
    EXPECT_FALSE(box.logged(QStringLiteral("log file ")));
    EXPECT_FALSE(box.logged(QStringLiteral("pack ok")));
}

TEST(Program, HelpListsTheOptions)
{
    LogSandbox box;
    const ProgramRun run = runProgram(box, {QStringLiteral("--help")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    for (const char *text : {"HMI Runtime", "--pack <path>", "hmi-pack directory", "--sim",
                             "force fake-data SimProvider (no drivers)", "--offline",
                             "offline preview: skip ethernet/serial drivers; keep trying local SHM", "--no-local",
                             "disable local HDMI/window", "--no-net", "disable network display", "--debug-hud",
                             "show simulation HUD", "--fullscreen", "local fullscreen", "--transfer-port <port>",
                             "FILE_TR listen port", "display.network.bind", "HMI_TRANSFER_KEY"})
        EXPECT_TRUE(run.out.simplified().contains(QLatin1String(text))) << text;
}

// A web-only runtime on a panel server without any display: with --no-local, or with no
// display to open a window on (then the window is off with a warning), it starts and
// answers on its HTTP API.
TEST(Program, WebOnlyRuntimeStartsWithoutADisplay)
{
    struct Case
    {
        const char *name;
        bool noLocal;
        bool warned;
    };
    for (const Case &c : {Case{"--no-local", true, false}, Case{"no flag", false, true}}) {
        SCOPED_TRACE(c.name);
        LogSandbox box;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "HMI_PACK", "HMI_PACK_SLOT"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HMI_LOG"), box.logPath());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
        QDir().mkpath(box.path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TMPDIR"), box.path(QStringLiteral("tmp")));
        const int http = freePort();
        QStringList args{QStringLiteral("--http-port"), QString::number(http), QStringLiteral("--ws-port"),
                         QString::number(freePort()), QStringLiteral("--transfer-port"), QString::number(freePort())};
        if (c.noLocal)
            args.prepend(QStringLiteral("--no-local"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PALISADE_PROGRAM), args);
        ASSERT_TRUE(process.waitForStarted(10000));
        const QString listening = QStringLiteral("HTTP :%1").arg(http);
        EXPECT_TRUE(waitFor([&]() { return box.logged(listening) || process.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(process.state(), QProcess::Running)
            << (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
        const HttpAnswer health = httpRequest(quint16(http), "/api/health");
        EXPECT_EQ(health.code(), 200) << health.body().toStdString();
        EXPECT_TRUE(box.logged(QStringLiteral("local=0 net=1")));
        EXPECT_EQ(box.logged(QStringLiteral("the local window is off")), c.warned);
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
    }
}

// A runtime whose standard output and error go to a file that is removed, as the IDE's start of a simulation
// removes its folder once the runtime listens, writes no more into it: they go to /dev/null from its next line on.
TEST(Program, OutputIntoARemovedFileEndsThere)
{
    LogSandbox box;
    const int http = freePort();
    const QString output = box.path(QStringLiteral("start/output"));
    QDir().mkpath(QFileInfo(output).absolutePath());
    QProcess process;
    process.setProcessEnvironment(programEnvironment(box, {}));
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(output);
    process.start(QStringLiteral(PALISADE_PROGRAM),
                  {QStringLiteral("--no-local"), QStringLiteral("--http-port"), QString::number(http), QStringLiteral("--ws-port"),
                   QString::number(freePort()), QStringLiteral("--transfer-port"), QString::number(freePort())});
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&]() { return box.logged(QStringLiteral("HTTP :%1").arg(http)); }, 30000));
    const auto target = [&process](int fd) {
        return QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(process.processId()).arg(fd)).symLinkTarget();
    };
    EXPECT_EQ(target(1), QFileInfo(output).canonicalFilePath());
    ASSERT_TRUE(QFile::remove(output));
    // A request for a host that is not the runtime's is a line of the log.
    const HttpAnswer refused =
        httpExchange(quint16(http), {"GET /api/health HTTP/1.1\r\nHost: elsewhere.example\r\n\r\n"}, QHostAddress());
    EXPECT_EQ(refused.code(), 421);
    EXPECT_TRUE(waitFor([&]() { return target(1) == QLatin1String("/dev/null") && target(2) == QLatin1String("/dev/null"); }))
        << target(1).toStdString() << " " << target(2).toStdString();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(20000));
}

TEST(Program, DefaultPackIsSeededIntoThePrivateFolderOnce)
{
    LogSandbox box;
    const ProgramRun first = runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack ok"));
    EXPECT_FALSE(first.finished) << first.out.toStdString();
    const QString zip = privateFolder(box) + QStringLiteral("/HMI");
    const QString seed = QFileInfo(QStringLiteral(PALISADE_PROGRAM)).absolutePath() + QStringLiteral("/res/golden");
    EXPECT_TRUE(box.logged(QStringLiteral("seeded sim pack %1 from %2").arg(zip, seed)));
    EXPECT_TRUE(box.logged(QStringLiteral("log file %1").arg(box.logPath())));
    EXPECT_TRUE(box.logged(QStringLiteral("pack=%1 local=0 net=1 offline=0 provider=auto").arg(zip)));
    EXPECT_TRUE(box.logged(QStringLiteral("pack ok screens=1 startup=main")));
    // Stopped by SIGTERM, the runtime tears down and removes the extracted pack.
    EXPECT_TRUE(first.stoppedCleanly);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(box.logged(QStringLiteral("runtime exit code=0")));
    EXPECT_TRUE(box.logged(QStringLiteral("extracted HMI zip %1").arg(zip)));
    EXPECT_TRUE(QDir(box.path(QStringLiteral("tmp"))).entryList({QStringLiteral("palisade-pack-*")}, QDir::Dirs).isEmpty());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(privateFolder(box)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A valid default zip is never refreshed.
    QFile::remove(box.logPath());
    const QByteArray bytes = readText(zip);
    const ProgramRun second = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--sim")}, QStringLiteral("pack ok"));
    EXPECT_FALSE(second.finished);
    EXPECT_FALSE(box.logged(QStringLiteral("seeded sim pack")));
    EXPECT_TRUE(box.logged(QStringLiteral("provider=sim")));
    EXPECT_EQ(readText(zip), bytes);
}

TEST(Program, MissingSeedFolderAndIdleSlot)
{
    LogSandbox box;
    const QString bare = binaryWithoutResources(box);
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), slot},
                               QStringLiteral("no downloaded project, idle screen"),
                               {{QStringLiteral("HMI_PACK_SLOT"), QString()}}, bare);
    EXPECT_FALSE(run.finished) << run.out.toStdString();
    // The slot does not name the default pack, so no seeding is tried.
    EXPECT_FALSE(box.logged(QStringLiteral("sim pack seed skipped")));
    EXPECT_TRUE(box.logged(QStringLiteral("pack=(none) local=0 net=1")));
    EXPECT_FALSE(box.logged(QStringLiteral("no project package")));

    QFile::remove(box.logPath());
    const ProgramRun seedless = runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack path missing"), {}, bare);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("sim pack seed skipped (no res/golden; use IDE download)")));
}

TEST(Program, SlotTakesTheDefaultPack)
{
    LogSandbox box;
    runProgram(box, {QStringLiteral("--no-local")}, QStringLiteral("pack ok"));
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    QFile::remove(box.logPath());
    const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), slot},
                               QStringLiteral("pack ok"), {{QStringLiteral("HMI_PACK_SLOT"), QString()}});
    EXPECT_FALSE(run.finished) << run.out.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("persisted project %1/HMI").arg(slot)));
    EXPECT_EQ(readText(slot + QStringLiteral("/HMI")), readText(privateFolder(box) + QStringLiteral("/HMI")));
}

// A pack run from a slot's zip keeps its history in the slot, so a restart finds it; the folders that killed runs
// unpacked into are removed at the next start, never one of a runtime still running or one not named by a run.
TEST(Program, ASlotsHistoryOutlivesItsRunAndAKilledRunsUnpackIsRemoved)
{
    LogSandbox box;
    const QString source = box.path(QStringLiteral("src"));
    writePack(source, {QStringLiteral("main")});
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    ASSERT_TRUE(writeZip(slot + QStringLiteral("/HMI"),
                         {QStringLiteral("index.json=") + QString::fromUtf8(readText(source + QStringLiteral("/index.json"))),
                          QStringLiteral("screens/main.json=") + QString::fromUtf8(readText(source + QStringLiteral("/screens/main.json")))}));
    QProcess ended;
    ended.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted(10000));
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    const QDir temp(box.path(QStringLiteral("tmp")));
    const QString endedRun = temp.filePath(QStringLiteral("palisade-pack-%1-Ab12Cd").arg(endedPid));
    const QString runningRun = temp.filePath(QStringLiteral("palisade-pack-%1-Ef34Gh").arg(QCoreApplication::applicationPid()));
    const QString unnamed = temp.filePath(QStringLiteral("palisade-pack-Ij56Kl"));
    for (const QString &folder : {endedRun, runningRun, unnamed})
        writeText(folder + QStringLiteral("/index.json"), "{}");
    // A link named as an ended run's folder is not followed.
    const QString kept = box.path(QStringLiteral("kept/file.txt"));
    writeText(kept, "kept");
    ASSERT_TRUE(QFile::link(QFileInfo(kept).absolutePath(), temp.filePath(QStringLiteral("palisade-pack-%1-Ln78Op").arg(endedPid))));
    const auto ownFolders = [&](qint64 pid) {
        return temp.entryList({QStringLiteral("palisade-pack-%1-*").arg(pid)}, QDir::Dirs);
    };
    const QString history = QStringLiteral("history sqlite %1/data/hmi.db").arg(slot);
    const QStringList args{QStringLiteral("--no-local"), QStringLiteral("--pack"), slot, QStringLiteral("--http-port"),
                           QString::number(freePort()), QStringLiteral("--ws-port"), QString::number(freePort()),
                           QStringLiteral("--transfer-port"), QString::number(freePort())};

    QProcess first;
    first.setProcessEnvironment(programEnvironment(box, {{QStringLiteral("HMI_PACK_SLOT"), QString()}}));
    first.start(QStringLiteral(PALISADE_PROGRAM), args);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&]() { return box.logged(QStringLiteral("pack ok")); }, 30000)) << readText(box.logPath()).toStdString();
    EXPECT_TRUE(box.logged(history));
    EXPECT_TRUE(QFileInfo::exists(slot + QStringLiteral("/data/hmi.db")));
    EXPECT_FALSE(QFileInfo::exists(endedRun));
    EXPECT_TRUE(box.logged(QStringLiteral("removed the unpacked pack of an ended run: %1").arg(endedRun)));
    EXPECT_TRUE(QFileInfo::exists(runningRun));
    EXPECT_TRUE(QFileInfo::exists(unnamed));
    EXPECT_TRUE(QFileInfo::exists(kept));
    ASSERT_EQ(ownFolders(first.processId()).size(), 1);
    const QString killedRun = temp.filePath(ownFolders(first.processId()).first());
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(killedRun)) << "a killed run leaves its unpacked pack";

    QFile::remove(box.logPath());
    const ProgramRun second = runProgram(box, args, QStringLiteral("pack ok"), {{QStringLiteral("HMI_PACK_SLOT"), QString()}});
    EXPECT_FALSE(second.finished) << second.out.toStdString();
    EXPECT_TRUE(box.logged(history)) << "the restart opens the history the killed run kept";
    EXPECT_FALSE(QFileInfo::exists(killedRun));
    EXPECT_TRUE(QFileInfo::exists(runningRun));
    EXPECT_TRUE(QFileInfo::exists(unnamed));
}

namespace {

// A pack with an MQTT client of the id given on the broker's port, of the sim provider, on free display ports.
void writeMqttPack(const QString &folder, quint16 brokerPort, const QString &clientId)
{
    writePack(folder, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_INT","type":"INT","kind":"internal"}]})"),
               QStringLiteral(R"(runtime.json={"data":{"provider":"sim"},"display":{"network":{"httpPort":%1,"wsPort":%2}}})")
                   .arg(freePort())
                   .arg(freePort()),
               QStringLiteral(R"(services.json={"mqtt":{"enabled":true,"host":"127.0.0.1","port":%1,"clientId":"%2",)"
                              R"("topicPrefix":"hmi/%2","publish":{"intervalMs":100},"tags":[{"tag":"HMI_INT"}]}})")
                   .arg(brokerPort)
                   .arg(clientId)});
}

// The pack folder's files as zip items.
QStringList zipItemsOf(const QString &folder)
{
    QStringList items;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files))
        items.append(name + QLatin1Char('=') + QString::fromUtf8(readText(QDir(folder).filePath(name))));
    items.append(QStringLiteral("screens/main.json=") + QString::fromUtf8(readText(folder + QStringLiteral("/screens/main.json"))));
    return items;
}

// A new zip renamed over the old one, as an upload commits it.
bool replaceByRename(const QString &zip, const QStringList &items)
{
    const QString fresh = zip + QStringLiteral(".new");
    return writeZip(fresh, items) && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(zip).constData()) == 0;
}

} // namespace

// A second runtime on the pack of a running one, a folder, a slot or the default pack after an upload replaced its
// zip, stops with the reason before it starts its services: the first keeps its MQTT session, which a client of
// the same id would take over, and its history. The second is given the first's ports, so that only the pack's
// claim tells why it stops.
TEST(Program, ASecondRuntimeOnThePackStopsBeforeItsServices)
{
    if (!MqttTest::MosquittoBroker::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(MqttTest::MosquittoBroker::missing().toStdString());
    enum class Pack { Folder, Slot, ReplacedDefault, DefaultThroughALinkToItsZip, DefaultThroughAHardLink,
                      DefaultThroughALinkToItsFolder };
    const struct
    {
        const char *name;
        Pack pack;
    } cases[] = {{"folder", Pack::Folder},
                 {"slot", Pack::Slot},
                 {"default pack replaced by an upload", Pack::ReplacedDefault},
                 {"default pack named through a link to its zip", Pack::DefaultThroughALinkToItsZip},
                 {"default pack named through a hard link to its zip", Pack::DefaultThroughAHardLink},
                 {"default pack named through a link to its folder", Pack::DefaultThroughALinkToItsFolder}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogSandbox box;
        MqttTest::MosquittoBroker broker;
        ASSERT_TRUE(broker.start(false));
        const QString source = box.path(QStringLiteral("src"));
        writeMqttPack(source, broker.port, QStringLiteral("twin"));
        QString pack = QFileInfo(source).absoluteFilePath();
        QString claimed = pack;
        QMap<QString, QString> env;
        if (c.pack == Pack::Slot) {
            pack = box.path(QStringLiteral("slot"));
            claimed = pack;
            QDir().mkpath(pack);
            ASSERT_TRUE(writeZip(pack + QStringLiteral("/HMI"), zipItemsOf(source)));
            env.insert(QStringLiteral("HMI_PACK_SLOT"), QStringLiteral("1"));
        } else if (c.pack != Pack::Folder) {
            claimed = privateFolder(box);
            pack = claimed + QStringLiteral("/HMI");
            QDir().mkpath(claimed);
            ASSERT_TRUE(writeZip(pack, zipItemsOf(source)));
        }
        // The second names the first's pack as it is given, or through a link.
        QString secondPack = pack;
        if (c.pack == Pack::DefaultThroughALinkToItsZip) {
            secondPack = box.path(QStringLiteral("linked.zip"));
            ASSERT_TRUE(QFile::link(pack, secondPack));
        } else if (c.pack == Pack::DefaultThroughAHardLink) {
            secondPack = box.path(QStringLiteral("hard.zip"));
            ASSERT_EQ(::link(QFile::encodeName(pack).constData(), QFile::encodeName(secondPack).constData()), 0)
                << std::strerror(errno);
        } else if (c.pack == Pack::DefaultThroughALinkToItsFolder) {
            ASSERT_TRUE(QFile::link(claimed, box.path(QStringLiteral("linked"))));
            secondPack = box.path(QStringLiteral("linked/HMI"));
        }
        // Ports of its own: a zip's runtime.json is not read before the listeners open, which would take
        // the default ones, where another program may listen.
        const int http = freePort();
        const int ws = freePort();
        const QStringList ports{QStringLiteral("--transfer-port"), QString::number(freePort()),
                                QStringLiteral("--http-port"), QString::number(http),
                                QStringLiteral("--ws-port"), QString::number(ws)};
        const QStringList args = QStringList{QStringLiteral("--no-local"), QStringLiteral("--pack"), pack} + ports;
        QProcess first;
        first.setProcessEnvironment(programEnvironment(box, env));
        first.start(QStringLiteral(PALISADE_PROGRAM), args);
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return broker.brokerLog().contains(" as twin"); }, 60000))
            << broker.brokerLog().toStdString() << readText(box.logPath()).toStdString();
        EXPECT_TRUE(box.logged(QStringLiteral("HTTP :%1  WS :%2  web=").arg(http).arg(ws)))
            << readText(box.logPath()).toStdString();
        if (c.pack == Pack::ReplacedDefault) {
            ASSERT_TRUE(replaceByRename(pack, zipItemsOf(source)));
        }

        const QString secondLog = box.path(QStringLiteral("second.log"));
        env.insert(QStringLiteral("HMI_LOG"), secondLog);
        const ProgramRun second = runProgram(box,
                                             QStringList{QStringLiteral("--no-local"), QStringLiteral("--pack"), secondPack} + ports,
                                             QString(), env);
        EXPECT_TRUE(second.finished) << readText(secondLog).toStdString();
        EXPECT_EQ(second.exitCode, 3);
        EXPECT_TRUE(readText(secondLog).contains(
            QStringLiteral("pack %1 is run by another runtime: this one stops before it starts its services")
                .arg(claimed)
                .toUtf8()))
            << readText(secondLog).toStdString();
        EXPECT_FALSE(readText(secondLog).contains("history sqlite"));
        EXPECT_EQ(broker.brokerLog().count(" as twin"), 1) << broker.brokerLog().toStdString();
        EXPECT_FALSE(broker.brokerLog().contains("already connected")) << broker.brokerLog().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        first.terminate();
        EXPECT_TRUE(first.waitForFinished(20000));
    }
}

// A runtime started again while the one before is still stopping, as the IDE's simulation may be, waits for it
// to let go of the pack and runs.
TEST(Program, ARuntimeStartedAgainAtOnceWaitsForTheOneThatStops)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")});
    // Free ports are free when asked: another program may take one before the runtime listens, and the runtime
    // then stops, saying so. It is started again on others.
    int http = 0;
    QStringList args;
    QProcess first;
    first.setProcessEnvironment(programEnvironment(box, {}));
    for (int attempt = 0; attempt < 3; ++attempt) {
        http = freePort();
        args = QStringList{QStringLiteral("--no-local"), QStringLiteral("--pack"), pack, QStringLiteral("--http-port"),
                           QString::number(http), QStringLiteral("--ws-port"), QString::number(freePort()),
                           QStringLiteral("--transfer-port"), QString::number(freePort())};
        first.start(QStringLiteral(PALISADE_PROGRAM), args);
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] {
            return box.logged(QStringLiteral("HTTP :%1").arg(http)) || first.state() == QProcess::NotRunning;
        }, 60000)) << readText(box.logPath()).toStdString();
        if (first.state() == QProcess::Running)
            break;
        ASSERT_EQ(first.exitCode(), 3) << readText(box.logPath()).toStdString();
    }
    ASSERT_EQ(first.state(), QProcess::Running) << readText(box.logPath()).toStdString();
    const QString secondLog = box.path(QStringLiteral("second.log"));
    QProcess second;
    second.setProcessEnvironment(programEnvironment(box, {{QStringLiteral("HMI_LOG"), secondLog}}));
    // A stop that takes its time: the first is held while the second starts, and ends 1.5 s later.
    ::kill(pid_t(first.processId()), SIGSTOP);
    second.start(QStringLiteral(PALISADE_PROGRAM), args);
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer held;
    held.start();
    waitFor([&] { return held.elapsed() > 1500; }, 10000);
    ::kill(pid_t(first.processId()), SIGCONT);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(20000));
    EXPECT_TRUE(waitFor([&] {
        return readText(secondLog).contains(QStringLiteral("HTTP :%1").arg(http).toUtf8()) || second.state() == QProcess::NotRunning;
    }, 60000));
    EXPECT_EQ(second.state(), QProcess::Running) << readText(secondLog).toStdString();
    EXPECT_EQ(httpRequest(quint16(http), "/api/health").code(), 200);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(20000));
}

namespace {

enum class TimeWait { Kept, NotKept, NoConnection };

// Whether the kernel's table holds the TIME_WAIT of the connection from `from` to `to`: one whose table of
// closed connections is full closes the connection outright and keeps none.
bool timeWaitStands(const sockaddr_in &from, const sockaddr_in &to)
{
    const QHostAddress local(ntohl(from.sin_addr.s_addr));
    const QHostAddress remote(ntohl(to.sin_addr.s_addr));
    const auto rows = tcpSocketRows();
    return std::any_of(rows.cbegin(), rows.cend(), [&](const SocketTableRow &row) {
        return row.state == kSocketTimeWait && row.local == local && row.localPort == ntohs(from.sin_port)
               && row.remote == remote && row.remotePort == ntohs(to.sin_port);
    });
}

// A connection from 127.0.0.x:port to a listener of its own that this side closes first, so that its
// TIME_WAIT stays on that address and port; reuse lets it leave one there again while one waits.
TimeWait leaveTimeWait(quint32 host, int port, bool reuse)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(host);
    socklen_t size = sizeof to;
    sockaddr_in from = to;
    from.sin_port = htons(quint16(port));
    const int one = 1;
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool ok = listener >= 0 && fd >= 0 && ::bind(listener, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0
              && ::listen(listener, 1) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr *>(&to), &size) == 0
              && ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0
              && ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    const int accepted = ok ? ::accept(listener, nullptr, nullptr) : -1;
    ok = ok && accepted >= 0;
    if (fd >= 0)
        ::close(fd);
    if (accepted >= 0) {
        char end = 0;
        (void)::recv(accepted, &end, 1, 0); // the closing side's end of the stream
        ::close(accepted);
    }
    if (listener >= 0)
        ::close(listener);
    if (!ok)
        return TimeWait::NoConnection;
    // The peer's closing reaches this side's socket on the kernel's own time on a busy machine.
    const QDeadlineTimer deadline(1000);
    while (!timeWaitStands(from, to)) {
        if (deadline.hasExpired())
            return TimeWait::NotKept;
        QThread::msleep(50); // a table of /proc is read whole, tens of thousands of rows on a busy machine
    }
    return TimeWait::Kept;
}

// Leaves a TIME_WAIT on 127.0.0.x:port that the kernel keeps: a full table frees room as its oldest pass, so
// a few tries a while apart are made before the kernel is taken to keep none.
TimeWait leaveKeptTimeWait(quint32 host, int port, bool reuse)
{
    TimeWait left = TimeWait::NotKept;
    for (int attempt = 0; attempt < 10 && left == TimeWait::NotKept; ++attempt) {
        if (attempt > 0)
            QThread::msleep(500);
        left = leaveTimeWait(host, port, reuse);
    }
    return left;
}

const char *const kNoTimeWaitKept = "the kernel keeps no TIME_WAIT now: its table of closed connections is full "
                                    "(net.ipv4.tcp_max_tw_buckets), so there is no closed connection to wait for";

constexpr quint32 kLoopback2 = 0x7F000002;

} // namespace

// Only sockets on an address the listener covers stand in its way: a closed connection's TIME_WAIT on
// 127.0.0.2 is nothing to a runtime bound to 127.0.0.1 or ::1, but waits for one on 127.0.0.2 or every address.
TEST(PortWait, OnlySocketsOnTheListenAddressCount)
{
    const int port = freePort();
    const TimeWait left = leaveKeptTimeWait(kLoopback2, port, false);
    ASSERT_NE(left, TimeWait::NoConnection);
    if (left == TimeWait::NotKept)
        GTEST_SKIP() << kNoTimeWaitKept;
    const struct
    {
        const char *listen;
        bool waits;
    } cases[] = {{"127.0.0.1", false}, {"::1", false},    {"127.0.0.2", true}, {"0.0.0.0", true},
                 {"::", true},         {"localhost", false}, {"127.0.0.3", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.listen);
        EXPECT_EQ(Hmi::onlyClosedConnectionsOn(quint16(port), Hmi::listenAddressOf(QLatin1String(c.listen))), c.waits);
    }
    // Nothing on the address: no wait at all.
    EXPECT_FALSE(Hmi::waitPastTimeWait(quint16(port), QHostAddress(QHostAddress::LocalHost)));

    // A program's listener on the port is no closed connection, on its address or the wildcard that covers it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress(kLoopback2), 0));
    EXPECT_FALSE(Hmi::onlyClosedConnectionsOn(holder.serverPort(), QHostAddress(kLoopback2)));
    EXPECT_FALSE(Hmi::onlyClosedConnectionsOn(holder.serverPort(), QHostAddress(QHostAddress::AnyIPv4)));

    const struct
    {
        const char *listen, *local;
        bool covers;
    } addresses[] = {{"127.0.0.1", "127.0.0.1", true},  {"127.0.0.1", "127.0.0.2", false}, {"0.0.0.0", "10.1.2.3", true},
                     {"0.0.0.0", "::1", false},         {"::", "10.1.2.3", true},          {"::", "::1", true},
                     {"127.0.0.1", "0.0.0.0", true},    {"127.0.0.1", "::", true},         {"::1", "127.0.0.1", false},
                     {"127.0.0.1", "::ffff:127.0.0.1", true}};
    for (const auto &a : addresses) {
        SCOPED_TRACE(std::string(a.listen) + " " + a.local);
        EXPECT_EQ(Hmi::coversListenAddress(Hmi::listenAddressOf(QLatin1String(a.listen)), QHostAddress(QLatin1String(a.local))),
                  a.covers);
    }
}

// A port whose only trace is an outgoing connection's TIME_WAIT is no other program's: the runtime waits for it
// to pass and listens there, rather than stop. Another program's closed connections on another address of the
// port, left anew all the while, are not waited for; and the display ports are not taken, unserved, meanwhile.
TEST(Program, APortHeldOnlyByAClosedConnectionIsWaitedFor)
{
    LogSandbox box;
    const int port = freePort();
    // The first is the runtime's to wait for; the others, left again and again on 127.0.0.2, are not.
    for (const auto &[host, reuse] : {std::pair{quint32(INADDR_LOOPBACK), false}, std::pair{kLoopback2, true}}) {
        const TimeWait left = leaveKeptTimeWait(host, port, reuse);
        ASSERT_NE(left, TimeWait::NoConnection);
        if (left == TimeWait::NotKept)
            GTEST_SKIP() << kNoTimeWaitKept;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> left{0};
    std::atomic<int> dropped{0};
    std::thread elsewhere([&] {
        while (!stop) {
            const TimeWait made = leaveTimeWait(kLoopback2, port, true);
            if (made == TimeWait::Kept)
                ++left;
            else if (made == TimeWait::NotKept)
                ++dropped;
            QThread::msleep(300);
        }
    });
    const int http = freePort();
    QProcess runtime;
    runtime.setProcessEnvironment(programEnvironment(box, {}));
    runtime.start(QStringLiteral(PALISADE_PROGRAM),
                  {QStringLiteral("--no-local"), QStringLiteral("--transfer-port"), QString::number(port),
                   QStringLiteral("--http-port"), QString::number(http), QStringLiteral("--ws-port"),
                   QString::number(freePort())});
    ASSERT_TRUE(runtime.waitForStarted(10000));
    const QString waiting = QStringLiteral("port %1 is held only by closed connections waiting out their TIME_WAIT").arg(port);
    EXPECT_TRUE(waitFor([&] { return box.logged(waiting) || runtime.state() == QProcess::NotRunning; }, 60000))
        << readText(box.logPath()).toStdString();
    QTcpSocket display;
    display.connectToHost(QHostAddress::LocalHost, quint16(http));
    EXPECT_FALSE(display.waitForConnected(2000)) << "the display port listens while the runtime waits";
    EXPECT_TRUE(waitFor([&] { return box.logged(QStringLiteral("FILE_TR :%1").arg(port)) || runtime.state() == QProcess::NotRunning; },
                        120000));
    stop = true;
    elsewhere.join();
    EXPECT_EQ(runtime.state(), QProcess::Running) << readText(box.logPath()).toStdString();
    EXPECT_EQ(httpRequest(quint16(http), "/api/health").code(), 200);
    runtime.terminate();
    EXPECT_TRUE(runtime.waitForFinished(20000));
    EXPECT_TRUE(box.logged(QStringLiteral("FILE_TR :%1").arg(port))) << readText(box.logPath()).toStdString();
    EXPECT_FALSE(box.logged(QStringLiteral("taken by another program")));
    if (left <= 10 && dropped > 0)
        GTEST_SKIP() << "the kernel's table of closed connections is full (net.ipv4.tcp_max_tw_buckets): it kept "
                     << left << " of the " << left + dropped << " TIME_WAITs left on 127.0.0.2 meanwhile";
    EXPECT_GT(left.load(), 10);
}

// A runtime whose pack transfer or display port another program holds, a plain listener or a runtime of another
// pack, stops with the reason before it starts its services: its MQTT client never reaches the broker, its
// history is not opened, and the holder runs on.
TEST(Program, ARuntimeWhosePortIsTakenStopsBeforeItsServices)
{
    if (!MqttTest::MosquittoBroker::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(MqttTest::MosquittoBroker::missing().toStdString());
    const QStringList options{QStringLiteral("--transfer-port"), QStringLiteral("--http-port"), QStringLiteral("--ws-port")};
    const struct
    {
        const char *name;
        int taken; // of options
        bool byRuntime;
        const char *role;
    } cases[] = {{"transfer port, a listener", 0, false, "pack transfer"},
                 {"HTTP port, a listener", 1, false, "display"},
                 {"WebSocket port, a listener", 2, false, "display"},
                 {"transfer port, a runtime of another pack", 0, true, "pack transfer"},
                 {"HTTP port, a runtime of another pack", 1, true, "display"}};
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogSandbox box;
        QList<int> ports{freePort(), freePort(), freePort()};
        QTcpServer listener;
        QProcess holder;
        if (c.byRuntime) {
            const QString other = box.path(QStringLiteral("other"));
            writePack(other, {QStringLiteral("main")});
            const QList<int> holderPorts{freePort(), freePort(), freePort()};
            QStringList args{QStringLiteral("--no-local"), QStringLiteral("--pack"), other};
            for (int i = 0; i < options.size(); ++i)
                args << options[i] << QString::number(holderPorts[i]);
            holder.setProcessEnvironment(programEnvironment(box, {{QStringLiteral("HMI_LOG"), box.path(QStringLiteral("holder.log"))}}));
            holder.start(QStringLiteral(PALISADE_PROGRAM), args);
            ASSERT_TRUE(holder.waitForStarted(10000));
            ASSERT_TRUE(waitFor([&] { return readText(box.path(QStringLiteral("holder.log"))).contains("HTTP :"); }, 60000))
                << readText(box.path(QStringLiteral("holder.log"))).toStdString();
            ports[c.taken] = holderPorts[c.taken];
        } else {
            ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
            ports[c.taken] = listener.serverPort();
        }
        const QString clientId = QStringLiteral("late%1").arg(++run);
        const QString pack = box.path(QStringLiteral("pack"));
        writeMqttPack(pack, broker.port, clientId);
        QStringList args{QStringLiteral("--no-local"), QStringLiteral("--pack"), pack};
        for (int i = 0; i < options.size(); ++i)
            args << options[i] << QString::number(ports[i]);
        const ProgramRun stopped = runProgram(box, args);
        EXPECT_TRUE(stopped.finished) << readText(box.logPath()).toStdString();
        EXPECT_EQ(stopped.exitCode, 3);
        EXPECT_TRUE(box.loggedAt(QStringLiteral("error"),
                                 QStringLiteral("port %1 (%2) is taken by another program: this one stops before it "
                                                "starts its services")
                                     .arg(ports[c.taken])
                                     .arg(QLatin1String(c.role))))
            << readText(box.logPath()).toStdString();
        EXPECT_FALSE(box.logged(QStringLiteral("history sqlite")));
        EXPECT_FALSE(broker.brokerLog().contains(" as " + clientId.toUtf8())) << broker.brokerLog().toStdString();
        if (c.byRuntime) {
            EXPECT_EQ(holder.state(), QProcess::Running);
            holder.terminate();
            EXPECT_TRUE(holder.waitForFinished(20000));
        }
    }
}

// Packs given as zips from one folder keep a history each; a slot's zip named HMI keeps the slot's.
TEST(Program, ZipsFromOneFolderKeepAHistoryEach)
{
    LogSandbox box;
    const QString source = box.path(QStringLiteral("src"));
    writePack(source, {QStringLiteral("main")});
    const QStringList items{QStringLiteral("index.json=") + QString::fromUtf8(readText(source + QStringLiteral("/index.json"))),
                            QStringLiteral("screens/main.json=")
                                + QString::fromUtf8(readText(source + QStringLiteral("/screens/main.json")))};
    const QString folder = box.path(QStringLiteral("packs"));
    QDir().mkpath(folder);
    const struct
    {
        const char *zip;
        const char *history;
    } cases[] = {{"lineA.zip", "data/lineA"}, {"lineB.zip", "data/lineB"}, {"HMI", "data"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zip);
        const QString zip = QDir(folder).filePath(QLatin1String(c.zip));
        ASSERT_TRUE(writeZip(zip, items));
        QFile::remove(box.logPath());
        const ProgramRun run = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), zip, QStringLiteral("--http-port"),
                                                QString::number(freePort()), QStringLiteral("--ws-port"), QString::number(freePort()),
                                                QStringLiteral("--transfer-port"), QString::number(freePort())},
                                          QStringLiteral("pack ok"));
        EXPECT_FALSE(run.finished) << run.out.toStdString();
        const QString db = QDir(folder).filePath(QLatin1String(c.history)) + QStringLiteral("/hmi.db");
        EXPECT_TRUE(box.logged(QStringLiteral("history sqlite %1").arg(db))) << readText(box.logPath()).toStdString();
        EXPECT_TRUE(QFileInfo::exists(db));
    }
}

// A zip of a folder whose earlier version kept the history of its zips in data/hmi.db starts with a
// history of its own and warns once, naming the old file and the new folder; the old file stays.
TEST(Program, AZipWarnsOnceOfTheFoldersEarlierHistory)
{
    LogSandbox box;
    const QString source = box.path(QStringLiteral("src"));
    writePack(source, {QStringLiteral("main")});
    const QStringList items{QStringLiteral("index.json=") + QString::fromUtf8(readText(source + QStringLiteral("/index.json"))),
                            QStringLiteral("screens/main.json=")
                                + QString::fromUtf8(readText(source + QStringLiteral("/screens/main.json")))};
    const QDir folder(box.path(QStringLiteral("packs")));
    QDir().mkpath(folder.path());
    const QString earlier = folder.filePath(QStringLiteral("data/hmi.db"));
    const QString ownFolder = folder.filePath(QStringLiteral("data/line"));
    const auto run = [&](const QString &zip) {
        QFile::remove(box.logPath());
        const ProgramRun ran = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), zip, QStringLiteral("--http-port"),
                                                QString::number(freePort()), QStringLiteral("--ws-port"), QString::number(freePort()),
                                                QStringLiteral("--transfer-port"), QString::number(freePort())},
                                          QStringLiteral("pack ok"));
        EXPECT_FALSE(ran.finished) << ran.out.toStdString();
    };
    // The slot's single HMI keeps the folder's history where every zip's was before.
    const QString slot = folder.filePath(QStringLiteral("HMI"));
    ASSERT_TRUE(writeZip(slot, items));
    run(slot);
    ASSERT_TRUE(QFileInfo::exists(earlier)) << readText(box.logPath()).toStdString();
    EXPECT_FALSE(box.logged(QStringLiteral("of an earlier version")));
    const QString zip = folder.filePath(QStringLiteral("line.zip"));
    ASSERT_TRUE(writeZip(zip, items));
    run(zip);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("history %1 of an earlier version is not opened: pack %2 keeps its history in %3")
                                                         .arg(earlier, zip, ownFolder)))
        << readText(box.logPath()).toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("history sqlite %1/hmi.db").arg(ownFolder)));
    EXPECT_TRUE(QFileInfo::exists(earlier));
    run(zip);
    EXPECT_FALSE(box.logged(QStringLiteral("of an earlier version"))) << readText(box.logPath()).toStdString();
}

TEST(Program, DeviceZipBesideIndexReadsNoRuntimeJsonAtStart)
{
    LogSandbox box;
    const QString dev = box.path(QStringLiteral("dev"));
    writePack(dev, {QStringLiteral("main")}, {QStringLiteral("runtime.json={\"display\":{\"network\":{\"enabled\":false}}}")});
    ASSERT_TRUE(writeZip(QDir(dev).filePath(QStringLiteral("HMI")),
                         {QStringLiteral("index.json={\"schemaVersion\":1}")}));

    const ProgramRun folder = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), dev});
    ASSERT_TRUE(folder.finished);
    EXPECT_EQ(folder.exitCode, 2);

    QFile::remove(box.logPath());
    const ProgramRun zip = runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), dev + QStringLiteral("/HMI")},
                               QStringLiteral("pack ok"));
    EXPECT_FALSE(zip.finished) << zip.out.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("local=0 net=1")));
}

TEST(Program, LogLevelFromTheEnvironment)
{
    LogSandbox box;
    const QString missing = box.path(QStringLiteral("missing"));
    runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), missing},
               QStringLiteral("pack path missing"), {{QStringLiteral("HMI_LOG_LEVEL"), QStringLiteral(" Error ")}});
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("pack path missing: %1").arg(missing)));
    EXPECT_FALSE(box.logged(QStringLiteral("[info]")));

    QFile::remove(box.logPath());
    runProgram(box, {QStringLiteral("--no-local"), QStringLiteral("--pack"), missing},
               QStringLiteral("pack path missing"), {{QStringLiteral("HMI_LOG_LEVEL"), QStringLiteral("warning")}});
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("log file %1").arg(box.logPath())));
}

// The option keeps the salted hash where the runtime reads its unlock from,
// beside what the file held; a file others may read, or no password, is refused
// and the file stays as it was. The password is shown nowhere.
TEST(Program, SetUnlockPasswordStoresItsSaltedHash)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct Case
    {
        const char *name;
        QByteArray existing;
        QFileDevice::Permissions permissions;
        QByteArray input;
        int exitCode;
        const char *said;
    };
    const Case cases[] = {
        {"new file", {}, {}, "s3cret pass\n", 0, "transfer unlock password set in "},
        {"beside the transfer key", "[transfer]\nkey=kept-key\n", owner, "s3cret pass\r\n", 0,
         "transfer unlock password set in "},
        {"file open to others", "[transfer]\nkey=kept-key\n", owner | QFileDevice::ReadOther, "s3cret pass\n", 1,
         "is not the user's own or open to others"},
        {"no password", {}, {}, "\n", 1, "set-unlock-password: no password on standard input"},
        {"too long", {}, {}, QByteArray(1025, 'x') + "\n", 1, "the password is longer than 1024 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogSandbox box;
        const QString file = runtimeSettingsFile(box);
        if (!c.existing.isEmpty()) {
            writeText(file, c.existing);
            QFile::setPermissions(file, c.permissions);
        }
        const ProgramRun run = setUnlockPassword(box, c.input);
        ASSERT_TRUE(run.finished) << run.out.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String(c.said))) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("s3cret"))) << run.out.toStdString();
        const QByteArray stored = readText(file);
        EXPECT_FALSE(stored.contains("s3cret"));
        const QString hash = QSettings(file, QSettings::IniFormat).value(QStringLiteral("transfer/unlockHash")).toString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(hash.isEmpty());
            EXPECT_EQ(stored, c.existing);
            continue;
        }
        EXPECT_TRUE(Hmi::verifySecretHash(hash, QStringLiteral("s3cret pass"))) << hash.toStdString();
        EXPECT_FALSE(Hmi::verifySecretHash(hash, QStringLiteral("s3cret")));
        const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        EXPECT_EQ(QFile::permissions(file) & ~user, owner);
        if (!c.existing.isEmpty()) {
            EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("transfer/key")).toString(),
                      QStringLiteral("kept-key"));
        }
    }
}

// The password set by the option unlocks the running runtime over its
// gateway; a wrong one stays refused, and neither reaches the log.
TEST(Program, TheStoredUnlockPasswordUnlocksTheRuntime)
{
    LogSandbox box;
    const ProgramRun set = setUnlockPassword(box, "open sesame\n");
    ASSERT_EQ(set.exitCode, 0) << set.out.toStdString();
    const int httpPort = freePort();
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("Main")},
              {screenFile(QStringLiteral("Main"), QStringLiteral("page"), QString(), QString()),
               QStringLiteral(R"(runtime.json={"display":{"network":{"httpPort":%1,"wsPort":%2,"writePolicy":"pin"}}})")
                   .arg(httpPort)
                   .arg(freePort())});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), box.logPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.path(QStringLiteral("config")));
    env.remove(QStringLiteral("HMI_PACK_SLOT"));
    QProcess runtime;
    runtime.setProcessEnvironment(env);
    runtime.start(QStringLiteral(PALISADE_PROGRAM), {QStringLiteral("--no-local"), QStringLiteral("--pack"), pack,
                                                     QStringLiteral("--transfer-port"), QString::number(freePort())});
    ASSERT_TRUE(runtime.waitForStarted(10000));
    const auto unlock = [&](const QByteArray &password) {
        return httpRequest(quint16(httpPort), "/api/transfer", "POST", R"({"password":")" + password + R"("})").json();
    };
    EXPECT_TRUE(waitFor([&] { return httpRequest(quint16(httpPort), "/api/health").json().value(QStringLiteral("ok")).toBool(); },
                        60000));
    const QJsonObject refused = unlock("open says me");
    EXPECT_FALSE(refused.value(QStringLiteral("ok")).toBool()) << QJsonDocument(refused).toJson().toStdString();
    const QJsonObject accepted = unlock("open sesame");
    EXPECT_TRUE(accepted.value(QStringLiteral("ok")).toBool()) << QJsonDocument(accepted).toJson().toStdString();
    EXPECT_TRUE(accepted.value(QStringLiteral("transferUnlocked")).toBool());
    runtime.terminate();
    if (!runtime.waitForFinished(20000)) {
        runtime.kill();
        runtime.waitForFinished(5000);
    }
    for (const QString &line : box.logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("open s"))) << line.toStdString();
}
