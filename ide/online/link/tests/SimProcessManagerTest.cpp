#include <online/link/tests/SimulatorInstall.h>
#include "ControlTestServer.h"
#include <LoopbackPorts.h>
#include <MessageCapture.h>
#include <online/link/SimProcessManager.h>

#include <foundation/link/SocketTables.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/types.h>

namespace {
// Collects the log lines written while it lives, of every thread: the manager's start may run on a worker.
class LogCapture
{
public:
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        return std::any_of(all.cbegin(), all.cend(), [&](const QString &l) { return l.contains(text); });
    }
    QStringList lines() const { return m_capture.texts(); }

private:
    MessageCapture m_capture;
};

// The process's state letter ('Z': ended, not yet reaped by its parent), 0 once it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 ? text.at(close + 2) : 0;
}

// A process that runs: one that has ended and is not yet reaped counts as ended.
bool alive(qint64 pid)
{
    const char state = processState(pid);
    return state != 0 && state != 'Z';
}

// The simulators the manager started while the log was kept, as it logged them.
QList<qint64> startedSimulators(const LogCapture &log)
{
    static const QString started = QStringLiteral("QuorvantisSIM started, pid ");
    QList<qint64> pids;
    for (const QString &line : log.lines()) {
        if (line.startsWith(started))
            pids << line.mid(started.size()).toLongLong();
    }
    return pids;
}

// A program folder holding a stand-in program that runs one of the fixture scripts.
void installProgram(const QTemporaryDir &dir, const char *name, const char *script)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nexec /usr/bin/python3 '%1/%2' \"$@\"\n")
                   .arg(QUORVANTIS_TEST_DATA_DIR, QString::fromLatin1(script)).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// This test program started as an IDE that runs only the named disabled test
// of IdeChild, with the variables added to its environment.
bool startIde(QProcess &ide, const char *test, const QList<QPair<QString, QString>> &variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &variable : variables)
        env.insert(variable.first, variable.second);
    ide.setProcessEnvironment(env);
    ide.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ide.setStandardOutputFile(QProcess::nullDevice());
    ide.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=IdeChild.%1").arg(QLatin1String(test)),
               QStringLiteral("--gtest_also_run_disabled_tests")});
    return ide.waitForStarted(5000);
}

struct ManagerFixture : ::testing::Test
{
    QTemporaryDir programs;
    QTcpServer instancePort;
    QString nextReply;
    std::unique_ptr<ControlTestServer> control;
    SimProcessManager manager;

    void SetUp() override
    {
        ASSERT_TRUE(instancePort.listen(QHostAddress::LocalHost, 0));
        nextReply = QStringLiteral("OK:%1").arg(instancePort.serverPort());
        control = std::make_unique<ControlTestServer>([this](const QString &line) {
            return line.startsWith(QLatin1String("CREATE_INSTANCE")) ? nextReply : QStringLiteral("OK");
        });
        manager.setControlPort(control->port());
        manager.setProgramDir(programs.path());
    }
};
} // namespace

TEST(SimProcessNames, DerivedNamesAndThePrivatePackFolder)
{
    EXPECT_EQ(SimProcessManager::sharedMemoryName("Line 1/A", 47911), "quorvantis_plc_local_47911_Line_1_A");
    EXPECT_EQ(SimProcessManager::sanitizeName("---"), "___");
    EXPECT_EQ(SimProcessManager::sanitizeName(""), "plc");
    EXPECT_EQ(SimProcessManager::sanitizeName(QString::fromUtf8("Pumpe\xc3\xa4" "2")), QString::fromUtf8("Pumpe\xc3\xa4" "2"));

    const QString pack = SimProcessManager::cosimPackPath("Line 1/A");
    EXPECT_TRUE(pack.endsWith("/quorvantis-cosim/Line_1_A/HMI.zip")) << pack.toStdString();
    // The pack lives in the user's own folder, not in the folder every user shares.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(pack.startsWith(base + "/"));
    const QFile::Permissions perms = QFileInfo(base).permissions();
    EXPECT_FALSE(perms & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
}

TEST_F(ManagerFixture, InstancePortIsCachedWhileItAnswers)
{
    LogCapture log;
    // Port 1 has no listener: the cached entry is found dead on the next call.
    nextReply = QStringLiteral("OK:1");
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), 1);
    EXPECT_EQ(control->lines(), QStringList({"CREATE_INSTANCE:PLC1:QV-1616"}));

    nextReply = QStringLiteral("OK:%1").arg(instancePort.serverPort());
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), instancePort.serverPort());
    EXPECT_TRUE(log.contains("Cached simulation port invalid for"));
    EXPECT_EQ(control->lines().size(), 2);

    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), instancePort.serverPort());
    EXPECT_EQ(control->lines().size(), 2); // answered from the cache

    EXPECT_TRUE(manager.releaseInstance("PLC1"));
    // No reply is awaited, so the line may still be on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->lines().size() == 3; }, 3000));
    EXPECT_EQ(control->lines().last(), "DESTROY_INSTANCE:PLC1");
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), instancePort.serverPort());
    EXPECT_EQ(control->lines().size(), 4);
    manager.forgetCachedPort("PLC1");
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), instancePort.serverPort());
    EXPECT_EQ(control->lines().size(), 5);
}

// The simulator serves one Modbus TCP slave: each take-over names the slave that stops, and when the PLC serving
// is released the one it took over from serves again, so the next take-over names that one.
TEST_F(ManagerFixture, TheSlaveTakenOverServesAgainWhenTheTakerIsReleased)
{
    EXPECT_FALSE(manager.takeOverModbusTcpSlave("A", 502));
    auto stopped = manager.takeOverModbusTcpSlave("B", 1502);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->plcName, "A");
    EXPECT_TRUE(manager.releaseInstance("B"));
    stopped = manager.takeOverModbusTcpSlave("C", 2502);
    ASSERT_TRUE(stopped) << "A serves again once B is gone";
    EXPECT_EQ(stopped->plcName, "A");
    EXPECT_EQ(stopped->port, 502);
    // A released while C serves does not come back when C goes.
    EXPECT_TRUE(manager.releaseInstance("A"));
    EXPECT_TRUE(manager.releaseInstance("C"));
    EXPECT_FALSE(manager.takeOverModbusTcpSlave("D", 502));
}

TEST_F(ManagerFixture, RefusedOrBrokenRepliesGiveNoPort)
{
    for (const char *reply : {"ERR:port", "OK:abc", "OK:0", "OK:-5", ""}) {
        LogCapture log;
        nextReply = QString::fromLatin1(reply);
        EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), -1) << reply;
    }
}

TEST_F(ManagerFixture, NamesThatWouldSplitTheControlLineAreNeverSent)
{
    LogCapture log;
    for (const char *name : {"A:SHUTDOWN", "A\nSHUTDOWN", "A\rB", "A\x01" "B", "A\tB"})
        EXPECT_EQ(manager.acquireInstancePort(QString::fromLatin1(name), "QV-1616"), -1);
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV:1616\nSHUTDOWN"), -1);
    EXPECT_FALSE(manager.releaseInstance("A\nSHUTDOWN"));
    EXPECT_TRUE(control->lines().isEmpty());
    // Names of other scripts are fine.
    EXPECT_GT(manager.acquireInstancePort(QString::fromUtf8("Station \xe2\x84\x96" "5 / Pumpe"), "QV-1616"), 0);
}

TEST(SimProcessStart, MissingSimulatorGivesNoPortWithoutConnecting)
{
    QTemporaryDir empty;
    SimProcessManager manager;
    manager.setProgramDir(empty.path());
    manager.setControlPort(freePort());
    LogCapture log;
    EXPECT_EQ(manager.acquireInstancePort("PLC1", "QV-1616"), -1);
    EXPECT_TRUE(log.contains("Simulation executable not found at:"));
    EXPECT_FALSE(log.contains("Failed to connect to simulation container:"));
    manager.shutdown(); // nothing to shut down: sends nothing, does not wait
}

TEST(SimProcessStart, StartsTheSimulatorAndShutsItDown)
{
    QTemporaryDir programs;
    installProgram(programs, "QuorvantisSIM", "fake_simulator.py");
    const quint16 control = freePort();
    qputenv("QV_TEST_CONTROL_PORT", QByteArray::number(control));
    SimProcessManager manager;
    manager.setProgramDir(programs.path());
    manager.setControlPort(control);

    LogCapture log;
    const int port = manager.acquireInstancePort("PLC1", "QV-1616");
    ASSERT_GT(port, 0);
    EXPECT_TRUE(log.contains("QuorvantisSIM started, pid"));
    EXPECT_TRUE(manager.releaseInstance("PLC1"));
    manager.shutdown();
    EXPECT_TRUE(log.contains("SHUTDOWN sent to QuorvantisSIM, response: \"OK\""));
    EXPECT_FALSE(log.contains("still listening"));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, control);
    EXPECT_FALSE(probe.waitForConnected(500));
}

// A simulator slow to listen, as on a loaded machine, is waited for; one that ends before it listens is not.
TEST(SimProcessStart, ASlowSimulatorIsWaitedForAndOneThatEndsIsNot)
{
    QTemporaryDir programs;
    installProgram(programs, "QuorvantisSIM", "fake_simulator.py");
    struct Case
    {
        const char *name;
        const char *variable;
        const char *value;
        bool started;
        const char *logged;
    } cases[] = {
        {"listening after 4 s", "QV_TEST_LISTEN_AFTER_S", "4", true, "QuorvantisSIM started, pid"},
        {"ended before it listened", "QV_TEST_EXIT_AT_ONCE", "1", false, "QuorvantisSIM ended before its management port"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 control = freePort();
        qputenv("QV_TEST_CONTROL_PORT", QByteArray::number(control));
        qputenv(c.variable, c.value);
        SimProcessManager manager;
        manager.setProgramDir(programs.path());
        manager.setControlPort(control);
        LogCapture log;
        QElapsedTimer waited;
        waited.start();
        const int port = manager.acquireInstancePort("PLC1", "QV-1616");
        qunsetenv(c.variable);
        EXPECT_EQ(port > 0, c.started);
        EXPECT_TRUE(log.contains(c.logged));
        if (!c.started) {
            EXPECT_LT(waited.elapsed(), 10000) << "the end was not waited out";
            continue;
        }
        EXPECT_TRUE(manager.releaseInstance("PLC1"));
        manager.shutdown();
    }
}

// This process adopts the orphans of the processes it starts and never reaps
// them, as the init of a container may do: a simulator that the IDE does not
// reap itself stays a zombie.
struct SimProcessReaping : ::testing::Test
{
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The simulator ends as its own window's closing ends it, without a word to the IDE.
void quitBySimulatorsOwnHand(SimProcessManager &manager, qint64 pid)
{
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, quint16(manager.controlPort()));
    ASSERT_TRUE(control.waitForConnected(3000));
    control.write("SHUTDOWN\n");
    ASSERT_TRUE(control.waitForBytesWritten(3000));
    ASSERT_TRUE(QTest::qWaitFor([pid] { return !alive(pid); }, 10000));
}

TEST_F(SimProcessReaping, TheSimulatorLeavesNoZombieOnceItEnds)
{
    struct Road
    {
        const char *name;
        std::function<void(SimProcessManager &, qint64 pid)> end;
    };
    const Road roads[] = {
        {"released, it quits as it has no instance left",
         [](SimProcessManager &m, qint64) { EXPECT_TRUE(m.releaseInstance("Line1")); }},
        {"shut down with the IDE", [](SimProcessManager &m, qint64) { m.shutdown(); }},
        {"quit by itself (its window closed), then started anew",
         [](SimProcessManager &m, qint64 pid) {
             quitBySimulatorsOwnHand(m, pid);
             EXPECT_GT(m.acquireInstancePort("Line1", "QV110"), 0);
         }},
        {"quit by itself (its window closed), nothing started after",
         [](SimProcessManager &m, qint64 pid) { quitBySimulatorsOwnHand(m, pid); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
        ASSERT_TRUE(simulator.installed);
        LogCapture log;
        ASSERT_GT(simulator.manager.acquireInstancePort("Line1", "QV110"), 0);
        ASSERT_EQ(startedSimulators(log).size(), 1);
        const qint64 pid = startedSimulators(log).first();
        road.end(simulator.manager, pid);
        EXPECT_TRUE(QTest::qWaitFor([pid] { return processState(pid) == 0; }, 20000))
            << "pid " << pid << " left in state " << processState(pid);
    }
}

// The co-simulation HMI runtime reads its PLC's section of the simulator: a simulator that ends by its own
// window's closing takes the runtime with it.
TEST_F(SimProcessReaping, TheHmiRuntimeEndsWithTheSimulator)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.installed);
    installProgram(simulator.programs, "palisade", "fake_runtime.py");
    simulator.manager.setTransferKeyFile(simulator.temp.filePath("config/private.ini"));
    simulator.manager.setFirstTransferPort(20000 + int(QCoreApplication::applicationPid() % 100) * 100);
    const QString pack = simulator.temp.filePath("HMI.zip");
    QFile file(pack);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();
    qputenv("QV_TEST_RUNTIME_LOG", simulator.temp.filePath("starts.jsonl").toUtf8());
    qunsetenv("QV_TEST_RUNTIME_EXIT");
    LogCapture log;
    ASSERT_GT(simulator.manager.acquireInstancePort("Line1", "QV110"), 0);
    ASSERT_EQ(startedSimulators(log).size(), 1);
    const qint64 pid = startedSimulators(log).first();
    QString error;
    ASSERT_TRUE(simulator.manager.startHmiForSimulation("Line1", pack, &error)) << error.toStdString();
    ASSERT_TRUE(simulator.manager.isHmiSimulationRunning("Line1"));
    const quint16 transfer = simulator.manager.transferPort("Line1");
    quitBySimulatorsOwnHand(simulator.manager, pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !simulator.manager.isHmiSimulationRunning("Line1"); }, 20000));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, transfer);
    EXPECT_FALSE(probe.waitForConnected(500)) << "the runtime still listens";
    EXPECT_TRUE(QTest::qWaitFor([pid] { return processState(pid) == 0; }, 20000));
}

// An IDE that a test starts as its child and kills, as a crash ends it; run only so.
struct IdeChild : ::testing::Test
{
    const QString programs = qEnvironmentVariable("QV_TEST_PROGRAMS");
    SimProcessManager manager;

    void SetUp() override
    {
        if (programs.isEmpty())
            GTEST_SKIP() << "started only by the test that kills it";
        manager.setProgramDir(programs);
    }
};

// The child of TheSimulatorOutlivesAnIdeThatDies: it starts the simulator and waits to be killed.
TEST_F(IdeChild, DISABLED_AnIdeThatStartsTheSimulator)
{
    manager.setControlPort(qEnvironmentVariableIntValue("QV_TEST_CONTROL_PORT"));
    const int port = manager.acquireInstancePort("Line1", "QV110");
    ASSERT_GT(port, 0);
    QFile portFile(qEnvironmentVariable("QV_TEST_PORT_FILE"));
    ASSERT_TRUE(portFile.open(QIODevice::WriteOnly));
    portFile.write(QByteArray::number(port));
    portFile.close();
    QTest::qWait(60000);
}

// The simulator keeps its instances when the IDE that started it crashes.
TEST(SimProcessParent, TheSimulatorOutlivesAnIdeThatDies)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.installed);
    const QString portFile = simulator.temp.filePath("instance-port");
    QProcess ide;
    ASSERT_TRUE(startIde(ide, "DISABLED_AnIdeThatStartsTheSimulator",
                         {{"QV_TEST_PROGRAMS", simulator.programs.path()},
                          {"QV_TEST_CONTROL_PORT", QString::number(simulator.manager.controlPort())},
                          {"QV_TEST_PORT_FILE", portFile}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(portFile).size() > 0; }, 30000)) << "the instance was made";
    ide.kill();  // as a crash ends it
    ASSERT_TRUE(ide.waitForFinished(5000));

    QFile port(portFile);
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    QTcpSocket instance;
    instance.connectToHost(QHostAddress::LocalHost, quint16(port.readAll().toUInt()));
    EXPECT_TRUE(instance.waitForConnected(3000)) << "the instance went with the IDE";
    LogCapture log;
    simulator.manager.shutdown();
    EXPECT_TRUE(log.contains("SHUTDOWN sent to QuorvantisSIM, response: \"OK\""));
}

// A block of transfer ports of its own below the system's ephemeral ports, each marked as this program's, so
// that no other test program running beside, of this suite or a copy of it, is handed one: a port the test
// expects to stay with a name stays free.
quint16 reservedTransferPorts()
{
    const int count = SimProcessManager::TransferPortCount;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 first = QuorvantisTest::portBelowEphemeralRange();
        if (first + count >= QuorvantisTest::ephemeralPortsFrom())
            continue;
        int marked = 1;
        while (marked < count && QuorvantisTest::reservePort(quint16(first + marked)))
            ++marked;
        if (marked == count)
            return first;
    }
    return quint16(20000 + int(QCoreApplication::applicationPid() % 100) * 100);
}

struct RuntimeFixture : ::testing::Test
{
    QTemporaryDir programs;
    QTemporaryDir work;
    QString pack;
    QString startLog;
    SimProcessManager manager;

    void SetUp() override
    {
        installProgram(programs, "palisade", "fake_runtime.py");
        manager.setProgramDir(programs.path());
        manager.setTransferKeyFile(work.filePath("config/private.ini"));
        manager.setFirstTransferPort(reservedTransferPorts());
        pack = work.filePath("HMI.zip");
        QFile f(pack);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
        f.close();
        startLog = work.filePath("starts.jsonl");
        qputenv("QV_TEST_RUNTIME_LOG", startLog.toUtf8());
        qunsetenv("QV_TEST_RUNTIME_EXIT");
    }
    void TearDown() override { manager.shutdown(); }

    QList<QJsonObject> starts() const
    {
        QList<QJsonObject> out;
        QFile f(startLog);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
            }
        }
        return out;
    }
};

TEST_F(RuntimeFixture, StartsOncePerNameWithItsPackAndSharedMemory)
{
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", pack, &error)) << error.toStdString();
    EXPECT_TRUE(manager.isHmiSimulationRunning("Line 1"));
    const quint16 port = manager.transferPort("Line 1");
    ASSERT_EQ(starts().size(), 1);
    const QJsonObject first = starts().at(0);
    EXPECT_EQ(first["args"].toVariant().toStringList(),
              QStringList({"--pack", pack, "--http-port", QString::number(manager.httpPort("Line 1")), "--ws-port",
                           QString::number(manager.wsPort("Line 1")), "--transfer-port", QString::number(port)}));
    EXPECT_EQ(first["shm"].toString(), "quorvantis_plc_local_0_Line_1") << "no instance: a section nobody makes";
    // The runtime gets the key the IDE signs its downloads with, kept in an owner-only file.
    const QByteArray key = manager.transferKey();
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(first["key"].toString().toLatin1(), key);
    EXPECT_EQ(QFile::permissions(work.filePath("config/private.ini")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    SimProcessManager again;
    again.setTransferKeyFile(work.filePath("config/private.ini"));
    EXPECT_EQ(again.transferKey(), key);

    const QString other = work.filePath("other.zip");
    QFile::copy(pack, other);
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", other));
    EXPECT_EQ(starts().size(), 1); // the running runtime is left as it runs

    manager.stopHmiForSimulation("Line 1");
    EXPECT_FALSE(manager.isHmiSimulationRunning("Line 1"));
    // The stopped runtime's last connections may still be closing on a busy machine; once the port is free,
    // it stays with the name.
    const auto portFree = [port] {
        const QList<SocketTableRow> rows = tcpSocketRows();
        return std::none_of(rows.begin(), rows.end(), [port](const SocketTableRow &row) { return row.localPort == port; });
    };
    ASSERT_TRUE(QTest::qWaitFor(portFree, 5000));
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", pack));
    EXPECT_EQ(manager.transferPort("Line 1"), port);
}

TEST_F(RuntimeFixture, APortHeldByAnotherProgramIsNotTakenForTheRuntime)
{
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation("PLC1", pack, &error)) << error.toStdString();
    const quint16 first = manager.transferPort("PLC1");
    manager.stopHmiForSimulation("PLC1");

    // Another program now listens on the port the stopped runtime kept.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, first));
    ASSERT_TRUE(manager.startHmiForSimulation("PLC1", pack, &error)) << error.toStdString();
    const quint16 second = manager.transferPort("PLC1");
    EXPECT_NE(second, first);
    EXPECT_EQ(starts().last()["args"].toVariant().toStringList().last(), QString::number(second));
}

// A connection the port's own side closed first waits out its TIME_WAIT on the port, and a runtime could not
// bind it for a minute: the port the stopped runtime kept is given up for another.
TEST_F(RuntimeFixture, APortClosedConnectionsStillHoldIsNotTakenForTheRuntime)
{
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation("PLC1", pack, &error)) << error.toStdString();
    const quint16 first = manager.transferPort("PLC1");
    manager.stopHmiForSimulation("PLC1");

    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, first));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, first);
        ASSERT_TRUE(client.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        QTcpSocket *accepted = server.nextPendingConnection();
        accepted->disconnectFromHost();
        ASSERT_TRUE(client.waitForDisconnected(5000));
        client.close();
        server.close();
    }
    QDeadlineTimer settle(5000);
    auto timeWaitOnPort = [first] {
        const QList<SocketTableRow> rows = tcpSocketRows();
        return std::any_of(rows.begin(), rows.end(), [first](const SocketTableRow &row) {
            return row.localPort == first && row.state == kSocketTimeWait;
        });
    };
    while (!timeWaitOnPort() && !settle.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(timeWaitOnPort()) << "the port's side closed first, so it waits out TIME_WAIT";

    ASSERT_TRUE(manager.startHmiForSimulation("PLC1", pack, &error)) << error.toStdString();
    const quint16 second = manager.transferPort("PLC1");
    EXPECT_NE(second, first);
    EXPECT_EQ(starts().last()["args"].toVariant().toStringList().last(), QString::number(second));
}

TEST_F(RuntimeFixture, NamesWithTheSameHashGetDifferentPortsWhileBothRun)
{
    QString a = "PLC0";
    QString b;
    for (int i = 1; i < 10000 && b.isEmpty(); ++i) {
        const QString candidate = QStringLiteral("PLC%1").arg(i);
        if (qHash(candidate, 0) % 80 == qHash(a, 0) % 80)
            b = candidate;
    }
    ASSERT_FALSE(b.isEmpty());
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation(a, pack, &error)) << error.toStdString();
    ASSERT_TRUE(manager.startHmiForSimulation(b, pack, &error)) << error.toStdString();
    EXPECT_NE(manager.transferPort(a), manager.transferPort(b));
    EXPECT_TRUE(manager.isHmiSimulationRunning(a));
    EXPECT_TRUE(manager.isHmiSimulationRunning(b));
}

// Each runtime gets web display ports the system had free, its own two, so
// that co-simulations side by side without a runtime.json do not meet.
TEST_F(RuntimeFixture, EachRuntimeGetsFreeWebDisplayPortsOfItsOwn)
{
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, 0));
    QString error;
    QSet<quint16> ports{held.serverPort()};
    for (const char *name : {"PLC_A", "PLC_B"}) {
        ASSERT_TRUE(manager.startHmiForSimulation(name, pack, &error)) << error.toStdString();
        const quint16 http = manager.httpPort(name);
        const quint16 ws = manager.wsPort(name);
        EXPECT_FALSE(ports.contains(http) || ports.contains(ws) || http == ws) << name << " " << http << " " << ws;
        ports << http << ws;
        const QStringList args = starts().last()["args"].toVariant().toStringList();
        EXPECT_EQ(args.mid(2, 4), QStringList({"--http-port", QString::number(http), "--ws-port", QString::number(ws)}));
        const qint64 runtime = starts().last()["pid"].toVariant().toLongLong();
        EXPECT_TRUE(processListensOn(runtime, http) && processListensOn(runtime, ws))
            << "the runtime does not hold " << http << " and " << ws;
    }
}

// The value the runtime was given for that option.
quint16 optionValue(const QJsonObject &start, const QString &option)
{
    const QStringList args = start["args"].toVariant().toStringList();
    return quint16(args.value(args.indexOf(option) + 1).toUInt());
}

// A port that was free when it was chosen may be another program's by the time the runtime binds it: the runtime
// stops, as palisade does, and is started again on ports free now; the transfer port the name keeps stays when
// it was not the one taken.
TEST_F(RuntimeFixture, APortTakenBeforeTheRuntimeBindsItIsChosenAnew)
{
    const QStringList options{"--http-port", "--ws-port", "--transfer-port"};
    for (const QString &option : options) {
        SCOPED_TRACE(option.toStdString());
        const QString name = "PLC" + option;
        const QString holderFile = work.filePath("holder" + option);
        qputenv("QV_TEST_RUNTIME_TAKE", option.toUtf8());
        qputenv("QV_TEST_RUNTIME_HOLDER", holderFile.toUtf8());
        const int before = int(starts().size());
        QString error;
        const bool started = manager.startHmiForSimulation(name, pack, &error);
        qunsetenv("QV_TEST_RUNTIME_TAKE");
        qunsetenv("QV_TEST_RUNTIME_HOLDER");
        QFile pidFile(holderFile);
        const qint64 holder = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().toLongLong() : 0;
        ASSERT_GT(holder, 0) << "no program took the port";
        const auto endHolder = qScopeGuard([holder] {
            ::kill(pid_t(holder), SIGKILL);
            EXPECT_TRUE(QTest::qWaitFor([holder] { return !alive(holder); }, 5000));
        });
        ASSERT_TRUE(started) << error.toStdString();
        ASSERT_EQ(starts().size(), before + 2);
        const QJsonObject refused = starts().at(before);
        const QJsonObject running = starts().at(before + 1);
        const quint16 taken = optionValue(refused, option);
        EXPECT_TRUE(processListensOn(holder, taken)) << "the other program holds " << taken;
        EXPECT_NE(optionValue(running, option), taken);
        EXPECT_EQ(option == "--http-port" ? manager.httpPort(name)
                  : option == "--ws-port" ? manager.wsPort(name)
                                          : manager.transferPort(name),
                  optionValue(running, option));
        if (option != "--transfer-port") {
            EXPECT_EQ(optionValue(running, "--transfer-port"), optionValue(refused, "--transfer-port"));
        }
        EXPECT_TRUE(manager.isHmiSimulationRunning(name));
        const qint64 runtime = running["pid"].toVariant().toLongLong();
        for (const QString &listened : options)
            EXPECT_TRUE(processListensOn(runtime, optionValue(running, listened))) << listened.toStdString();
        manager.stopHmiForSimulation(name);
    }
}

TEST_F(RuntimeFixture, StartFailuresAreReportedWithTheirReason)
{
    QString error;
    EXPECT_FALSE(manager.startHmiForSimulation("", pack, &error));
    EXPECT_EQ(error, "PLC name is empty.");
    EXPECT_FALSE(manager.startHmiForSimulation("PLC1", work.filePath("missing.zip"), &error));
    EXPECT_EQ(error, "HMI pack was not found.");

    // A runtime that ends for a reason of its own is not started again; one that always finds its pack or a port
    // another program's is started again, and given up.
    for (const char *code : {"1", "3"}) {
        SCOPED_TRACE(code);
        qputenv("QV_TEST_RUNTIME_EXIT", code);
        const int before = int(starts().size());
        EXPECT_FALSE(manager.startHmiForSimulation("PLC1", pack, &error));
        EXPECT_EQ(error, "palisade exited before the transfer port was ready.");
        EXPECT_FALSE(manager.isHmiSimulationRunning("PLC1"));
        if (qstrcmp(code, "1") == 0) {
            EXPECT_EQ(starts().size(), before + 1);
        } else {
            EXPECT_GT(starts().size(), before + 1);
        }
    }

    QTemporaryDir empty;
    manager.setProgramDir(empty.path());
    EXPECT_FALSE(manager.startHmiForSimulation("PLC1", pack, &error));
    EXPECT_EQ(error, QStringLiteral("palisade was not found at %1/palisade.").arg(empty.path()));
}

// The runtime reads the section of the PLC's own instance, named by the
// instance's data port; when the instance is made anew, so is the runtime.
TEST_F(RuntimeFixture, TheRuntimeReadsTheSectionOfThePlcsInstance)
{
    QTcpServer first;
    QTcpServer second;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost, 0));
    QString reply = QStringLiteral("OK:%1").arg(first.serverPort());
    ControlTestServer control([&reply](const QString &line) {
        return line.startsWith(QLatin1String("CREATE_INSTANCE")) ? reply : QStringLiteral("OK");
    });
    manager.setControlPort(control.port());
    ASSERT_EQ(manager.acquireInstancePort("Line 1", "QV-1616"), first.serverPort());
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", pack, &error)) << error.toStdString();
    ASSERT_EQ(starts().size(), 1);
    EXPECT_EQ(starts().at(0)["shm"].toString(), QStringLiteral("quorvantis_plc_local_%1_Line_1").arg(first.serverPort()));
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", pack, &error));
    EXPECT_EQ(starts().size(), 1) << "the same instance keeps its runtime";

    first.close();
    reply = QStringLiteral("OK:%1").arg(second.serverPort());
    ASSERT_EQ(manager.acquireInstancePort("Line 1", "QV-1616"), second.serverPort());
    ASSERT_TRUE(manager.startHmiForSimulation("Line 1", pack, &error)) << error.toStdString();
    ASSERT_EQ(starts().size(), 2);
    EXPECT_EQ(starts().at(1)["shm"].toString(), QStringLiteral("quorvantis_plc_local_%1_Line_1").arg(second.serverPort()));
    const qint64 old = starts().at(0)["pid"].toVariant().toLongLong();
    EXPECT_TRUE(QTest::qWaitFor([old] { return !alive(old); }, 5000))
        << "the runtime of the earlier instance ended";
}

// The child of AnIdeThatDiesTakesItsRuntimeWithIt: it starts a runtime and waits to be killed.
TEST_F(IdeChild, DISABLED_AnIdeThatStartsARuntime)
{
    manager.setTransferKeyFile(programs + "/private.ini");
    // Below the system's ephemeral ports, which other tests' outgoing
    // connections take, in this process's own block as the fixture has it.
    manager.setFirstTransferPort(20000 + int(QCoreApplication::applicationPid() % 100) * 100);
    QString error;
    ASSERT_TRUE(manager.startHmiForSimulation("PLC1", qEnvironmentVariable("QV_TEST_PACK"), &error))
        << error.toStdString();
    QTest::qWait(60000);
}

TEST_F(RuntimeFixture, AnIdeThatDiesTakesItsRuntimeWithIt)
{
    QProcess ide;
    ASSERT_TRUE(startIde(ide, "DISABLED_AnIdeThatStartsARuntime",
                         {{"QV_TEST_PROGRAMS", programs.path()}, {"QV_TEST_PACK", pack}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starts().isEmpty(); }, 20000)) << "the runtime was started";
    const qint64 runtime = starts().at(0)["pid"].toVariant().toLongLong();
    ASSERT_GT(runtime, 0);
    ASSERT_TRUE(alive(runtime));
    ide.kill();  // as a crash ends it: no chance to stop anything
    ASSERT_TRUE(ide.waitForFinished(5000));
    const bool ended = QTest::qWaitFor([runtime] { return !alive(runtime); }, 10000);
    if (!ended)
        ::kill(pid_t(runtime), SIGKILL);
    EXPECT_TRUE(ended) << "the runtime outlived the IDE that started it";
}
