// Sending in the AI chat pane: Enter in the composer to the hand-over to the
// agent, which includes the whole-project archive of the turn in the session's
// folder, for projects of 50 and 500 Structured Text blocks; beside it the
// bare archive write as the floor. Target: a send under 1 s for 50 blocks.

#include "ChatBenchWorkspace.h"

#include <agent/chat/ChartSessionPane.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/backup/SessionSnapshot.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

namespace {

void waitUntilIdle(ChartSessionPane &pane)
{
    QElapsedTimer timer;
    timer.start();
    while ((pane.agentChart()->isBusy() || pane.historyLoading) && timer.elapsed() < 10000)
        QTest::qWait(5);
}

void BM_SendToHandOver(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    space.current = &space.projectOf(int(state.range(0)));
    ChartSessionPane pane(space.registry.get(), QStringLiteral("bench-%1").arg(state.range(0)), QStringLiteral("Bench"));
    pane.resize(700, 500);
    pane.show();
    waitUntilIdle(pane);
    bool handedOver = false;
    QObject::connect(pane.agentChart(), &AgentChart::busyChanged, [&handedOver](bool busy) { handedOver |= busy; });
    for (auto _ : state) {
        handedOver = false;
        pane.composer()->setPlainText(QStringLiteral("Explain [@PLC_0/Block1] please"));
        QTest::keyClick(pane.composer(), Qt::Key_Return);
        QElapsedTimer wait;
        wait.start();
        while (!handedOver && wait.elapsed() < 5000)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (!handedOver)
            state.SkipWithError("the agent never got the turn");
        pane.agentChart()->stop();
        waitUntilIdle(pane);
        state.ResumeTiming();
    }
    pane.shutdown();
    space.current = nullptr;
}
BENCHMARK(BM_SendToHandOver)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of the send: the archive alone.
void BM_BareArchive(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    ChatBenchProject &project = space.projectOf(int(state.range(0)));
    const QString archive = project.folder.filePath(QStringLiteral("floor.prj.data"));
    for (auto _ : state)
        if (!snapshotToArchive(project.project.get(), archive))
            state.SkipWithError("snapshot failed");
}
BENCHMARK(BM_BareArchive)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("chatsend"));
    return runQtBenchmarks(argc, argv);
}
