#pragma once

#include <QString>

struct SavedPlc;

// The rows the assistant's declarations added to a saved PLC, written into its device's User variable frame in
// "PRJ/Project.xml" as the frame saves them: each appended to the declarations' tab (made when missing, and the
// frame made at the device's end when it has none), every other byte of the file as it was. The file is replaced
// whole or not at all; the rows are then no longer pending. Nothing to write leaves the file untouched. False,
// with the reason, when the file cannot be read, is not UTF-8 XML, lacks the device or cannot be written.
bool saveDeclaredUserVariables(const QString &projectFolder, SavedPlc &plc, QString *error);
