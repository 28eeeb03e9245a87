#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class ProjectMag;

// A name without any trailing ".QvProjzip" (compared without regard to case).
QString stripPackageExtension(QString name);
// The message of an extraction result 1, 2, 4 or 5 of a project package; empty for others.
QString projectPackageErrorText(int code);

// Automatic backups: complete project packages named backup_<time>.QvProjzip
// in the project's ".QvProjBackup" folder, of which the ten newest are kept.
QString projectBackupFolder(const ProjectMag *project);
// Writes one backup of the project as it is in memory; the file, or empty on failure.
QString writeProjectBackup(ProjectMag *project, const QDateTime &when);
// Deletes every backup after the newest keep ones; other files stay. The deleted paths.
QStringList rotateProjectBackups(const QString &folder, int keep = 10);
