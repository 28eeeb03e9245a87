#pragma once

#include <QString>
#include <QStringList>

namespace AgentV2 {

// What the directive of a tool result needs to know of the plan step being executed.
struct PlanDirectiveContext
{
    bool planActive = false;
    QString skillId;
    QString stepTitle;
    bool subStepQueue = false;
    int subStepIndex = -1;
    int subStepCount = 0;
    QString subStepTarget;
    bool subStepQueueComplete = false;
    int subStepFirstRecord = 0;  // the first tool-call record that counts as evidence
    bool lastStep = false;
    QStringList allowedTools;
};

} // namespace AgentV2
