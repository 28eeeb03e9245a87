#include <quillon/IL_compiled.h>
#include <quillon/tests/TestCatalogue.h>

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// A program of generated networks that uses contacts, block and stack
// instructions, coils, timers, catalogue instructions and comparisons. Its
// operands repeat every 200 networks, or (distinct) every 4,000 with the
// constants of every network its own, so that nearly no operand line repeats.
QString generatedProgram(int lines, bool distinct = false)
{
    QStringList program;
    int network = 0;
    while (program.size() < lines) {
        const int n = network % (distinct ? 4000 : 200);
        const int timer = distinct ? n % 256 : n;
        const int preset = distinct ? 100 + network % 30000 : 100 + n;
        ++network;
        program << QStringLiteral("/*********Network_%1**********/").arg(network)
                << QStringLiteral("LD X%1").arg(n % 64, 0, 8) << QStringLiteral("ANI M%1").arg(n)
                << QStringLiteral("LD= D%1 K%2").arg(n).arg(network) << QStringLiteral("OR D%1.3").arg(n)
                << QStringLiteral("ANB") << QStringLiteral("MPS") << QStringLiteral("OUT Y%1").arg(n % 64, 0, 8)
                << QStringLiteral("MPP") << QStringLiteral("OUT T%1 K%2").arg(timer).arg(preset)
                << QStringLiteral("MOV K%1 D%2").arg(network % 30000).arg(n)
                << QStringLiteral("ADD D%1 D%2 D%3").arg(n).arg(n + 1).arg(n + 2);
    }
    while (program.size() > lines)
        program.removeLast();
    program << QStringLiteral("FEND") << QStringLiteral("END");
    return program.join(QLatin1Char('\r'));
}

void assembleProgram(benchmark::State &state)
{
    TestCatalogue catalogue;
    const int lines = int(state.range(0));
    const QString program = generatedProgram(lines, state.range(1) != 0);
    for (auto _ : state) {
        QByteArray code;
        IL_compiled assembler(catalogue.plc(), program, code, false);
        if (!assembler.succeeded())
            state.SkipWithError("the generated program did not assemble");
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor the assembler is measured against: the same text cut into lines
// and each line into its space-separated tokens, with QString.
void splitLinesAndTokens(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString program = generatedProgram(lines, state.range(1) != 0);
    for (auto _ : state) {
        int tokens = 0;
        const QStringList split = program.split(QLatin1Char('\r'));
        for (const QString &line : split)
            tokens += line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Arguments: lines, and 1 for the program of distinct operand lines.
BENCHMARK(assembleProgram)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(splitLinesAndTokens)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
