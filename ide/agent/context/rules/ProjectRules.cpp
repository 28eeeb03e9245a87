#include "ProjectRules.h"

#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>

QString loadRulesFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    QString text;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.mdc"), QStringLiteral("*.md")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString content = QString::fromUtf8(file.readAll()).trimmed();
        if (content.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n---\n\n");
        text += QLatin1Char('[') + info.fileName() + QStringLiteral("]\n") + content;
    }
    return text;
}

QString loadProjectRules(const ProjectMag *project)
{
    if (!project || project->folder.trimmed().isEmpty())
        return QString();
    const QDir root(project->folder.trimmed());
    QString text;
    for (const char *folder : {".corvid/rules", ".cursor/rules"}) {
        const QString rules = loadRulesFolder(root.filePath(QLatin1String(folder)));
        if (rules.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n===\n\n");
        text += rules;
    }
    return text;
}
