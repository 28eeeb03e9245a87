#include <quillon/IL_compiled.h>
#include <quillon/tests/TestCatalogue.h>

#include <QSet>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// A program of generated networks that uses contacts, block and stack
// instructions, coils, timers, catalogue instructions and comparisons. Its
// operands repeat every 200 networks (Repeating), or every 4,000 with the
// constants of every network its own (Distinct), so that few operand lines
// repeat; in Fresh every network numbers its own devices, so no line that
// carries an operand repeats.
enum class Operands { Repeating, Distinct, Fresh };

QString generatedProgram(int lines, Operands operands)
{
    QStringList program;
    int network = 0;
    const bool distinct = operands != Operands::Repeating;
    const bool fresh = operands == Operands::Fresh;
    while (program.size() < lines) {
        const int n = fresh ? network : network % (distinct ? 4000 : 200);
        const int timer = distinct ? n % 256 : n;
        const int preset = distinct ? 100 + network % 30000 : 100 + n;
        // X and Y hold 1,024 each: the fresh program's contacts and coil are markers.
        const QString input = fresh ? QStringLiteral("M%1").arg(n) : QStringLiteral("X%1").arg(n % 64, 0, 8);
        const QString coil = fresh ? QStringLiteral("M%1").arg(n) : QStringLiteral("Y%1").arg(n % 64, 0, 8);
        ++network;
        program << QStringLiteral("/*********Network_%1**********/").arg(network)
                << QStringLiteral("LD %1").arg(input) << QStringLiteral("ANI M%1").arg(n)
                << QStringLiteral("LD= D%1 K%2").arg(n).arg(network) << QStringLiteral("OR D%1.3").arg(n)
                << QStringLiteral("ANB") << QStringLiteral("MPS") << QStringLiteral("OUT %1").arg(coil)
                << QStringLiteral("MPP") << QStringLiteral("OUT T%1 K%2").arg(timer).arg(preset)
                << QStringLiteral("MOV K%1 D%2").arg(network % 30000).arg(n)
                << QStringLiteral("ADD D%1 D%2 D%3").arg(n).arg(n + 1).arg(n + 2);
    }
    while (program.size() > lines)
        program.removeLast();
    program << QStringLiteral("FEND") << QStringLiteral("END");
    return program.join(QLatin1Char('\r'));
}

// The share of the lines with an operand that repeat an earlier line, so that each run shows
// what its program holds.
double repeatedOperandLines(const QString &program)
{
    QSet<QStringRef> seen;
    int withOperand = 0;
    int repeated = 0;
    for (const QStringRef &line : program.splitRef(QLatin1Char('\r'))) {
        if (!line.contains(QLatin1Char(' ')) || line.startsWith(QLatin1String("/*")))
            continue;
        ++withOperand;
        if (seen.contains(line))
            ++repeated;
        else
            seen.insert(line);
    }
    return withOperand ? double(repeated) / withOperand : 0.0;
}

void assembleProgram(benchmark::State &state)
{
    TestCatalogue catalogue;
    const int lines = int(state.range(0));
    const QString program = generatedProgram(lines, Operands(state.range(1)));
    for (auto _ : state) {
        QByteArray code;
        IL_compiled assembler(catalogue.plc(), program, code, false);
        if (!assembler.succeeded())
            state.SkipWithError("the generated program did not assemble");
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["repeated_operand_lines"] = repeatedOperandLines(program);
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor the assembler is measured against: the same text cut into lines
// and each line into its space-separated tokens, with QString.
int splitIntoTokens(const QString &program)
{
    int tokens = 0;
    const QStringList split = program.split(QLatin1Char('\r'));
    for (const QString &line : split)
        tokens += line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    return tokens;
}

void splitLinesAndTokens(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString program = generatedProgram(lines, Operands(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitIntoTokens(program));
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The assembly and its floor in turns within one run, so that both see the same load: the
// counter times_split is the assembly's time over the split's.
void assemblyAgainstSplit(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    TestCatalogue catalogue;
    const QString program = generatedProgram(int(state.range(0)), Operands(state.range(1)));
    Clock::duration assembly{};
    Clock::duration split{};
    for (auto _ : state) {
        const auto start = Clock::now();
        QByteArray code;
        IL_compiled assembler(catalogue.plc(), program, code, false);
        const auto assembled = Clock::now();
        benchmark::DoNotOptimize(splitIntoTokens(program));
        split += Clock::now() - assembled;
        assembly += assembled - start;
        if (!assembler.succeeded())
            state.SkipWithError("the generated program did not assemble");
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["times_split"] = double(assembly.count()) / double(std::max<Clock::rep>(split.count(), 1));
    state.counters["repeated_operand_lines"] = repeatedOperandLines(program);
}

} // namespace

// Arguments: lines, and the program's Operands: 0 repeating, 1 distinct, 2 fresh. Run with
// --benchmark_repetitions and compare assembleProgram with splitLinesAndTokens of the same
// program, round by round.
BENCHMARK(assembleProgram)->Args({100000, 0})->Args({100000, 1})->Args({100000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(splitLinesAndTokens)->Args({100000, 0})->Args({100000, 1})->Args({100000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(assemblyAgainstSplit)->Args({100000, 1})->Args({100000, 2})->Unit(benchmark::kMillisecond);
