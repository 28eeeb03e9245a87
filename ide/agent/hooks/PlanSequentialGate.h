#pragma once

#include <agent/plan/ExecutionPlan.h>
#include <agent/plan/ToolCall.h>

#include <QJsonArray>
#include <QVector>

namespace AgentV2 {

struct PlanGateInput
{
    QString skillId;
    QJsonArray stepToolCalls;
    QVector<ToolCall> pendingCalls;  // queued in the batch, not yet run
    ExecutionPlan plan;
    int stepIndex = -1;
};

struct PlanGateVerdict
{
    bool allow = true;
    QString code;
    QString message;
};

class IPlanSequentialGate
{
public:
    virtual ~IPlanSequentialGate() = default;
    virtual PlanGateVerdict check(const PlanGateInput &input) const = 0;
};

// Whether the current plan step may close: the evidence its skill needs, read
// from the step's own tool records. Stateless.
class PlanSequentialGate : public IPlanSequentialGate
{
public:
    PlanGateVerdict check(const PlanGateInput &input) const override;
};

} // namespace AgentV2
