#pragma once

#include <agent/tools/BaseTool.h>

// The "Delete" tool: removes what a path names, routed by the frame behind it (hardware
// modules, axes, counters, Modbus rows, HMI resources) before the frame's own delete.
class DeleteFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
