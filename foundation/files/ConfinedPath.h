#pragma once

#include <QString>

// The file a relative path names inside root, or an empty string when it
// leaves root: by its name ("..", an absolute path) or on disk, through a
// symbolic link anywhere on the way. A path that does not exist yet is judged
// by its name and by the folders of it that exist.
[[nodiscard]] QString confinedFilePath(const QString &root, const QString &relative);
