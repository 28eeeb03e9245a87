#pragma once

#include <agent/plan/ToolCall.h>

#include <QList>

// What the executor is told of the turn beside a batch of calls.
struct ToolExecutionContext
{
    int mode = 0;
    QString userPlainText;
    int reserved = 0;
};

namespace AgentV2 {

struct ToolCallResult
{
    QString id;
    QString name;
    QString arguments;
    QString result;
    bool ok = false;
};

class IToolExecutor
{
public:
    virtual ~IToolExecutor() = default;
    virtual QList<ToolCallResult> executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &context) = 0;
};

} // namespace AgentV2
