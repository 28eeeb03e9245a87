#include "ToolSettings.h"

#include <dunmeretool/shell/ToolState.h>

#include <QSettings>

namespace {

QString settingsFile() { return toolBaseDir() + QStringLiteral("/usrconf.ini"); }

QString settingKey(const QString &group, const QString &key) { return group + QLatin1Char('/') + key; }

} // namespace

bool readToolSetting(const QString &group, const QString &key, QString &value)
{
    value.clear();
    if (key.isEmpty())
        return false;
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    value = settings.value(settingKey(group, key)).toString();
    return true;
}

bool writeToolSetting(const QString &group, const QString &key, const QString &value)
{
    if (key.isEmpty())
        return false;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(settingKey(group, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
