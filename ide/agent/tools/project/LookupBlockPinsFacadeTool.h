#pragma once

#include <agent/tools/BaseTool.h>

// The "LookupBlockPins" tool: the exact pins of named standard and project function blocks and functions.
class LookupBlockPinsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
