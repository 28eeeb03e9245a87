#pragma once

#include "BaseTool.h"

// "plan_substep_advance": the agent loop advances the sub-step after its evidence check.
class PlanSubstepAdvanceTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
