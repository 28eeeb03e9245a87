#pragma once

#include <agent/tools/BaseTool.h>

// The "StrReplace" tool: a text span, network or variable rows replaced in place
// through the frame's patch; a missing path is created first.
class StrReplaceFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
