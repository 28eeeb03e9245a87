#pragma once

#include "BaseTool.h"

// "findtool": the schema of a built-in tool; it never runs the tool.
class FindToolInfoTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
