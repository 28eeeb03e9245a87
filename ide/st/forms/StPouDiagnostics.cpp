// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/doc/PouEntryRule.h>
#include <st/ILCodeGenerator.h>
#include "StPouDiagnostics.h"

#include "PouText.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/STErrorListener.h>

#include <QCoreApplication>

#include <exception>

namespace {

QString trForm(const char *text)
{
    return QCoreApplication::translate("StPouForm", text);
}

} // namespace

// Works in two stages. Findings of the syntax check end the run; otherwise the text is parsed
// again and compiled with the generator in diagnostics mode. An empty text gives a supported
// result without findings.
StCompileDiagnostics pouCompileDiagnostics(const StPouSource &source, PLC_Project *plc)
{
    StCompileDiagnostics result;
    result.supported = true;
    if (source.text.isEmpty())
        return result;
    const PouSyntaxCheck check = checkPouSource(source.mode, source.text);
    if (!check.ok) {
        result.diagnostics = check.diagnostics;
        result.messages << check.syntaxMessages;
        return result;
    }
    // Whatever the parser or generator throws becomes a message in the result, so that the caller
    // need not handle exceptions.
    try {
        ILCodeGenerator generator(source.project, plc, source.blockPath, source.lineOffset, true);
        generator.setDiagnosticsMode(true);
        generator.programType = source.mode;
        generator.fbInstances = source.calls;
        generator.setVariables(source.variables);
        // What the grammar refuses (nesting past its depth) is a finding as the build's is; lines
        // count in the whole text, as the generator's do here.
        STErrorListener listener(source.blockPath, -1);
        listener.diagnosticsMode = true;
        // The tree and the tokens come from this session, so it has to live until compileTree is
        // done.
        STParseSession session(source.text, &listener);
        antlr4::tree::ParseTree *tree = pouEntryRule(source.mode)(session);
        // A tree with syntax errors is not handed to the generator; the listener's messages are
        // the whole result.
        if (!listener.syntaxErrors.isEmpty()) {
            result.messages << listener.syntaxErrors;
            return result;
        }
        generator.setTokenStream(&session.tokens());
        generator.compileTree(tree);
        result.diagnostics = generator.diagnostics;
    } catch (const std::exception &e) {
        result.messages << trForm("Parsing error: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        result.messages << trForm("Unknown parsing error occurred");
    }
    return result;
}

// Plain messages become errors and build messages go to ladder, while diagnostics are converted
// one by one into positioned, in the order they were found.
ProgramCompileDiagnostics programDiagnostics(const StCompileDiagnostics &compiled)
{
    ProgramCompileDiagnostics result;
    result.supported = compiled.supported;
    result.errors = compiled.messages;
    result.ladder = compiled.buildMessages;
    for (const StDiagnostic &found : compiled.diagnostics) {
        AiFrameDiagnostic diagnostic = aiDiagnosticOf(found);
        diagnostic.section = found.section;
        result.positioned.append(diagnostic);
    }
    return result;
}
