#pragma once

#include "BaseTool.h"

// "declare_sub_plan_steps": checks the queue the agent loop keeps for the current step.
class DeclareSubPlanStepsTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
