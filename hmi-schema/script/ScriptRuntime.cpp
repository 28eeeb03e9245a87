/*
 * Runs a script in two stages: compileScript() analyses the source into a shared program, and
 * executeScript() feeds the top-level statements of its tree to a ScriptInterpreter. Analysis
 * errors do not make compileScript() fail; they travel in the program and make executeScript()
 * refuse it. HmiScriptRuntime::run() does both stages on each call, so a caller that wants to
 * reuse a program calls the two functions itself.
 */
#include "ScriptRuntime.h"

#include "ScriptInterpreter.h"

namespace Hmi {

ScriptHost::~ScriptHost() = default;
// A host that does not override this gives the script the number 0, not an invalid value; the
// other defaults do nothing.
QVariant ScriptHost::readTag(const QString &) { return 0.0; }
void ScriptHost::writeTag(const QString &, const QVariant &) {}
void ScriptHost::toggleTag(const QString &) {}
void ScriptHost::addTag(const QString &, double) {}
void ScriptHost::goTo(const QString &) {}
void ScriptHost::popup(const QString &) {}
void ScriptHost::prev() {}
void ScriptHost::closePopup() {}
void ScriptHost::log(const QString &, const QString &) {}
void ScriptHost::ackAlarm(const QString &) {}
void ScriptHost::logout() {}
void ScriptHost::setLanguage(const QString &) {}

IScriptRuntime::~IScriptRuntime() = default;

ScriptAnalyzeContext runAnalyzeContext(const ScriptCtxSnapshot &context, const ScriptAnalyzeContext &analyzeContext)
{
    ScriptAnalyzeContext copy = analyzeContext;
    if (copy.event.isEmpty())
        copy.event = context.event;
    if (copy.screenId.isEmpty())
        copy.screenId = context.screenId;
    if (copy.elementId.isEmpty())
        copy.elementId = context.elementId;
    // The snapshot carries no script name, so its event serves as the label.
    if (copy.scriptName.isEmpty())
        copy.scriptName = context.event;
    if (copy.instancePath.isEmpty())
        copy.instancePath = context.instancePath;
    return copy;
}

ScriptProgramPtr compileScript(const QString &source, const ScriptAnalyzeContext &context)
{
    ScriptAnalyzeResult analysed = analyzeScript(source, context);
    auto program = std::make_shared<ScriptProgram>();
    program->tree = std::move(analysed.tree);
    program->errors = std::move(analysed.errors);
    program->warnings = std::move(analysed.warnings);
    program->refs = std::move(analysed.refs);
    return program;
}

ScriptRunResult executeScript(const ScriptProgram &program, const ScriptCtxSnapshot &context, ScriptHost *host,
                              const ScriptRunLimits &limits)
{
    ScriptRunResult result;
    // Checked before the host, so a program with errors reports its own first error even when host
    // is null. The full list goes to diagnostics and no statement runs.
    if (!program.errors.isEmpty()) {
        result.hasError = true;
        result.code = program.errors.first().code;
        result.message = program.errors.first().message;
        result.diagnostics = program.errors;
        return result;
    }
    if (!host) {
        result.hasError = true;
        result.code = QStringLiteral("SCR-012");
        result.message = QStringLiteral("host is not bound");
        return result;
    }
    ScriptInterpreter interpreter(context, host, limits, result);
    // The first statement that returns false ends the run, and the success fields below are not
    // reached. A program without statements succeeds.
    for (const ScriptAstNode &statement : program.tree.children) {
        if (!interpreter.execStatement(statement))
            return result;
    }
    result.elapsedMs = interpreter.elapsedMs();
    result.cpuMs = result.elapsedMs;
    result.ok = true;
    result.hasError = false;
    return result;
}

ScriptRunResult HmiScriptRuntime::run(const QString &source, const ScriptCtxSnapshot &context, ScriptHost *host,
                                      const ScriptRunLimits &limits, const ScriptAnalyzeContext &analyzeContext)
{
    const ScriptProgramPtr program = compileScript(source, runAnalyzeContext(context, analyzeContext));
    return executeScript(*program, context, host, limits);
}

} // namespace Hmi
