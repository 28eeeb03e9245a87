#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Gives the process a HOME and XDG folders of its own, in a new folder under `homes`, so that nothing it
// runs reads or writes the user's settings, chats and caches, and no earlier run's files reach a later
// one. The programs it starts inherit them; a process whose parent already made private folders keeps
// its parent's (nullptr then, as when the folder cannot be made). The folders go with the returned object.
std::unique_ptr<QTemporaryDir> privateUserFolders(const QString &homes);
