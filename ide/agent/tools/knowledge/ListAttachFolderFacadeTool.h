#pragma once

#include <agent/tools/BaseTool.h>

// The "ListAttachFolder" tool: lists one level of a folder attached to the turn, page by page.
class ListAttachFolderFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
