#pragma once

#include <agent/routing/IToolExecutor.h>
#include <agent/routing/LlmRequest.h>

#include <agent/llm/LlmResponse.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace AgentV2 {

class ILlmClient;
class IToolRegistry;

struct SubagentRequest
{
    QString subagentType;
    QString description;
    QString prompt;
    int mode = 0;
    int maxRounds = 8;
};

struct SubagentResult
{
    bool ok = false;
    QString summary;
    int turnsUsed = 0;
    QString error;
};

// Which tools each sub-agent type may see and call, and its system prompt. The
// deny list is checked first; it and the allow-list are the sub-agents' only
// guard, since their calls pass neither the hook chain nor the loop's caps.
namespace SubagentToolPolicy {
QStringList toolsForMode(const QString &type);
bool isToolAllowed(const QString &toolName, const QString &type);
QJsonArray filterToolSchemas(const QJsonArray &schemas, const QString &type);
QString systemPrompt(const QString &type);
} // namespace SubagentToolPolicy

class ISubagentRunner
{
public:
    virtual ~ISubagentRunner() = default;
    virtual SubagentResult run(const SubagentRequest &request) = 0;
};

// One short, read-only model conversation for a Task call: its own prompt, the
// tools of its type, at most the request's rounds; ends on a plain answer.
// Silent and never written into the agent session. Blocks in nested event loops.
class SubagentRunner : public ISubagentRunner
{
    Q_DECLARE_TR_FUNCTIONS(SubagentRunner)
public:
    SubagentRunner(ILlmClient *client, IToolRegistry *registry, IToolExecutor *executor, const QString &model = {});
    void setModel(const QString &model) { m_model = model.trimmed(); }

    SubagentResult run(const SubagentRequest &request) override;

    static QList<ToolCall> parseToolCalls(const QJsonArray &toolCalls);
    static QString blockedToolResult(const QString &toolName);
    static bool requestLlm(ILlmClient *client, const LlmRequest &request, LlmResponse *reply, QString *error);

private:
    ILlmClient *m_client;
    IToolRegistry *m_registry;
    IToolExecutor *m_executor;
    QString m_model;
};

// The loop's executor: answers Task calls through the runner and hands every other call to the inner executor.
class TaskDelegatingToolExecutor : public IToolExecutor
{
    Q_DECLARE_TR_FUNCTIONS(TaskDelegatingToolExecutor)
public:
    TaskDelegatingToolExecutor(ISubagentRunner *runner, IToolExecutor *inner) : m_runner(runner), m_inner(inner) {}

    QList<ToolCallResult> executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &context) override;
    QString runTask(const ToolCall &call);

private:
    ISubagentRunner *m_runner;
    IToolExecutor *m_inner;
};

} // namespace AgentV2
