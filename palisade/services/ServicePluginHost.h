#pragma once

#include <services/common/ServicePlugin.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Hmi {

// "brindle_" and the trimmed, lower-cased id with '-' as '_'.
QString servicePluginBaseName(const QString &serviceId);
// The platform's file name of a service library.
QString servicePluginFileName(const QString &baseName);
// The folders searched, in order: BRINDLE_ROOT/<id>, <pack>/services/<id>, <program>/services/<id>.
QStringList servicePluginFolders(const QString &serviceId, const QString &packDir);
QString servicePluginPathIn(const QString &folder, const QString &baseName);
// Loads each distinct library file once per process and never unloads it.
ServiceCreateFunction loadServicePlugin(const QString &path, QString *error);
std::unique_ptr<ServicePlugin> findServicePlugin(const QString &serviceId, const QString &packDir, QString *error);
void serviceHostLog(int level, const QString &text);

} // namespace Hmi
