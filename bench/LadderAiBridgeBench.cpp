// The ladder editor's AI write of networks in LD-Safe ST: one network, and a
// block of 100 networks in one write (parse, checks, IL, caller variables,
// import and placement); and the LD-Safe ST parse alone beside the ST
// compiler's front end (lexer and parser) and its whole way to IL on the
// same texts as plain ST.
// Targets: under 50 ms per network, the 100-network block under 3 s, the
// dialect parse within twice the compiler's front end.
// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/ILCodeGenerator.h>
#include <st/grammar/STParseSession.h>

#include "LadderBenchApp.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <agent/ldbridge/ldsafe/LdSafeStDriver.h>
#include <app/Global.h>
#include <frames/AiFrameAccess.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/BlockTable.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/STErrorListener.h>
#include <variables/frames/VariableFrames.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The logic of network n, LD-Safe ST that is plain ST as well: contacts and
// a coil, a set and a reset, arithmetic through temporaries, a comparison and
// a counter, in turn. The two variants
// differ in every network, so that each write changes all of them.
QString networkLogic(int n, int variant = 0)
{
    const int d = 100 + 4 * n;
    const int x = (n + variant) % 8;
    switch (n % 5) {
    case 0:
        return QStringLiteral("IF X%1 AND NOT X%2 OR M%3 THEN Y%4 := TRUE; END_IF;").arg(x).arg((x + 1) % 8).arg(n).arg(n % 8);
    case 1:
        return QStringLiteral("IF X%1 THEN M%2 := TRUE; END_IF; IF X%3 THEN M%2 := FALSE; END_IF;")
            .arg(x).arg(n + 200).arg((x + 3) % 8);
    case 2:
        return QStringLiteral("D%1 := D%2 + D%3 * 2 - %4;").arg(d).arg(d + 1).arg(d + 2).arg(5 + variant);
    case 3:
        return QStringLiteral("IF D%1 > %4 AND X%2 THEN D%3 := D%1 - 10; ELSE D%3 := 0; END_IF;")
            .arg(d).arg(x).arg(d + 1).arg(10 + variant);
    default:
        return QStringLiteral("IF M%1 OR (X%2 AND M%3) THEN D%4 := D%4 + %5; END_IF;")
            .arg(n).arg(x).arg(n + 1).arg(d).arg(1 + variant);
    }
}

QJsonObject networkEntry(int n, int variant)
{
    return {{"network", QStringLiteral("Network_%1").arg(n + 1)},
            {"logic_st", networkLogic(n, variant)},
            {"elements", QJsonArray()}};
}

QString writeJson(int networks, int variant)
{
    if (networks == 1)
        return QString::fromUtf8(QJsonDocument(networkEntry(2, variant)).toJson(QJsonDocument::Compact));
    QJsonArray list;
    for (int n = 0; n < networks; ++n)
        list.append(networkEntry(n, variant));
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"networks", list}}).toJson(QJsonDocument::Compact));
}

// A project with one PLC whose main program is open in the ladder editor,
// the installed catalogue loaded and the IDE's bridge registered.
struct BridgeProject
{
    BridgeProject()
    {
        ensureBenchApplication("ladder_ai_bridge_bench");
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        ready = loadInstalledCatalogue().isEmpty();
        installVariableFrames();
        registerLadderEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.path());
        plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        main = plc && plc->mainFrame() ? dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor()) : nullptr;
        ready = ready && main;
    }
    ~BridgeProject()
    {
        project.reset();
        uninstallVariableFrames();
        InstructionCatalogue::clear();
        PlcHostServices::reset();
    }
    AiFrameWriteResult write(const QString &json) { return main->aiWriteFrameContent(json, AiFrameContext()); }

    QTemporaryDir box;
    ScopedLadderAiBridge bridge;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
    ldeditsForm *main = nullptr;
    bool ready = false;
};

// Each iteration writes the networks anew over the networks of the last.
void writeNetworks(benchmark::State &state)
{
    BridgeProject project;
    if (!project.ready) {
        state.SkipWithError("the project or its ladder editor could not be made");
        return;
    }
    const int networks = int(state.range(0));
    const QString json[2] = {writeJson(networks, 0), writeJson(networks, 1)};
    int variant = 0;
    for (auto _ : state) {
        const AiFrameWriteResult result = project.write(json[variant]);
        variant = 1 - variant;
        if (!result.ok || result.writtenUnits != networks) {
            state.SkipWithError(qPrintable(QStringLiteral("the write failed: ") + result.message));
            return;
        }
    }
    state.counters["networks"] = networks;
    state.counters["s_per_network"] = benchmark::Counter(double(networks) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(writeNetworks)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

QStringList benchTexts()
{
    QStringList texts;
    for (int n = 0; n < 100; ++n)
        texts << networkLogic(n);
    return texts;
}

void parseLdSafeSt(benchmark::State &state)
{
    const QStringList texts = benchTexts();
    for (auto _ : state) {
        for (const QString &text : texts) {
            const LdRebuildResult result = parseLdRebuild(text);
            if (!result.ok) {
                state.SkipWithError(qPrintable(QStringLiteral("refused: ") + text));
                return;
            }
            benchmark::DoNotOptimize(result.rungs.size());
        }
    }
    state.counters["texts"] = texts.size();
}
BENCHMARK(parseLdSafeSt)->Unit(benchmark::kMillisecond);

// The ST compiler reads a body the same way: the generated lexer and parser
// with its error listener, the code section as its entry rule.
struct StBody
{
    explicit StBody(const QString &text)
        : session(text, &listener)
        , root(session.parse(&STParser::codeSectionStrict))
    {
    }
    bool parsed() const { return listener.syntaxErrors.isEmpty(); }

    STErrorListener listener{QStringLiteral("Main"), 0};
    STParseSession session;
    STParser::CodeSectionStrictContext *root;
};

void parseStFrontEnd(benchmark::State &state)
{
    const QStringList texts = benchTexts();
    for (auto _ : state) {
        for (const QString &text : texts) {
            StBody body(text);
            if (!body.parsed()) {
                state.SkipWithError(qPrintable(QStringLiteral("syntax error: ") + text));
                return;
            }
            benchmark::DoNotOptimize(body.root);
        }
    }
    state.counters["texts"] = texts.size();
}
BENCHMARK(parseStFrontEnd)->Unit(benchmark::kMillisecond);

// The ST compiler's whole way to IL: the parse and the generator's visit.
void compileStToIl(benchmark::State &state)
{
    BridgeProject project;
    if (!project.ready) {
        state.SkipWithError("the project could not be made");
        return;
    }
    BlockTable blocks;
    const QStringList texts = benchTexts();
    for (auto _ : state) {
        for (const QString &text : texts) {
            StBody body(text);
            ILCodeGenerator generator(&blocks, project.plc, QStringLiteral("Main"), 0, true);
            generator.setTokenStream(&body.session.tokens());
            if (!body.parsed() || !generator.compileTree(body.root)) {
                state.SkipWithError(qPrintable(QStringLiteral("not compiled: ") + text + QLatin1Char(' ')
                                               + generator.errors().join(QLatin1Char(' '))));
                return;
            }
            benchmark::DoNotOptimize(generator.ilText().size());
        }
    }
    state.counters["texts"] = texts.size();
}
BENCHMARK(compileStToIl)->Unit(benchmark::kMillisecond);

} // namespace
