/*
 * Reads look in the user's file first and then in the default one, while writes go to the user's
 * file alone. writeToolSetting is an edit of one value through editToolSettings, which copies the
 * file to a temporary folder, lets QSettings change the copy and writes the bytes back. No state
 * is kept between calls.
 */
#include "ToolSettings.h"

#include <dunmeretool/shell/ToolState.h>
#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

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
    // The test is for presence, not content: a value the user set to empty text still hides the
    // default.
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
    return editToolSettings([&](QSettings &settings) { settings.setValue(settingKey(group, key), value); });
}

bool editToolSettings(const std::function<void(QSettings &settings)> &edit)
{
    const QString file = toolUserSettingsFile();
    const QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QString copy = scratch.filePath(QStringLiteral("usrconf.ini"));
    QByteArray bytes;
    // An existing file that cannot be copied ends the edit here; going on would replace the user's
    // other values with just the edited one.
    if (QFileInfo::exists(file) && (!readFileBytes(file, bytes) || !writeFileBytes(copy, bytes)))
        return false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        edit(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    bytes.clear();
    // A copy that was never created counts as empty settings, and an empty file is written.
    return (!QFileInfo::exists(copy) || readFileBytes(copy, bytes)) && writeFileBytes(file, bytes);
}
