#pragma once

#include <QJsonObject>
#include <QString>

namespace ChartSessionBackup {

// "project_backup"."path" of a user message, trimmed, with "/" separators;
// not checked on disk.
QString projectBackupPath(const QJsonObject &message);

} // namespace ChartSessionBackup
