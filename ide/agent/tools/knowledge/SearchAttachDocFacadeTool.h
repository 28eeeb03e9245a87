#pragma once

#include <agent/tools/BaseTool.h>

// The "SearchAttachDoc" tool: searches one attached document by keywords and, with vectors, by meaning, and answers with the hits' line ranges and a ready Read call.
class SearchAttachDocFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
