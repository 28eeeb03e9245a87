#pragma once

#include <QJsonObject>
#include <QString>

// What the manifest hooks read and change of the open project's user types
// after an assistant write; the project is the active main window's.
namespace AgentV2Util {

// The type's snapshot ("path", "kind", "name", "locked", "members" or "fields")
// of a ".../UserEnumForm/<name>" or ".../UserStructForm/<name>" path, with
// "updated_by_tool" when a tool is named; empty when nothing is found.
QJsonObject userTypeSnapshot(const QString &path, const QString &toolName);
// Locks or unlocks the name of the struct type the path names; true when its page was found.
bool setUserStructNameLocked(const QString &path, bool locked);

} // namespace AgentV2Util
