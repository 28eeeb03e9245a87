// The generated grammar first: Qt's emit macro would break its headers.
#include <st/ILCodeGenerator.h>
#include "GeneratedProgram.h"

#include <st/ILLabelResolver.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseAhead.h>
#include <st/grammar/STParseSession.h>
#include <quillon/tests/TestCatalogue.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>

namespace {

// All blocks share these variables; k has the indexes 0 to 9, which are exactly the bounds of the
// FOR loops in a block.
const char *const kDeclarations =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; c : INT AT %D2; i : INT AT %D3; n : INT AT %D4; "
    "d : DINT AT %D10; r : REAL AT %D20; x : BOOL AT %M0; y : BOOL AT %M1; k : ARRAY[0..9] OF INT AT %D100; "
    "END_VAR";

} // namespace

// One block of about fifty lines that uses every statement kind.
QString generatedBlock(int n)
{
    // Every %1 is replaced by n, which keeps the blocks from being identical and gives each its
    // own label: block 7 jumps to skip7. In block 7 the loop fills k[i] with i * 7.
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

QStringList generatedBlocks(int blocks, int *lines)
{
    // The number of source lines goes out through lines, which must not be null. It is set to 0
    // first, so an earlier content does not add to it.
    QStringList sources;
    *lines = 0;
    for (int n = 0; n < blocks; ++n) {
        // Blocks count from 1. Each source ends with a line feed, so counting line feeds counts
        // its lines.
        sources << generatedBlock(n + 1);
        *lines += sources.last().count(QLatin1Char('\n'));
    }
    return sources;
}

// The catalogue and the host services are set before the PLC is built and the declarations are
// read. They are shared by the whole process and the destructor clears them, so two of these
// objects must not overlap.
GeneratedProgramCompiler::GeneratedProgramCompiler(const QString &list)
{
    (void)InstructionCatalogue::load(list, list);
    PlcHostServices::setDescriptionLocator(descriptionsIn(list));
    // Drops the notices, so that a run shows none.
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    plc->name = QStringLiteral("PLC1");

    STErrorListener listener(QStringLiteral("Main"), 0);
    STParseSession session(QString::fromLatin1(kDeclarations), &listener);
    // The false selects declarations only: this generator serves to collect the variables that the
    // generators of the blocks are then given.
    ILCodeGenerator reader(&project, nullptr, QStringLiteral("Main"), 0, false);
    reader.programType = 2;
    reader.visit(session.parse(&STParser::varSectionStrict));
    variables = reader.variables();
}

GeneratedProgramCompiler::~GeneratedProgramCompiler()
{
    // Released by hand because members are destroyed only after this body, when the host services
    // and the catalogue would already be gone.
    plc.reset();
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

namespace {
// One constant for queueing and for fetching, so both name the same grammar rule.
constexpr STParseAhead::EntryRule kBlockRule = STParseAhead::entry<&STParser::codeSectionStrict>;
} // namespace

void queueGeneratedBlocks(STParseAhead &ahead, const QStringList &sources)
{
    for (const QString &source : sources)
        ahead.add(source, kBlockRule);
}

QString GeneratedProgramCompiler::compileBlocks(const QStringList &sources, STParseAhead *queued)
{
    // As a project build does: the blocks after the current one are parsed ahead.
    std::unique_ptr<STParseAhead> own;
    // A caller's own queue has to hold the parses of these same sources, as nothing is added to it
    // here.
    if (!queued) {
        own = std::make_unique<STParseAhead>();
        queueGeneratedBlocks(*own, sources);
    }
    STParseAhead &ahead = queued ? *queued : *own;
    QStringList il = {QStringLiteral("LD SM0")};
    for (int n = 0; n < sources.size(); ++n) {
        // Each block starts with all temporaries free; without this they would add up over the
        // blocks.
        plc->resetTempAllocation();
        STParseAhead::Parsed parsed = STParseAhead::parse(&ahead, sources[n], kBlockRule);
        // The path differs by block, and generated labels begin with it, so they stay distinct
        // once the blocks are joined into one program.
        ILCodeGenerator generator(&project, plc.get(), QStringLiteral("PLC1/Main%1").arg(n), 0, true);
        generator.programType = 1;
        generator.setVariables(variables);
        // One failed block gives up the whole program; the IL gathered so far is dropped.
        if (!generator.compileTree(parsed.tree))
            return QString();
        il << generator.ilText();
        // The session goes back only after its tree has been compiled and the text taken.
        ahead.release(std::move(parsed.session));
    }
    il << QStringLiteral("END");
    return il.join(QLatin1Char('\r'));
}

QByteArray GeneratedProgramCompiler::compileToCodeWords(const QStringList &sources, STParseAhead *queued)
{
    const QString il = compileBlocks(sources, queued);
    QString resolved;
    QString error;
    // An empty IL ends the condition before the resolver is called.
    QByteArray code;
    // The resolver's measuring assembly gives the code words as well.
    if (il.isEmpty() || !ILLabelResolver::resolve(plc.get(), il, &resolved, &error, &code))
        return QByteArray();
    return code;
}
