#pragma once

#include <agent/tools/BaseTool.h>

// The "ReadEipEds" tool: one chunk of the EDS knowledge index in full.
class ReadEipEdsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
