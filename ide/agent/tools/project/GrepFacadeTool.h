#pragma once

#include <agent/tools/BaseTool.h>

// The "Grep" tool: the AI text of every frame under a path searched for a word or a
// regular expression; one match per line, at most 200, within a time budget.
class GrepFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

};
