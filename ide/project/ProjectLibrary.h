#pragma once

#include <QString>
#include <QStringList>

// Helpers of the library and Structured Text imports.

// The path below the folder ("/" separators, letter case of the folder ignored).
QString relativeFilePath(const QString &path, const QString &folder);
QStringList listFilesRecursively(const QString &folder);
// The line without its comments; the flag carries a block comment to the next line.
QString stripStComments(bool &insideBlockComment, const QString &line);
