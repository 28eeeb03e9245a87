#pragma once

#include <agent/tools/BaseTool.h>

// The "ViewAttachImage" tool: puts up to four attached raster images into the next model request, within the turn's image limit.
class ViewAttachImageFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
