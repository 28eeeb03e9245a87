#pragma once

#include <agent/plan/ToolCall.h>
#include <agent/plan/TurnInput.h>

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace AgentV2 {
class ILlmClient;
class IToolExecutor;
class IToolRegistry;
}

// The auxiliary model's verdict on a turn before routing.
struct SituationDecision
{
    QString dispatch;  // "clarify", "ui_gate", "intent_route", "direct_answer" or "blocked"
    QString brief;
    QString nextAsk;
    QStringList choices;
    QString reply;
    QString notes;
    bool dropManifest = false;
    QString createKind;  // meant to be "plc" or "hmi"; the loop checks it
    QString gateMode;    // meant to be "create" or "pick"
};

struct SituationResult
{
    bool degraded = false;
    QString degradeReason;
    SituationDecision decision;  // only when not degraded
};

// A short conversation with the auxiliary model that settles what situation a
// turn is in: at most three batches of read-only probe tools, run through the
// turn's executor, and one format retry, then one JSON verdict. Never throws
// and never blocks the turn: any failure is a degraded result with a reason
// code. The caps are fixed here; nothing the model says changes them.
namespace SituationResolver {

constexpr int maxToolBatches = 3;
constexpr int maxFormatRetries = 1;
constexpr int toolResultLimit = 4096;
constexpr int distilledRequestLimit = 800;
constexpr int requestTextLimit = 1500;
constexpr int userRequestsBudget = 10000;
constexpr int artifactPathLimit = 40;

SituationResult resolve(AgentV2::ILlmClient *client, const QString &model, AgentV2::IToolRegistry *registry,
                        AgentV2::IToolExecutor *executor, const TurnInput &input, AgentV2::InteractionMode mode);

// The "## system_prompt" section of prompts/situation-resolve.md; empty when unreadable.
QString loadSystemPrompt();
QStringList probeToolNames(const TurnInput &input);
bool hasAttachedItems(const TurnInput &input);
// The compact JSON the model reads the turn from.
QString buildTurnContext(const TurnInput &input);
// The newest requests within the budget, oldest first; the newest always.
QJsonArray selectUserRequests(const QJsonArray &requests, int budget, int *omittedOlder);
QString extractJsonText(const QString &reply);
bool parseDecision(const QString &reply, SituationDecision *decision);
QList<AgentV2::ToolCall> parseToolCalls(const QJsonArray &toolCalls);
QJsonArray toolCallsJson(const QList<AgentV2::ToolCall> &calls);

} // namespace SituationResolver
