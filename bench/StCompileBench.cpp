// Compiling generated ST programs (many blocks, every statement kind) to IL and then to code
// words: the compile of each block, the label resolution and the assembly of the whole program,
// in this process and as a whole process of its own (run as "--compile-process <file> <device list>").
// The generated grammar first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseAhead.h>
#include <st/tests/GeneratedProgram.h>
#include <plcmodel/InstructionCatalogue.h>
#include <st/ILLabelResolver.h>
#include <st/VarDeclarationParser.h>
#include <plcmodel/BlockTable.h>
#include <quillon/IL_compiled.h>

#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

using Compiler = GeneratedProgramCompiler;

// The installed device list beside the program, found as the IDE finds it, wherever the
// benchmark is started from.
QString installedDeviceList()
{
    return englishDeviceListDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

class StCompileBench : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &) override { compiler = std::make_unique<Compiler>(installedDeviceList()); }
    void TearDown(const benchmark::State &) override { compiler.reset(); }

    std::unique_ptr<Compiler> compiler;
};

BENCHMARK_DEFINE_F(StCompileBench, TenThousandLinesToIl)(benchmark::State &state)
{
    int lines = 0;
    const QStringList sources = generatedBlocks(int(state.range(0)), &lines);
    for (auto _ : state) {
        if (compiler->compileBlocks(sources).isEmpty()) {
            state.SkipWithError("the generated program does not compile");
            return;
        }
    }
    state.counters["st_lines"] = lines;
}
BENCHMARK_REGISTER_F(StCompileBench, TenThousandLinesToIl)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(StCompileBench, TenThousandLinesToCodeWords)(benchmark::State &state)
{
    int lines = 0;
    const QStringList sources = generatedBlocks(int(state.range(0)), &lines);
    for (auto _ : state) {
        const QByteArray code = compiler->compileToCodeWords(sources);
        if (code.isEmpty()) {
            state.SkipWithError("the generated program does not compile");
            return;
        }
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["st_lines"] = lines;
}
BENCHMARK_REGISTER_F(StCompileBench, TenThousandLinesToCodeWords)
    ->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

// The label resolution of the compiled IL beside one plain assembly of the resolved text: the
// resolver's own work is the difference.
BENCHMARK_DEFINE_F(StCompileBench, LabelResolution)(benchmark::State &state)
{
    int lines = 0;
    const QString il = compiler->compileBlocks(generatedBlocks(int(state.range(0)), &lines));
    QString resolved;
    QString error;
    QByteArray code;
    if (il.isEmpty() || !ILLabelResolver::resolve(compiler->plc.get(), il, &resolved, &error, &code)) {
        state.SkipWithError("the generated program does not compile");
        return;
    }
    const bool resolve = state.range(1) != 0;
    for (auto _ : state) {
        if (resolve) {
            (void)ILLabelResolver::resolve(compiler->plc.get(), il, &resolved, &error, &code);
        } else {
            const IL_compiled assembly(compiler->plc.get(), resolved, code, false);
            benchmark::DoNotOptimize(assembly.succeeded());
        }
    }
}
BENCHMARK_REGISTER_F(StCompileBench, LabelResolution)
    ->Args({200, 1})->Args({200, 0})->ArgNames({"blocks", "resolve"})->Unit(benchmark::kMillisecond);

// Blocks in a source file are separated by a line with a form feed.
const QLatin1String kBlockSeparator("\n\f\n");

// The whole process as a user runs it: start, load the installed catalogue, read the source,
// compile, resolve the labels and assemble. The child reports its own peak resident memory: the
// one wait4 gives counts the parent's pages the child shared before its exec.
void wholeProcess(benchmark::State &state)
{
    int lines = 0;
    const QStringList sources = generatedBlocks(int(state.range(0)), &lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.st"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(sources.join(kBlockSeparator).toUtf8()) < 0 || !file.flush()) {
        state.SkipWithError("cannot write the source file");
        return;
    }
    file.close();
    const QByteArray self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toLocal8Bit();
    const QByteArray source = path.toLocal8Bit();
    const QByteArray list = installedDeviceList().toLocal8Bit();
    long peakKb = 0;
    for (auto _ : state) {
        char *argv[] = {const_cast<char *>(self.constData()), const_cast<char *>("--compile-process"),
                        const_cast<char *>(source.constData()), const_cast<char *>(list.constData()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, self.constData(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the compile process");
            return;
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the compile process failed");
            return;
        }
        QFile peak(path + QStringLiteral(".peak"));
        if (peak.open(QIODevice::ReadOnly))
            peakKb = std::max(peakKb, peak.readAll().trimmed().toLong());
    }
    state.counters["st_lines"] = lines;
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(wholeProcess)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The child side of wholeProcess: 0 when the file compiled to code words.
int compileProcess(const char *source, const char *list)
{
    QFile file(QString::fromLocal8Bit(source));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QStringList sources = QString::fromUtf8(file.readAll()).split(kBlockSeparator);
    // Parsing needs no catalogue: the first blocks are parsed while it loads.
    STParseAhead ahead;
    queueGeneratedBlocks(ahead, sources);
    Compiler compiler(QString::fromLocal8Bit(list));
    if (compiler.compileToCodeWords(sources, &ahead).isEmpty())
        return 1;
    // The high-water mark of the resident set, in kB, for the parent.
    QFile status(QStringLiteral("/proc/self/status"));
    QFile peak(QString::fromLocal8Bit(source) + QStringLiteral(".peak"));
    if (!status.open(QIODevice::ReadOnly) || !peak.open(QIODevice::WriteOnly))
        return 3;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak.write(line.mid(6).trimmed().split(' ').value(0));
    }
    return 0;
}

} // namespace

// One IF with as many ELSIF branches as given: the compile grows with the branches.
QString elsifChain(int branches)
{
    QString code = QStringLiteral("IF a = 0 THEN\n  b := 0;\n");
    for (int n = 1; n <= branches; ++n)
        code += QStringLiteral("ELSIF a = %1 THEN\n  b := %1;\n").arg(n);
    code += QStringLiteral("ELSE\n  b := -1;\nEND_IF;\n");
    return code;
}

// The first branch jumps past the whole chain, and a jump reaches 32,767 words: the longest chain
// that still resolves and assembles.
constexpr int kLargestElsifChain = 1489;

BENCHMARK_DEFINE_F(StCompileBench, LongElsifChainToIl)(benchmark::State &state)
{
    const QString code = elsifChain(int(state.range(0)));
    for (auto _ : state) {
        if (compiler->compileBlocks({code}).isEmpty()) {
            state.SkipWithError("the generated program does not compile");
            return;
        }
    }
}
BENCHMARK_REGISTER_F(StCompileBench, LongElsifChainToIl)
    ->Arg(1000)->Arg(kLargestElsifChain)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same chain through label resolution and assembly to code words, at the longest chain that
// assembles; beside LongElsifChainToIl at the same length the difference is what resolution and
// assembly add. One branch more must be refused, so that the length stays the longest.
BENCHMARK_DEFINE_F(StCompileBench, LongElsifChainToCodeWords)(benchmark::State &state)
{
    const int branches = int(state.range(0));
    const QString code = elsifChain(branches);
    if (!compiler->compileToCodeWords({elsifChain(branches + 1)}).isEmpty()) {
        state.SkipWithError("a longer chain assembles now: raise kLargestElsifChain");
        return;
    }
    QByteArray words;
    for (auto _ : state) {
        words = compiler->compileToCodeWords({code});
        if (words.isEmpty()) {
            state.SkipWithError("the chain does not compile to code words");
            return;
        }
        benchmark::DoNotOptimize(words.data());
    }
    state.counters["code_words"] = double(words.size() / 2);
}
BENCHMARK_REGISTER_F(StCompileBench, LongElsifChainToCodeWords)
    ->Arg(kLargestElsifChain)->Unit(benchmark::kMillisecond);

// A block's declarations read as the editor reads them before each build: as many variables as
// users declare, and the ten times more past the block's limit, which are refused at once. The
// time grows with the number of declarations, not with its square.
BENCHMARK_DEFINE_F(StCompileBench, ManyDeclarationsRead)(benchmark::State &state)
{
    QString text = QStringLiteral("VAR\n");
    for (int n = 0; n < int(state.range(0)); ++n)
        text += QStringLiteral("    v%1 : INT;\n").arg(n);
    text += QStringLiteral("END_VAR");
    BlockTable project;
    for (auto _ : state) {
        std::vector<PLC_VAR_PTR> variables;
        std::vector<ExtraVarEntry> extra;
        QString error;
        parseVarDeclarationText(&project, text, QStringLiteral("PLC_0/FB/Many"), variables, extra, &error, 3);
        benchmark::DoNotOptimize(variables.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_REGISTER_F(StCompileBench, ManyDeclarationsRead)
    ->Arg(1000)->Arg(5000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--compile-process") == 0)
        return compileProcess(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
