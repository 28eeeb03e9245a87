#pragma once

#include <QString>

// Creates the folder of a file path with its parents. Backslashes count as
// separators; the text is cut before its last '.' and then before its last
// '/', so a file without extension inside a dotted folder name creates the
// folder above that name. True when the folder exists afterwards.
bool makeDirForFile(const QString &filePath);
