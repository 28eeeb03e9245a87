// Two IDEs on one machine, each a process of its own with a project whose PLC has the default name PLC_0, on
// the one real QuorvantisSIM they share: each starts, stops and quits its simulation through the IDE's own road
// in every order, and neither ends, replaces or shuts down the other's.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <app/BulidOutMessage.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/tests/LadderNetworks.h>
#include <online/link/SimProcessManager.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

// Set in the environment of the IDE processes the test starts: the value their PLC moves to D0, the simulator's
// program folder and its control port.
const char kValueVariable[] = "QUORVANTIS_IDE_OF_TWO_VALUE";
const char kProgramsVariable[] = "QUORVANTIS_IDE_OF_TWO_PROGRAMS";
const char kControlVariable[] = "QUORVANTIS_IDE_OF_TWO_CONTROL";
// What an IDE process says to the test starts so, apart from the test program's own output.
const char kSaid[] = "ide| ";

void say(const QString &text)
{
    std::printf("%s%s\n", kSaid, text.toUtf8().constData());
    std::fflush(stdout);
}

// The next line of the standard input, with the events running meanwhile; empty once the input has ended.
QByteArray nextInputLine(QByteArray &buffer)
{
    for (;;) {
        const int end = buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            return line;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) > 0) {
            char chunk[256];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer.append(chunk, int(n));
            continue;
        }
        QTest::qWait(20);
    }
}

bool controlPortOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

// One of the two IDEs as the test drives it: this test program again, in the IDE's part.
class IdeOfTwo
{
public:
    IdeOfTwo(const TestSimulator &simulator, int value)
        : value(value)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kValueVariable), QString::number(value));
        env.insert(QLatin1String(kProgramsVariable), simulator.programs.path());
        env.insert(QLatin1String(kControlVariable), QString::number(simulator.manager.controlPort()));
        process.setProcessEnvironment(env);
        // In a file: a pipe nobody reads while the other IDE is asked would fill and hold this one.
        process.setStandardErrorFile(m_logFolder.filePath(QStringLiteral("ide.log")));
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    }
    ~IdeOfTwo()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // The command's answer; empty when none came.
    QString ask(const QByteArray &command)
    {
        process.write(command + '\n');
        QString answer;
        const QDeadlineTimer deadline(120000);
        while (answer.isEmpty() && !deadline.hasExpired()) {
            if (!process.canReadLine() && !process.waitForReadyRead(100)) {
                if (process.state() == QProcess::NotRunning && !process.canReadLine())
                    break;
                continue;
            }
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (!line.startsWith(QLatin1String(kSaid))) {
                output << line;
                continue;
            }
            const QString said = line.mid(int(qstrlen(kSaid)));
            if (said.startsWith(QLatin1String("told ")))
                told << said.mid(5);
            else
                answer = said;
        }
        return answer;
    }
    // What it wrote besides its answers: the test program's own output and its log.
    std::string log()
    {
        QFile file(m_logFolder.filePath(QStringLiteral("ide.log")));
        const QString written = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return (output + QStringList{written}).join('\n').toStdString();
    }

    const int value;
    QProcess process;
    QStringList told;
    QStringList output;

private:
    QTemporaryDir m_logFolder;
};

enum class Action { Start, Stop, Quit };

struct Step
{
    int ide;
    Action action;
};

// Every interleaving of the two IDEs' own sequences, each kept in its order.
void interleave(const std::array<std::vector<Action>, 2> &own, std::array<std::size_t, 2> done,
                std::vector<Step> &order, std::vector<std::vector<Step>> &orders)
{
    if (done[0] == own[0].size() && done[1] == own[1].size()) {
        orders.push_back(order);
        return;
    }
    for (int ide = 0; ide < 2; ++ide) {
        if (done[std::size_t(ide)] == own[std::size_t(ide)].size())
            continue;
        order.push_back({ide, own[std::size_t(ide)][done[std::size_t(ide)]]});
        ++done[std::size_t(ide)];
        interleave(own, done, order, orders);
        --done[std::size_t(ide)];
        order.pop_back();
    }
}

QString describe(const std::vector<Step> &order)
{
    QStringList steps;
    for (const Step &step : order)
        steps << QStringLiteral("%1 %2").arg(QLatin1Char(step.ide == 0 ? 'A' : 'B'))
                     .arg(step.action == Action::Start ? "start" : step.action == Action::Stop ? "stop" : "quit");
    return steps.join(QStringLiteral(", "));
}

class TwoIdes : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
    }

    // The IDE's part: its PLC_0 on the simulator of the environment, one command a line.
    void serveAsOneIdeOfTwo()
    {
        SimProcessManager *manager = SimProcessManager::instance();
        manager->setProgramDir(qEnvironmentVariable(kProgramsVariable));
        manager->setControlPort(qEnvironmentVariableIntValue(kControlVariable));
        const int value = qEnvironmentVariableIntValue(kValueVariable);
        PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
        StandInMainWindow window(project.get());
        ASSERT_TRUE(writeMoveToD0(plc, value));
        auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
        d0->setAddress(QStringLiteral("D0"));
        WatchFrame watch(plc, d0);
        window.open = {&watch};
        QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, &window,
                         [](const QString &, const QString &, const QString &info) {
                             if (info.startsWith(QLatin1String("The simulation of")))
                                 say(QStringLiteral("told ") + info);
                         });
        const auto state = [&] {
            return plc->online ? QStringLiteral("online D0 %1").arg(wordValue(d0)) : QStringLiteral("offline");
        };
        QByteArray input;
        for (;;) {
            const QByteArray command = nextInputLine(input);
            if (command == "start" || command == "stop") {
                ModalAnswerer answerer;
                const bool entry = triggerPlcMenuEntry(plc, command == "start" ? QStringLiteral("Start simulation")
                                                                               : QStringLiteral("DisConnect"));
                const QString shown = plc->online ? QStringLiteral("online") : QStringLiteral("offline");
                say((entry ? shown : QStringLiteral("no entry")) + QLatin1Char('|') + answerer.texts.join('|'));
            } else if (command == "read") {
                // A fresh answer of the simulated PLC, or what the IDE shows after 10 s.
                d0->setValueBytes(QByteArray(2, '\0'));
                waitUntil([&] { return !plc->online || wordValue(d0) == value; }, 10000);
                say(state());
            } else {
                // As the IDE quits: its project closes, then the simulator is asked to end.
                project->removePlc(plc);
                manager->shutdown();
                say(QStringLiteral("quit"));
                return;
            }
        }
    }
};

} // namespace

TEST_F(TwoIdes, WithPlcsOfOneNameEachKeepsItsOwnSimulationInEveryOrder)
{
    if (qEnvironmentVariableIsSet(kValueVariable)) {
        serveAsOneIdeOfTwo();
        return;
    }
    std::vector<std::vector<Step>> orders;
    std::vector<Step> order;
    const std::vector<Action> walk{Action::Start, Action::Stop, Action::Quit};
    // Both walk the whole road; and one quits having started nothing. The IDEs are alike: A moves first.
    for (const std::vector<Action> &second : {walk, std::vector<Action>{Action::Quit}}) {
        std::vector<std::vector<Step>> all;
        interleave({walk, second}, {0, 0}, order, all);
        for (const std::vector<Step> &o : all)
            if (o.front().ide == 0)
                orders.push_back(o);
    }
    const QString refused = QStringLiteral(
        "Simulation fail|Failed to allocate simulation instance: the simulator runs a PLC named \"PLC_0\" for "
        "another IDE; stop that simulation or give this PLC another name.");

    for (const std::vector<Step> &steps : orders) {
        const QString name = describe(steps);
        SCOPED_TRACE(name.toStdString());
        TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
        ASSERT_TRUE(simulator.installed);
        std::array<std::unique_ptr<IdeOfTwo>, 2> ides{std::make_unique<IdeOfTwo>(simulator, 11),
                                                     std::make_unique<IdeOfTwo>(simulator, 22)};
        // Who runs the one instance of PLC_0, and which IDEs still run.
        int holder = -1;
        std::array<bool, 2> running{true, true};
        for (const Step &step : steps) {
            IdeOfTwo &ide = *ides[std::size_t(step.ide)];
            const QString stepName = describe({step});
            if (step.action == Action::Start) {
                const bool free = holder < 0;
                if (free)
                    holder = step.ide;
                EXPECT_EQ(ide.ask("start"), free ? QStringLiteral("online|Waiting|Waiting for configuration simulation")
                                                 : QStringLiteral("offline|") + refused)
                    << stepName.toStdString() << ide.log();
            } else if (step.action == Action::Stop) {
                const bool held = holder == step.ide;
                if (held)
                    holder = -1;
                EXPECT_EQ(ide.ask("stop"), held ? QStringLiteral("offline|") : QStringLiteral("no entry|"))
                    << stepName.toStdString() << ide.log();
            } else {
                if (holder == step.ide)
                    holder = -1;
                EXPECT_EQ(ide.ask("quit"), QStringLiteral("quit")) << stepName.toStdString();
                EXPECT_TRUE(ide.process.waitForFinished(30000)) << stepName.toStdString();
                EXPECT_EQ(ide.process.exitCode(), 0) << stepName.toStdString() << ide.log();
                running[std::size_t(step.ide)] = false;
            }
            for (int other = 0; other < 2; ++other) {
                if (!running[std::size_t(other)])
                    continue;
                IdeOfTwo &watched = *ides[std::size_t(other)];
                EXPECT_EQ(watched.ask("read"), holder == other ? QStringLiteral("online D0 %1").arg(watched.value)
                                                               : QStringLiteral("offline"))
                    << "after " << stepName.toStdString() << ", IDE " << (other == 0 ? 'A' : 'B');
            }
        }
        for (const std::unique_ptr<IdeOfTwo> &ide : ides)
            EXPECT_EQ(ide->told, QStringList()) << "IDE " << ide->value;
        // The last IDE's quit ended the simulator, which held no other IDE's simulation then.
        EXPECT_TRUE(waitUntil([&] { return !controlPortOpen(quint16(simulator.manager.controlPort())); }, 10000));
    }
}
