#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class Framebase;
class ProjectMag;

// The catalogue entries the model is shown when it lists the project: for
// each path whether it is a folder or a file, its kind, whether it can be
// read and written, its module name and a hint on how to write below it.
namespace ToolPathCatalog {

QStringList directoryPaths(const ProjectMag *project);
QJsonArray directoryCatalog(const ProjectMag *project);
// Completes an entry whose "type" the caller set.
void describePath(QJsonObject &entry, const ProjectMag *project, const QString &path);
bool describeHmiPath(QJsonObject &entry, const ProjectMag *project, const QString &path);
void describeDirectory(QJsonObject &entry, const ProjectMag *project, const QString &path);
void setEntryInfo(QJsonObject &entry, const QString &kind, bool readable, bool writable, const QString &moduleName,
                  const QString &hint);
void setKindAndHint(QJsonObject &entry, const QString &kind, const QString &hint);
QString directoryKind(const QString &path, const ProjectMag *project);
QString directoryDescription(const QString &folderKind);
QString hmiSectionHint(int hmiKind);
QString fileKind(const ProjectMag *project, const QString &path);
QString moduleName(const ProjectMag *project, const QString &path, const QString &kind);
bool isEmptyUserType(const QString &path, const Framebase *container);

} // namespace ToolPathCatalog
