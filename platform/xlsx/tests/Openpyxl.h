#pragma once

#include <QString>
#include <QStringList>

// Debian's python3 with openpyxl, the independent reader and writer of the
// workbooks in tests.
bool haveOpenpyxl();
// Runs a Python script with the arguments; the output is what it printed
// (with its error text appended when it failed).
bool runPython(const QString &script, const QStringList &args, QString *output);
