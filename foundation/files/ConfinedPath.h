#pragma once

#include <QString>

// The file a relative path names inside root, or an empty string when it
// leaves root: by its name ("..", an absolute path) or on disk, through a
// symbolic link anywhere on the way. A path that does not exist yet is judged
// by its name and by the folders of it that exist.
[[nodiscard]] QString confinedFilePath(const QString &root, const QString &relative);

// Whether path (absolute, or relative to the working folder) lies inside
// folder where both really are on disk: the deepest existing part of each
// with its links resolved as the system resolves them, the rest by name. A
// link out, ".." and a sibling whose name starts with the folder's stay out,
// and so does the folder itself. A folder still to be created is judged the
// same way.
[[nodiscard]] bool isInsideFolder(const QString &folder, const QString &path);

// Whether name can only name an entry of the folder it is put in: not empty,
// no separator, control character or drive colon, no "..", no leading dot, no
// blank at either end (a system that trims it would name another entry), and
// at most 255 bytes in UTF-8 (no file system takes a longer name).
[[nodiscard]] bool isPlainFileName(const QString &name);

// Whether two names are one entry of a folder on a file system that ignores
// letter case or the Unicode form of a name (as many do).
[[nodiscard]] bool namesOneEntry(const QString &a, const QString &b);

// Whether the disk of folder (an existing folder) holds an entry of that name as it is named: a file system
// of sticks and cards (FAT, exFAT) refuses ':' or '?' in a name, which the system tells as "No such file or
// directory", and one drops a trailing dot. Found by making the entry, which goes again (an entry there
// already is only looked for); a failure of another kind (a full disk) is no answer against the name.
[[nodiscard]] bool diskTakesName(const QString &folder, const QString &name);
