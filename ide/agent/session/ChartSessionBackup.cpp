#include "ChartSessionBackup.h"

#include <QDir>

namespace ChartSessionBackup {

QString projectBackupPath(const QJsonObject &message)
{
    const QString path = message.value(QStringLiteral("project_backup")).toObject().value(QStringLiteral("path")).toString().trimmed();
    return QDir::fromNativeSeparators(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace ChartSessionBackup
