#pragma once

#include <agent/tools/BaseTool.h>

// The "Create" tool: a module or leaf created at a tool path.
class CreateFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
