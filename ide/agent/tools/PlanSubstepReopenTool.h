#pragma once

#include "BaseTool.h"

// "plan_substep_reopen": the agent loop moves the sub-step cursor back.
class PlanSubstepReopenTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
