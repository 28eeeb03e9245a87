#pragma once

#include <agent/plan/ExecutionPlan.h>
#include <agent/plan/SkillRouteResult.h>
#include <agent/plan/ToolCall.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace AgentV2 {

class AgentSession;

enum HookPhase : int { PreToolUse = 0, PostToolUse = 1, TurnEnd = 2 };

// What one hook, and the whole chain, says about a call or a turn end.
struct HookDecision
{
    bool allow = true;
    QString code;
    QString message;
    QString resultText;  // the tool result the model sees instead of the tool's own
    bool closeStep = false;
    QString closingNote;
    QJsonObject stepArtifacts;
    QJsonObject sharedArtifacts;  // "locked_address_contract" is united, not replaced

    static HookDecision block(const QString &code, const QString &message, const QString &resultText = QString())
    {
        HookDecision decision;
        decision.allow = false;
        decision.code = code;
        decision.message = message;
        decision.resultText = resultText;
        return decision;
    }
};

// Everything a hook may look at, built by the agent loop for each call and
// once at turn end. Hooks may change the call fields and the result.
struct HookContext
{
    int mode = 1;  // AgentV2::InteractionMode
    QString toolCallId;
    QString toolName;
    QString arguments;  // the text; a hook that changes the call writes it here
    ParsedToolArguments parsedArguments;
    QString result;  // the text; a hook that answers instead of the tool writes it here
    ParsedToolResult parsedResult;
    AgentSession *session = nullptr;
    bool engineeringChanged = false;
    // {tool_call_id, name, arguments, result, ok}; at PreToolUse the calls approved
    // earlier in the batch follow as {name, ok: true, arguments, "_batch_pending": true}.
    QJsonArray turnToolCalls;
    QString userText;
    QString distilledRequest;
    QString userMessageText;
    QString askClarifications;
    SkillRouteResult route;
    QStringList matchedSkills;
    bool auditRequired = false;
    bool planActive = false;
    QString stepSkillId;
    QJsonObject stepArtifacts;
    int stepIndex = -1;
    ExecutionPlan plan;  // the plan's steps, its cursor and its shared artifacts
    QJsonArray stepToolCalls;  // in plan mode without the batch's pending calls
    bool stepGatePassed = true;
    bool compileRepairActive = false;
    QStringList compileRepairTargets;

    // The current step's records followed by the batch's pending calls in plan
    // mode, else the turn's records: what the per-step budgets count.
    QJsonArray budgetRecords() const;

    // The call's arguments parsed once, keys in lower case; empty when the text holds no object.
    const QJsonObject &argumentsObject() const { return parsedArguments.object(arguments); }
    bool argumentsAreObject() const { return parsedArguments.isObject(arguments); }
    // The result parsed once, keys as the tool wrote them; empty when the text holds no object.
    const QJsonObject &resultObject() const { return parsedResult.object(result); }
    bool resultIsObject() const { return parsedResult.isObject(result); }
    // The result is an object with "ok": true.
    bool resultOk() const { return resultObject().value(QStringLiteral("ok")).toBool(); }
};

class IHook
{
public:
    virtual ~IHook() = default;
    virtual int phase() const = 0;
    virtual HookDecision run(HookContext &context) = 0;
};

} // namespace AgentV2
