#pragma once

#include <agent/tools/BaseTool.h>

// The "Read" tool: the content behind a tool path as its editor frame presents it to the
// assistant, or a line window of a file the user attached to the turn.
class ReadFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

private:
    QString readFrame(const QString &path, int startLine, int endLine, const QStringList &ids);
    QString readExternal(const QString &path, int startLine, int endLine);
};
