#pragma once

#include <agent/tools/BaseTool.h>

// The "Rename" tool: a module, type, tab or resource given a new leaf name.
class RenameFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
