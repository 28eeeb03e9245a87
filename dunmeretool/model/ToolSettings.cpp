#include "ToolSettings.h"

#include <dunmeretool/shell/ToolState.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString settingKey(const QString &group, const QString &key) { return group + QLatin1Char('/') + key; }

} // namespace

QString toolUserSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tessor/DunmereTool/usrconf.ini");
}

QString toolDefaultSettingsFile() { return toolBaseDir() + QStringLiteral("/usrconf.ini"); }

bool readToolSetting(const QString &group, const QString &key, QString &value)
{
    value.clear();
    if (key.isEmpty())
        return false;
    const QSettings own(toolUserSettingsFile(), QSettings::IniFormat);
    if (own.contains(settingKey(group, key))) {
        value = own.value(settingKey(group, key)).toString();
        return true;
    }
    const QSettings defaults(toolDefaultSettingsFile(), QSettings::IniFormat);
    value = defaults.value(settingKey(group, key)).toString();
    return true;
}

bool writeToolSetting(const QString &group, const QString &key, const QString &value)
{
    if (key.isEmpty())
        return false;
    const QString file = toolUserSettingsFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(settingKey(group, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
