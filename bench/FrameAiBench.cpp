// The assistant's reads and writes of editor frames against the editors' own
// paths, on a generated PLC: a 5,000-line ST block read, replaced and linted
// beside the ST editor's plain text set and build; 500 user variables written
// into a PLC that holds 5,000, allocation and audit included, beside the
// table's own import of the same rows.
// Targets: read or replace under 10 ms, lint within 20 % of the plain build,
// the write under 300 ms. A replacement answers with the block's build lint:
// StBlockAiReplace times the whole of it beside the plain build, and
// StBlockAiReplaceOwnWork the same replacements less the time of that lint. Each write, replacement and import is checked to have
// been done: a refused one would time only its refusal. For ratios run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include "QtBenchMain.h"

#include <frames/EditorCreatorRegistry.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>
#include <variables/frames/UserVarAddressAudit.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// The ST editor itself, counting the time of its build lint, so that a replacement's own
// work can be told from the lint it runs after the write.
class LintTimedStEditor : public StEditor
{
public:
    using StEditor::StEditor;
    ProgramCompileDiagnostics aiCompileDiagnostics(PLC_Project *plc) override
    {
        const auto start = std::chrono::steady_clock::now();
        ProgramCompileDiagnostics compiled = StEditor::aiCompileDiagnostics(plc);
        lintSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return compiled;
    }
    double lintSeconds = 0;
};

// Made as the ST editor's own creator makes it.
class LintTimedStEditorCreator : public IEditorCreator
{
public:
    std::unique_ptr<IProgramEditor> createEditor(QWidget *parent) override
    {
        auto *frame = qobject_cast<ProgramEditorFrame *>(parent);
        if (!frame)
            return nullptr;
        auto editor = std::make_unique<LintTimedStEditor>(frame);
        editor->initialize(frame->plcProject(), frame->projectMag(), frame->programType());
        return editor;
    }
    int languageType() const override { return 1; }
    QString name() const override { return StEditor::tr("ST Editor"); }
    QString description() const override { return StEditor::tr("structured text editor"); }
};

struct GeneratedPlc
{
    GeneratedPlc()
    {
        registerStEditor();
        EditorCreatorRegistry::instance().registerCreator(1, std::make_unique<LintTimedStEditorCreator>());
        installVariableFrames();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.path());
        plc = project->addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        block = plc->getFBs()->newBlock(QStringLiteral("Big"), plc->getFBs()->pathPrefix(), 1, QString());
        lines << QStringLiteral("FUNCTION_BLOCK Big") << QStringLiteral("VAR") << QStringLiteral("    x : INT;")
              << QStringLiteral("END_VAR");
        for (int i = 0; i < 4994; ++i)
            lines << QStringLiteral("x := x + %1;").arg(i);
        lines << QStringLiteral("END_FUNCTION_BLOCK");
        block->setProgramLines(lines);
        timed = dynamic_cast<LintTimedStEditor *>(block->editor());
        users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
        QJsonArray held;
        for (int i = 0; i < 5000; ++i)
            held.append(QJsonObject{{"name", QStringLiteral("Held%1").arg(i)}, {"type", "INT"}});
        users->aiWriteUserVarRows(held, QStringLiteral("Held"), false, true, QStringLiteral("Write"));
        for (int i = 0; i < 500; ++i) {
            rows.append(QJsonObject{{"name", QStringLiteral("New%1").arg(i)}, {"type", "INT"}});
            declarations += QStringLiteral("    New%1 : INT;\n").arg(i);
        }
        declarations = QStringLiteral("VAR\n") + declarations + QStringLiteral("END_VAR\n");
    }
    ~GeneratedPlc() { uninstallVariableFrames(); }

    QTemporaryDir box;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
    ProgramEditorFrame *block = nullptr;
    LintTimedStEditor *timed = nullptr;
    Var_formForm *users = nullptr;
    QStringList lines;
    QJsonArray rows;
    QString declarations;
    bool spaced = false;  // whether the replaced line holds "2500 ;" now
};

// A refused operation would time only its refusal: the run stops with the reason.
bool refused(benchmark::State &state, bool done, const char *what, const QString &reason)
{
    if (!done)
        state.SkipWithError(QStringLiteral("the %1 was refused: %2").arg(QLatin1String(what), reason).toUtf8().constData());
    return !done;
}

GeneratedPlc &generated()
{
    return madeInsideTheApplication<GeneratedPlc>();
}

void StBlockAiRead(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.block->aiReadContent(1, 0, AiFrameContext()).content.size());
}
BENCHMARK(StBlockAiRead)->Unit(benchmark::kMillisecond);

void StBlockPlainTextSet(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state)
        g.block->setProgramLines(g.lines);
    g.spaced = false;
}
BENCHMARK(StBlockPlainTextSet)->Unit(benchmark::kMillisecond);

// One replacement of a line of the block, as the assistant makes it; false (and the run
// stopped) when it was refused.
bool replaceOnce(benchmark::State &state, GeneratedPlc &g)
{
    // The block keeps its text between the runs, so which way the line goes next is
    // the block's, not the run's.
    const QString from = g.spaced ? QStringLiteral("x := x + 2500;") : QStringLiteral("x := x + 2500 ;");
    const QString to = g.spaced ? QStringLiteral("x := x + 2500 ;") : QStringLiteral("x := x + 2500;");
    const AiFramePatchResult replaced = g.block->aiApplyContentPatch({{"old_string", to}, {"new_string", from}}, {});
    if (refused(state, replaced.ok, "replacement", replaced.errorCode + QLatin1Char(' ') + replaced.errorMessage))
        return false;
    g.spaced = !g.spaced;
    return true;
}

// The replacement with its post-write lint, as the assistant gets it.
void StBlockAiReplace(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state)
        if (!replaceOnce(state, g))
            return;
}
BENCHMARK(StBlockAiReplace)->Unit(benchmark::kMillisecond);

// The same replacement less its post-write build lint: the text replaced and set, the
// block's interface compared, the answer made.
void StBlockAiReplaceOwnWork(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    if (!g.timed) {
        state.SkipWithError("the block's editor is not the timed ST editor");
        return;
    }
    for (auto _ : state) {
        const double lintBefore = g.timed->lintSeconds;
        const auto start = std::chrono::steady_clock::now();
        if (!replaceOnce(state, g))
            return;
        const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double lint = g.timed->lintSeconds - lintBefore;
        if (lint <= 0) {
            state.SkipWithError("the replacement ran no build lint");
            return;
        }
        state.SetIterationTime(whole - lint);
    }
}
BENCHMARK(StBlockAiReplaceOwnWork)->Unit(benchmark::kMillisecond)->UseManualTime();

void StBlockBuildLint(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.block->aiCollectDiagnostics(g.project.get(), true, AiFrameContext()).ok);
}
BENCHMARK(StBlockBuildLint)->Unit(benchmark::kMillisecond);

void StBlockPlainBuild(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state) {
        bool error = false;
        benchmark::DoNotOptimize(g.block->compile(&error, g.plc, 0).size());
    }
}
BENCHMARK(StBlockPlainBuild)->Unit(benchmark::kMillisecond);

void UserVarAiWrite500Into5000(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    for (auto _ : state) {
        const AiFrameWriteResult written = g.users->aiWriteUserVarRows(g.rows, QStringLiteral("New"), false, true, "Write");
        if (refused(state, written.ok, "write", written.errorCode + QLatin1Char(' ') + written.message))
            return;
        benchmark::DoNotOptimize(auditUserVarAddresses(g.plc, g.users).size());
    }
}
BENCHMARK(UserVarAiWrite500Into5000)->Unit(benchmark::kMillisecond);

void UserVarTableImport500(benchmark::State &state)
{
    GeneratedPlc &g = generated();
    // The write's own tab: names are unique over the tabs, so the rows imported into
    // another would refuse the write of the same rows, and its rows the import.
    g.users->ensureUserVarTab(QStringLiteral("New"), nullptr);
    g.users->showFrame(QStringLiteral("New"));
    for (auto _ : state) {
        QString error;
        if (refused(state, g.users->setVarText(g.declarations, &error), "import", error))
            return;
    }
}
BENCHMARK(UserVarTableImport500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
