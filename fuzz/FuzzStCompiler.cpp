// Structured Text compiled as the program editor compiles it: the code of a
// program unit over fixed global declarations, to IL and then to code words,
// with the installation's instruction catalogue.
#include <st/ILCodeGenerator.h>
#include <st/ILLabelResolver.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/BlockTable.h>
#include <quillon/tests/TestCatalogue.h>

// After the grammar's headers, which use a word that Qt's object headers define.
#include "FuzzSupport.h"

#include <memory>

namespace {

// The names an input can refer to. The address ranges must stay apart: k takes D100 to D109, well
// below s at D200.
const char *const kDeclarations =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; i : INT AT %D3; d : DINT AT %D10; r : REAL AT %D20; "
    "x : BOOL AT %M0; s : STRING AT %D200; k : ARRAY[0..9] OF INT AT %D100; END_VAR";

// Built once at start-up and shared by all inputs; it is never freed. The variables are kept here
// because the generator that read them ends with the initializer.
struct Compiler {
    BlockTable project;
    std::unique_ptr<PLC> plc;
    std::vector<PLC_VAR_PTR> variables;
};
Compiler *g_compiler = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    const QString list = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");
    (void)InstructionCatalogue::load(list, list);
    PlcHostServices::setDescriptionLocator(descriptionsIn(list));
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    g_compiler = new Compiler;
    g_compiler->plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    g_compiler->plc->name = QStringLiteral("PLC1");
    STErrorListener listener(QStringLiteral("Main"), 0);
    STParseSession session(QString::fromLatin1(kDeclarations), &listener);
    // The declarations are visited without a PLC, only to collect their variables; the code pass
    // for each input gets the PLC and these variables.
    ILCodeGenerator reader(&g_compiler->project, nullptr, QStringLiteral("Main"), 0, false);
    reader.programType = 2;
    reader.visit(session.parse(&STParser::varSectionStrict));
    g_compiler->variables = reader.variables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The PLC outlives the input, so its temporary allocation starts afresh here; otherwise what
    // one input compiles to could depend on those before it.
    g_compiler->plc->resetTempAllocation();
    STErrorListener listener(QStringLiteral("PLC1/Main"), 0);
    STParseSession session(QString::fromUtf8(fuzzBytes(data, size)), &listener);
    ILCodeGenerator generator(&g_compiler->project, g_compiler->plc.get(), QStringLiteral("PLC1/Main"), 0, true);
    generator.programType = 1;
    generator.setVariables(g_compiler->variables);
    // Code that does not parse or compile is a normal outcome and ends the input, as there is no
    // IL to resolve.
    if (!generator.compileTree(session.parse(&STParser::codeSectionStrict)))
        return 0;
    // IL lines are parted by a carriage return: a generated text "OUT M0" becomes the three lines
    // LD SM0, OUT M0 and END.
    const QString il = QStringLiteral("LD SM0\r") + generator.ilText() + QStringLiteral("\rEND");
    // These only receive the output: a failed resolution is ignored, so an input fails only by
    // bringing the process down.
    QString resolved, error;
    QByteArray code;
    (void)ILLabelResolver::resolve(g_compiler->plc.get(), il, &resolved, &error, &code);
    return 0;
}
