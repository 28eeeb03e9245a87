#pragma once

#include <QString>

// Creates the folder a path names; a last part with a '.' counts as a file
// name. False for a path without parts, true for a single part.
bool ensureDirOfPath(const QString &path);
// The last non-empty '/'-part of the path, cut before its first '.'.
QString pathBaseName(const QString &path);
QString stripPrefix(const QString &text, const QString &prefix);
QString stripSuffix(const QString &text, const QString &suffix);

// The installation's device list: Devicelist/<language folder> under the
// application folder, the language folder following the LANGUAGE setting.
QString deviceLanguageFolder();
QString deviceListDir();
QString deviceImagesDir();
// <listDir>/<folder>/<name>.xml when it exists, else <listDir>/<folder>/<name>/<name>.xml
// when that exists, else the first form.
QString deviceDescriptionFile(const QString &deviceFolder, const QString &deviceName,
                              const QString &listDir = deviceListDir());
