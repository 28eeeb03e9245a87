#pragma once

#include <QString>

namespace Hmi {

// "QuorvantisHMI" in the user's own runtime folder: where the IDE writes the
// packs it builds and the runtime keeps its default pack and log. The shared
// temporary folder is not used because another local user could plant a pack
// (which carries native plug-ins) or a link there.
QString privatePackFolderPath();

// Creates the folder with owner-only permissions and checks that it is a real
// folder of this user; empty with the reason when that cannot be assured.
QString ensurePrivatePackFolder(QString *error = nullptr);

} // namespace Hmi
