#pragma once

#include <agent/tools/BaseTool.h>

#include <QJsonArray>
#include <QStringList>

class ProjectMag;

// The "ReadLints" tool: the diagnostics of one frame, of the frames under a prefix or of
// the whole project, optionally after a build, with a pass or fail verdict.
class ReadLintsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    struct LintTargets
    {
        bool ok = false;
        QString error;
        QString message;
        QStringList paths;
        QString scopePrefix;
    };
    static LintTargets collectTargets(const ProjectMag *project, const QString &path);
    static int errorCount(const QJsonArray &items);
};
