#pragma once

#include <QString>

namespace Hmi {

// "HMI" in the private pack folder: the pack run when none is named.
QString defaultPackPath();

// A folder that keeps the pack sent to the panel: HMI_PACK_SLOT is set (also
// empty), or the folder is one of the panel's fixed slots.
bool isPackSlotFolder(const QString &path);

// The runtime.json read at start-up for a pack path; empty when none is read
// (a device zip "HMI" beside "index.json" brings its own through the engine).
QString startupRuntimeJsonPath(const QString &packPath);

// PATH with the folder in front, joined with the platform's list separator;
// unchanged when the folder is already listed.
QString pathWithFolder(const QString &path, const QString &folder);

// The whole start-up, event loop and teardown; the program's exit code.
int runRuntime(int argc, char **argv);

} // namespace Hmi
