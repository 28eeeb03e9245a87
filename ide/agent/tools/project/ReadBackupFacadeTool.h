#pragma once

#include <agent/tools/BaseTool.h>

struct AiFrameResolveResult;
class QJsonObject;

// The "ReadBackup" tool: one item of the project as it was in a turn backup,
// in the shape Read gives it: ST text from the archive, LD and JSON views
// from the backup's AI sidecars, a user variable tab from the backed-up
// project file.
class ReadBackupFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

private:
    QString readSt(const AiFrameResolveResult &resolved, const QString &archive, QJsonObject answer);
    QString readLd(const QString &lookup, const QString &archive, QJsonObject answer);
    QString readJson(const AiFrameResolveResult &resolved, const QString &lookup, const QString &archive,
                     QJsonObject answer);
};
