#pragma once

#include <agent/tools/BaseTool.h>

#include <QJsonArray>
#include <QStringList>

class ProjectMag;

// The "Glob" tool: the project's tool paths under a prefix, filtered by wildcards, with the
// folders leading to them; a prefix or pattern that finds nothing widens the listing and says so.
class GlobFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    struct Listing
    {
        QJsonArray items;
        int skippedEmpty = 0;
    };
    static Listing collectEntries(const ProjectMag *project, const QStringList &paths, const QStringList &excluded,
                                  const QString &prefix, const QString &pattern);
};
