#pragma once

#include <QString>

#include <functional>

class QSettings;

// The tool's settings "usrconf.ini": each user's own file under the user's configuration folder, written by the
// tool, and the file of the tool base folder (the installation), read for the values the user has not set and never
// written. One value lives under group/key. Every call opens the files and closes them again, so a value another
// process wrote is read next time. Both fail only for an empty key; a missing file or key reads as empty text.
bool readToolSetting(const QString &group, const QString &key, QString &value);
bool writeToolSetting(const QString &group, const QString &key, const QString &value);
// Changes the user's file through edit and puts it in place whole. QSettings would guard the file with
// "usrconf.ini.lock", and a lock a kill left without its owner stalls every later write for 30 s; the
// edit works on a private copy instead. False when the file could not be written.
bool editToolSettings(const std::function<void(QSettings &settings)> &edit);

QString toolUserSettingsFile();
QString toolDefaultSettingsFile();
