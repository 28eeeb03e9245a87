#pragma once

#include "BaseTool.h"

// "plan_advance": the agent loop advances the plan.
class PlanAdvanceTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
