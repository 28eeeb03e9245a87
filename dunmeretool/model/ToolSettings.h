#pragma once

#include <QString>

// One value of the tool's settings file "usrconf.ini" in the tool base folder,
// under group/key. Every call opens the file and closes it again, so a value
// another process wrote is read next time. Both fail only for an empty key;
// a missing file or key reads as empty text.
bool readToolSetting(const QString &group, const QString &key, QString &value);
bool writeToolSetting(const QString &group, const QString &key, const QString &value);
