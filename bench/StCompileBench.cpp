// Compiling generated ST programs (many blocks, every statement kind) to IL and then to code
// words: the compile of each block, the label resolution and the assembly of the whole program,
// in this process and as a whole process of its own (run as "--compile-process <file> <device list>").
#include <st/ILCodeGenerator.h>
#include <st/ILLabelResolver.h>
#include <quillon/IL_compiled.h>
#include <project/InstructionCatalogue.h>
#include <plcmodel/PLC.h>
#include <app/PathHelpers.h>
#include <plcmodel/PlcHostServices.h>
#include <project/ProjectMag.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <QDir>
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

const char *const kDeclarations =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; c : INT AT %D2; i : INT AT %D3; n : INT AT %D4; "
    "d : DINT AT %D10; r : REAL AT %D20; x : BOOL AT %M0; y : BOOL AT %M1; k : ARRAY[0..9] OF INT AT %D100; "
    "END_VAR";

// One block of about fifty lines that uses every statement kind.
QString blockCode(int n)
{
    return QStringLiteral(
               "a := b + %1 * c;\n"
               "x := a > %1 AND NOT y;\n"
               "IF a > 10 THEN\n  b := b - 1;\nELSIF a = 5 THEN\n  b := 0;\nELSE\n  b := b + 1;\nEND_IF;\n"
               "FOR i := 0 TO 9 DO\n  k[i] := i * %1;\n  IF k[i] > 100 THEN\n    EXIT;\n  END_IF;\nEND_FOR;\n"
               "FOR i := 9 TO 0 BY -1 DO\n  n := n + k[i];\nEND_FOR;\n"
               "WHILE n > 0 DO\n  n := n - 3;\n  IF n = 1 THEN\n    CONTINUE;\n  END_IF;\nEND_WHILE;\n"
               "REPEAT\n  c := c + 1;\nUNTIL c >= %1 END_REPEAT;\n"
               "CASE a OF\n  1: b := 1;\n  2, 3: b := 2;\n  4: b := 4;\n  5: b := 5;\n  6: b := 6;\n"
               "ELSE\n  b := 0;\nEND_CASE;\n"
               "CASE c OF\n  0..9: d := INT_TO_DINT(c);\nELSE\n  d := 0;\nEND_CASE;\n"
               "r := INT_TO_REAL(a) * 1.5;\n"
               "d := d + 100000;\n"
               "y := (a < b) OR (c <> %1);\n"
               "a := MAX(a, b, c);\n"
               "GOTO skip%1;\n"
               "a := 0;\n"
               "skip%1:\n"
               "b := -a;\n")
        .arg(n);
}

// The installed catalogue, the target model and the program's declarations: what a compile needs
// before its first block.
struct Compiler
{
    explicit Compiler(const QString &list)
    {
        (void)InstructionCatalogue::load(list, list);
        PlcHostServices::setDescriptionLocator(
            [list](const QString &family, const QString &type) { return deviceDescriptionFile(family, type, list); });
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
        plc->name = QStringLiteral("PLC1");

        STErrorListener listener(QStringLiteral("Main"), 0);
        STParseSession session(QString::fromLatin1(kDeclarations), &listener);
        ILCodeGenerator reader(&project, nullptr, QStringLiteral("Main"), 0, false);
        reader.programType = 2;
        reader.visit(session.parse(&STParser::varSectionStrict));
        variables = reader.variables();
    }
    ~Compiler()
    {
        plc.reset();
        PlcHostServices::reset();
        InstructionCatalogue::clear();
    }

    ProjectMag project;
    std::unique_ptr<PLC> plc;
    std::vector<PLC_VAR_PTR> variables;
};

QString installedDeviceList()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath("../data/Devicelist/Eng");
}

class StCompileBench : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &) override { compiler = std::make_unique<Compiler>(installedDeviceList()); }
    void TearDown(const benchmark::State &) override { compiler.reset(); }

    std::unique_ptr<Compiler> compiler;
};

// The IL of every block, with the program's contact first and its end last; empty on failure.
QString compileBlocks(Compiler &compiler, const QStringList &sources)
{
    QStringList il = {QStringLiteral("LD SM0")};
    for (int n = 0; n < sources.size(); ++n) {
        compiler.plc->resetTempAllocation();
        STParseSession session(sources[n]);
        ILCodeGenerator generator(&compiler.project, compiler.plc.get(), QStringLiteral("PLC1/Main%1").arg(n), 0, true);
        generator.programType = 1;
        generator.setVariables(compiler.variables);
        if (!generator.compileTree(session.parse(&STParser::codeSectionStrict)))
            return QString();
        il << generator.ilText();
    }
    il << QStringLiteral("END");
    return il.join(QLatin1Char('\r'));
}

// The code words of the blocks, through label resolution; empty on failure.
QByteArray compileToCodeWords(Compiler &compiler, const QStringList &sources)
{
    const QString il = compileBlocks(compiler, sources);
    QString resolved;
    QString error;
    QByteArray code;
    // The resolver's measuring assembly gives the code words as well.
    if (il.isEmpty() || !ILLabelResolver::resolve(compiler.plc.get(), il, &resolved, &error, &code))
        return QByteArray();
    return code;
}

QStringList generatedBlocks(int blocks, int *lines)
{
    QStringList sources;
    *lines = 0;
    for (int n = 0; n < blocks; ++n) {
        sources << blockCode(n + 1);
        *lines += sources.last().count(QLatin1Char('\n'));
    }
    return sources;
}

BENCHMARK_DEFINE_F(StCompileBench, TenThousandLinesToIl)(benchmark::State &state)
{
    int lines = 0;
    const QStringList sources = generatedBlocks(int(state.range(0)), &lines);
    for (auto _ : state) {
        if (compileBlocks(*compiler, sources).isEmpty()) {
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
        const QByteArray code = compileToCodeWords(*compiler, sources);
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
    const QString il = compileBlocks(*compiler, generatedBlocks(int(state.range(0)), &lines));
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
    Compiler compiler(QString::fromLocal8Bit(list));
    if (compileToCodeWords(compiler, sources).isEmpty())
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

// One IF with as many ELSIF branches as the argument: the compile grows with the branches.
BENCHMARK_DEFINE_F(StCompileBench, LongElsifChainToIl)(benchmark::State &state)
{
    QString code = QStringLiteral("IF a = 0 THEN\n  b := 0;\n");
    for (int n = 1; n <= int(state.range(0)); ++n)
        code += QStringLiteral("ELSIF a = %1 THEN\n  b := %1;\n").arg(n);
    code += QStringLiteral("ELSE\n  b := -1;\nEND_IF;\n");
    for (auto _ : state) {
        if (compileBlocks(*compiler, {code}).isEmpty()) {
            state.SkipWithError("the generated program does not compile");
            return;
        }
    }
}
BENCHMARK_REGISTER_F(StCompileBench, LongElsifChainToIl)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--compile-process") == 0)
        return compileProcess(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
