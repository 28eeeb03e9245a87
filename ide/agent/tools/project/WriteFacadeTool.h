#pragma once

#include <agent/tools/BaseTool.h>

struct AiFrameResolveResult;

// The "Write" tool: the whole content behind a path replaced (the path created when
// missing), a program block's comment, or an HMI resource copied from an attachment.
class WriteFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

private:
    QString writeComment(const AiFrameResolveResult &resolved, const QString &comment);
    QString createMissing(const QJsonObject &arguments, const QString &content);
};
