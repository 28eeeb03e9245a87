#pragma once

#include "ScriptAnalyzer.h"
#include "ScriptAst.h"
#include "ScriptVocabulary.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace Hmi {

// The budget of one run; values of 0 or less take the defaults, larger ones
// are capped (see ScriptInterpreter).
struct ScriptRunLimits
{
    int maxSteps = 4096;
    int cpuMs = 20;
    int wallMs = 0;
    int maxWrites = 32;
    int maxReads = 64;
};

// What a script reads through hmi.ctx.
struct ScriptCtxSnapshot
{
    QString channel;
    QString screenId;
    QString elementId;
    QString event;
    QString faceplateId;
    QString instancePath;
    QString tag;
    QVariant value;
    QVariant oldValue;
    QVariant quality;
};

struct ScriptRunResult
{
    bool ok = false;
    bool hasError = false;
    QString code;
    QString message;
    int steps = 0;
    int elapsedMs = 0;
    int cpuMs = 0;
    int writes = 0;
    int reads = 0;
    QVector<ScriptDiag> diagnostics;
};

// How a script reaches tags, screens, alarms, the log, the user and the
// language. Implementations override what they support; only readTag's value
// goes back to the script. Refusing writes to denied or read-only tags at run
// time is the host's job: the analyser's denial is only static.
class ScriptHost
{
public:
    virtual ~ScriptHost();
    virtual QVariant readTag(const QString &tag);
    virtual void writeTag(const QString &tag, const QVariant &value);
    virtual void toggleTag(const QString &tag);
    virtual void addTag(const QString &tag, double delta);
    virtual void goTo(const QString &screenId);
    virtual void popup(const QString &screenId);
    virtual void prev();
    virtual void closePopup();
    virtual void log(const QString &level, const QString &text);
    virtual void ackAlarm(const QString &id);
    virtual void logout();
    virtual void setLanguage(const QString &code);
};

// An analysed script: the tree and the analysis diagnostics, immutable and
// shared by reference count, so a cache can hand one program to many runs.
struct ScriptProgram
{
    ScriptAstNode tree;
    QVector<ScriptDiag> errors;
    QVector<ScriptDiag> warnings;
    QVector<ScriptRef> refs;
};
using ScriptProgramPtr = std::shared_ptr<const ScriptProgram>;

ScriptProgramPtr compileScript(const QString &source, const ScriptAnalyzeContext &context);

// Executes a program: refused with its first analysis error when it has any.
ScriptRunResult executeScript(const ScriptProgram &program, const ScriptCtxSnapshot &context,
                              ScriptHost *host, const ScriptRunLimits &limits);

// The analysis context a run uses: empty labels filled from the snapshot.
ScriptAnalyzeContext runAnalyzeContext(const ScriptCtxSnapshot &context,
                                       const ScriptAnalyzeContext &analyzeContext);

class IScriptRuntime
{
public:
    virtual ~IScriptRuntime();
    virtual ScriptRunResult run(const QString &source, const ScriptCtxSnapshot &context, ScriptHost *host,
                                const ScriptRunLimits &limits, const ScriptAnalyzeContext &analyzeContext) = 0;
};

// Stateless: one object may serve any number of runs, on any thread.
class HmiScriptRuntime : public IScriptRuntime
{
public:
    ScriptRunResult run(const QString &source, const ScriptCtxSnapshot &context, ScriptHost *host,
                        const ScriptRunLimits &limits, const ScriptAnalyzeContext &analyzeContext) override;
};

} // namespace Hmi
