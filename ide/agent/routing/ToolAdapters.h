#pragma once

#include "IToolExecutor.h"
#include "IToolRegistry.h"

class ToolExecutor;
class ToolRegistry;

namespace AgentV2 {

// The tool registry behind the agent core's interface, without the pseudo
// tools "finish", "speak" and "create".
class ToolRegistryAdapter : public IToolRegistry
{
public:
    explicit ToolRegistryAdapter(ToolRegistry *registry = nullptr) : m_registry(registry) {}
    void setRegistry(ToolRegistry *registry) { m_registry = registry; }

    QJsonArray toolSchemas(int mode, const QStringList &names) const override;
    bool isWriteTool(const QString &name) const override;
    bool hasTool(int mode, const QString &name) const override;

private:
    ToolRegistry *m_registry;  // not owned
};

// The tool executor behind the agent core's interface: calls run one after another, synchronously.
class ToolExecutorAdapter : public IToolExecutor
{
public:
    explicit ToolExecutorAdapter(ToolExecutor *executor = nullptr) : m_executor(executor) {}
    void setExecutor(ToolExecutor *executor) { m_executor = executor; }

    QList<ToolCallResult> executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &context) override;
    // A JSON object's boolean "ok" (true without the key); a plain text counts
    // for a project write tool never, for any other tool when it is not blank.
    static bool resultIsOk(const QString &toolName, const QString &result);

private:
    ToolExecutor *m_executor;  // not owned
};

} // namespace AgentV2
