#pragma once

#include <agent/tools/BaseTool.h>

// The "ReadManual" tool: one manual chunk or device entry in full, by citation or chunk id.
class ReadManualFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
