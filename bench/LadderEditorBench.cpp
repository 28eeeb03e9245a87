// Opening and compiling a ladder program of 300 networks, each of 3 rows by
// 10 cells (nine contacts and a coil per row): the time to open the program
// file into network widgets, the time to compile it to IL, and the memory one
// network widget takes (targets: open under 1.5 s, compile under 0.5 s); and
// the import of one rung of n parallel branches (LD X0, n x OR Mk, OUT Y0).
// Typing: 24 two-line rungs, about 500 keys, one every 20 ms through the
// window system's road into the editor's window of a Main of 30 and of 300
// networks, as a user types: the window thread's CPU a key and the window's
// longest pause, the longest wait between two answers to a ping every 5 ms
// (targets: a key under 2 ms, the longest pause under 50 ms); once more into
// the Main of 30 beside a busy loop on every CPU.
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>

#include <app/PathHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include "BusyLoops.h"
#include "LadderBenchApp.h"
#include "ResidentBytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kNetworks = 300;

void ensureApplication()
{
    if (QApplication::instance())
        return;
    ensureBenchApplication("ide_ladder_editor_bench");
    const QString listDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Eng");
    const QStringList unread = InstructionCatalogue::load(listDir, listDir);
    if (!unread.isEmpty())
        qFatal("instruction catalogue: %s", qPrintable(unread.join(QStringLiteral("; "))));
    PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, listDir);
    });
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
}

// The program of the networks given, the first `empty` of them without a cell.
QByteArray programText(int networks = kNetworks, int empty = 0)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><ldprogram labele_disable=\"0\" show_note=\"0\">";
    for (int n = 0; n < networks; ++n) {
        text += "<network UnBuild=\"0\" comment=\"\" linenumber=\"3\" lock=\"0\" network=\"Network_"
                + QByteArray::number(n + 1) + "\">";
        for (int row = 0; row < (n < empty ? 0 : 3); ++row) {
            for (int col = 0; col < 9; ++col) {
                text += "<element col=\"" + QByteArray::number(col) + "\" row=\"" + QByteArray::number(row)
                        + "\" type=\"65540\"><op_codes>LD M" + QByteArray::number(row * 10 + col)
                        + "</op_codes><comment/></element>";
            }
            text += "<element col=\"9\" row=\"" + QByteArray::number(row)
                    + "\" type=\"65546\"><op_codes>OUT Y" + QByteArray::number(row) + "</op_codes><comment/></element>";
        }
        text += "</network>";
    }
    return text + "</ldprogram></root>";
}

struct Program
{
    Program()
    {
        ensureApplication();
        plc = std::make_unique<PLC>(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = std::make_unique<ProgramEditorFrame>(plc.get(), nullptr, 1);
        frame->setLanguage(0);
        registerLadderEditor();
        frame->initializeEditor();
        editor = dynamic_cast<ldeditsForm *>(frame->editor());
        editor->setCollectErrors(true);
        QFile file(dir.filePath(QStringLiteral("Main.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(programText());
        path = file.fileName();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<PLC> plc;
    std::unique_ptr<ProgramEditorFrame> frame;
    ldeditsForm *editor = nullptr;
};

void openProgram(benchmark::State &state)
{
    Program program;
    long perWidget = 0;
    for (auto _ : state) {
        program.editor->clearProgram();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = residentBytes();
        program.editor->open(program.path);
        perWidget = (residentBytes() - before) / kNetworks;
    }
    if (program.editor->networkList().size() != kNetworks)
        state.SkipWithError("the program did not open");
    state.counters["bytes_per_network"] = double(perWidget);
}

void compileProgram(benchmark::State &state)
{
    Program program;
    program.editor->open(program.path);
    bool failed = false;
    for (auto _ : state) {
        const QString il = program.editor->compile(&failed, program.plc.get(), 0);
        benchmark::DoNotOptimize(il);
    }
    if (failed)
        state.SkipWithError("the program did not compile");
}

void importParallelBranches(benchmark::State &state)
{
    Program program;
    QStringList lines = {QStringLiteral("LD X0")};
    for (int k = 0; k < state.range(0); ++k)
        lines << QStringLiteral("OR M%1").arg(k);
    lines << QStringLiteral("OUT Y0");
    for (auto _ : state)
        program.editor->setProgramLines(lines);
    if (program.editor->networkList().size() != 1)
        state.SkipWithError("the rung did not import as one network");
}

// Rungs of two lines: a contact, Return, the output, Return; Down and Left go on to the next network.
const char *const kTypedRungs[][2] = {
    {"ld x1", "out m40"},       {"ld x2", "add d20 k1 d21"},  {"ldi x3", "out y14"},  {"ld m1", "mov k100 d50"},
    {"ld x5", "mov d52 d53"},   {"ldi m7", "out m41"},        {"ld x7", "add d30 d31 d32"}, {"ld x10", "mov k7 d31"},
};
constexpr int kTypedRungCount = 24;

struct Key
{
    Qt::Key key;
    QString text;
};

QList<Key> typedKeys()
{
    QList<Key> keys;
    auto typeLine = [&keys](const char *line) {
        for (const char c : QByteArray(line)) {
            const QChar upper = QChar::fromLatin1(c).toUpper();
            keys.append({c == ' ' ? Qt::Key_Space : Qt::Key(upper.unicode()), QString(QChar::fromLatin1(c))});
        }
        keys.append({Qt::Key_Return, QStringLiteral("\r")});
    };
    for (int r = 0; r < kTypedRungCount; ++r) {
        const auto &rung = kTypedRungs[r % int(std::size(kTypedRungs))];
        typeLine(rung[0]);
        typeLine(rung[1]);
        keys.append({Qt::Key_Down, QString()});
        keys.append({Qt::Key_Left, QString()});
    }
    return keys;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A project's Main of n networks in its shown window, the first 24 networks empty for the typed rungs.
struct TypedMain
{
    explicit TypedMain(int networks)
    {
        ensureApplication();
        registerLadderEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(dir.path());
        PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        frame = plc->mainFrame();
        editor = dynamic_cast<ldeditsForm *>(frame->editor());
        QFile file(dir.filePath(QStringLiteral("Typed.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(programText(networks, kTypedRungCount));
        file.close();
        editor->open(file.fileName());
        frame->resize(1000, 700);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame))
            qFatal("the editor's window did not show");
        editor->selectNetworkCell(editor->networkList().first(), 0, 0, false);
        frame->window()->activateWindow();
        editor->currentNetwork()->view()->setFocus();
    }
    ~TypedMain() { project.reset(); }

    int typedCells() const
    {
        int cells = 0;
        for (int n = 0; n < kTypedRungCount; ++n)
            cells += editor->networkList().at(n)->ldScene()->elementList.size();
        return cells;
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectMag> project;
    ProgramEditorFrame *frame = nullptr;
    ldeditsForm *editor = nullptr;
};

void typeRungs(benchmark::State &state)
{
    const QList<Key> keys = typedKeys();
    for (auto _ : state) {
        TypedMain main(int(state.range(0)));
        std::unique_ptr<BusyLoops> busy(state.range(1) ? new BusyLoops : nullptr);
        QWindow *window = main.frame->window()->windowHandle();
        QElapsedTimer sincePing;
        double longestPause = 0;
        QTimer ping;
        ping.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ping, &QTimer::timeout, [&] {
            longestPause = std::max(longestPause, double(sincePing.nsecsElapsed()) / 1e6);
            sincePing.start();
        });
        int next = 0;
        QEventLoop typing;
        QTimer keyTimer;
        keyTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&keyTimer, &QTimer::timeout, [&] {
            if (next == keys.size()) {
                keyTimer.stop();
                typing.quit();
                return;
            }
            const Key &key = keys.at(next++);
            QTest::sendKeyEvent(QTest::KeyAction::Press, window, key.key, key.text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::KeyAction::Release, window, key.key, key.text, Qt::NoModifier);
        });
        const double cpuBefore = threadCpuMs();
        sincePing.start();
        ping.start(5);
        keyTimer.start(20);
        typing.exec();
        // The last line's work done.
        QTest::qWait(100);
        ping.stop();
        const double cpu = threadCpuMs() - cpuBefore;
        state.counters["keys"] = double(keys.size());
        state.counters["cpu_per_key_ms"] = cpu / double(keys.size());
        state.counters["longest_pause_ms"] = longestPause;
        if (main.typedCells() != 2 * kTypedRungCount)
            state.SkipWithError("the rungs were not placed as typed");
    }
}

BENCHMARK(openProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(compileProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importParallelBranches)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(125)->Arg(250)->Arg(500);
BENCHMARK(typeRungs)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"networks", "busy"})
    ->Args({30, 0})->Args({300, 0})->Args({30, 1});

} // namespace
