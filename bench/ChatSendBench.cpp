// Sending in the AI chat window the way a user does, for projects of 50 and
// 500 Structured Text blocks: the project opened from its folder in the real
// main window with the IDE's editors, the chat window of its AI action, and
// Enter on that window's composer. Measured: Enter to the moment the turn's
// first chat request reaches a loopback listener on a thread of its own, the
// longest pause of a 5 ms timer of the window from Enter until the turn's
// backup is whole (the window paints only between such ticks), and the backup
// itself (save and archive of the project) against packing the same files with
// zip. Rounds alternate the sizes and the order of backup and zip.
// Targets: the first request within 100 ms of Enter and no pause over 100 ms,
// at 50 and at 500 blocks; the backup within twice zip.

#include "AiActionChat.h"
#include "BenchStats.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <agent/backup/SessionSnapshot.h>
#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/ChartUserRegistry.h>
#include <app/Global.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int kRounds = 5;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes when the first chat-completions request since reset() arrived, on a
// thread of its own so that a busy window cannot delay the note, and answers
// every request with a short streamed reply.
class FirstRequestListener : public QThread
{
public:
    FirstRequestListener()
    {
        start();
        while (m_port.load() == 0)
            QThread::msleep(1);
    }
    ~FirstRequestListener() override
    {
        quit();
        wait();
    }
    quint16 port() const { return quint16(m_port.load()); }
    void reset() { m_firstNs.store(0); }
    qint64 firstNs() const { return m_firstNs.load(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
        m_port.store(server.serverPort());
        exec();
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            if (buffer->isEmpty() && socket->peek(64).contains("chat/completions")) {
                qint64 expected = 0;
                m_firstNs.compare_exchange_strong(expected, nowNs());
            }
            buffer->append(socket->readAll());
            const int head = buffer->indexOf("\r\n\r\n");
            if (head < 0)
                return;
            int length = 0;
            for (const QByteArray &line : buffer->left(head).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            if (buffer->size() < head + 4 + length)
                return;
            const QByteArray body = "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Done.\"}}]}\n\n"
                                    "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n"
                                    "data: [DONE]\n\n";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    std::atomic<int> m_port{0};
    std::atomic<qint64> m_firstNs{0};
};

void waitUntilIdle(ChartSessionPane &pane)
{
    QElapsedTimer timer;
    timer.start();
    while ((pane.agentChart()->isBusy() || pane.historyLoading) && timer.elapsed() < 10000)
        QTest::qWait(5);
}

struct SendTimes
{
    double firstRequestMs = -1;
    double longestPauseMs = 0;
};

// One send: Enter, then the window runs until the turn has ended and its backup is whole.
SendTimes sendOnce(ChartSessionPane &pane, FirstRequestListener &listener)
{
    SendTimes times;
    QTimer ticker;
    qint64 lastTick = 0;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = nowNs();
        times.longestPauseMs = std::max(times.longestPauseMs, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    listener.reset();
    pane.composer()->setPlainText(QStringLiteral("Explain [@PLC_0/Block1] please"));
    ticker.start();
    const qint64 enter = nowNs();
    lastTick = enter;
    QTest::keyClick(pane.composer(), Qt::Key_Return);
    QElapsedTimer wait;
    wait.start();
    while (listener.firstNs() == 0 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (listener.firstNs() != 0)
        times.firstRequestMs = double(listener.firstNs() - enter) / 1e6;
    // The turn's backup is whole when the message has the archive's md5.
    while (wait.elapsed() < 20000
           && pane.session()->lastUserMessage().value(QStringLiteral("project_backup")).toObject().value(
                  QStringLiteral("md5")).toString().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    pane.agentChart()->stop();
    waitUntilIdle(pane);
    return times;
}

double zipSeconds(const QString &folder, const QString &zip)
{
    QFile::remove(zip);
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral(".")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

double backupSeconds(ProjectMag *project, const QString &archive)
{
    QElapsedTimer clock;
    clock.start();
    if (!snapshotToArchive(project, archive))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// What the IDE's start installs before its window opens: the editors, the variable frames, the instruction
// catalogue, the chat's IDE context and the agent's project finder. A signed-in user, whose data and settings lie
// in the bench's box, and projects of 50 and 500 blocks written to their folders by the real editors.
struct SendRoad
{
    SendRoad()
    {
        startIdeParts(box, true);
        ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
        ChartUserRegistry::saveLogin(QStringLiteral("bench"), QStringLiteral("bench-account-key"), QString(), 1);
    }
    // The folder of a saved project of that many blocks, written once.
    QString projectFolder(int blocks)
    {
        QString &folder = folders[blocks];
        if (!folder.isEmpty())
            return folder;
        folder = writeCounterProject(box.filePath(QStringLiteral("project-%1").arg(blocks)) + QLatin1Char('/'), blocks);
        return folder;
    }

    QTemporaryDir box;
    std::map<int, QString> folders;
};

// The project of the folder in the shown main window, and the pane of the chat window its AI action opens.
struct OpenChat
{
    explicit OpenChat(const QString &folder)
    {
        window.resize(1280, 800);
        window.show();
        if (!window.openProject(folder))
            return;
        pane = chatOfTheAiAction(window);
        if (pane) {
            waitUntilIdle(*pane);
            pane->composer()->setFocus();
        }
    }
    ~OpenChat() { window.closeProject(false); }

    MainWindow window;
    ChartSessionPane *pane = nullptr;
};

void BM_SendRounds(benchmark::State &state)
{
    FirstRequestListener listener;
    AiServiceSettings service = AiServiceSettings::current();
    service.platformBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
    service.platformHost = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    AiServiceSettings::setCurrent(service);
    SendRoad &road = madeInsideTheApplication<SendRoad>();
    std::map<int, std::vector<double>> first;
    std::map<int, std::vector<double>> pause;
    std::vector<double> ratio;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int blocks : round % 2 ? std::vector<int>{500, 50} : std::vector<int>{50, 500}) {
                const QString folder = road.projectFolder(blocks);
                if (folder.isEmpty()) {
                    state.SkipWithError("the project could not be written");
                    return;
                }
                OpenChat chat(folder);
                if (!chat.pane) {
                    state.SkipWithError("the chat window of the project did not open");
                    return;
                }
                const SendTimes times = sendOnce(*chat.pane, listener);
                if (times.firstRequestMs < 0) {
                    state.SkipWithError("no chat request arrived");
                    return;
                }
                first[blocks].push_back(times.firstRequestMs);
                pause[blocks].push_back(times.longestPauseMs);
                std::fprintf(stderr, "round %d, %d blocks: first request %.1f ms, longest pause %.1f ms\n", round,
                             blocks, times.firstRequestMs, times.longestPauseMs);
            }
            // The backup of the 500 blocks against zip of the files it saved.
            const QString folder = road.projectFolder(500);
            OpenChat opened(folder);
            ProjectMag *project = opened.window.project();
            if (!project) {
                state.SkipWithError("the project of 500 blocks did not open");
                return;
            }
            const QString archive = road.box.filePath(QStringLiteral("floor.prj.data"));
            const QString zip = road.box.filePath(QStringLiteral("floor.zip"));
            double backup = 0;
            double floor = 0;
            if (round % 2) {
                floor = zipSeconds(folder, zip);
                backup = backupSeconds(project, archive);
            } else {
                backup = backupSeconds(project, archive);
                floor = zipSeconds(folder, zip);
            }
            if (backup < 0 || floor <= 0) {
                state.SkipWithError("the backup or zip failed");
                return;
            }
            ratio.push_back(backup / floor);
            std::fprintf(stderr, "round %d: backup %.1f ms, zip %.1f ms, ratio %.2f\n", round, backup * 1e3,
                         floor * 1e3, backup / floor);
        }
    }
    for (int blocks : {50, 500}) {
        reportMinMedianMax(state, qPrintable(QStringLiteral("first_ms_%1").arg(blocks)), first[blocks]);
        reportMinMedianMax(state, qPrintable(QStringLiteral("pause_ms_%1").arg(blocks)), pause[blocks]);
    }
    reportMinMedianMax(state, "backup_per_zip", ratio);
}
BENCHMARK(BM_SendRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "chatsend");
}
