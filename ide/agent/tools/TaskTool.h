#pragma once

#include "BaseTool.h"

// "Task": the read-only sub-agent, which only the agent loop can run.
class TaskTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
