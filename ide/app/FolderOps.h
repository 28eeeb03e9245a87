#pragma once

#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

// Listings of a folder at any depth, keyed by the path relative to it with
// '/' separators. Hidden and system entries are left out, hidden folders and
// folders reached through links are not entered.
// Only regular files: what a link points at (a file or a folder, inside the folder or out of it) is no part
// of the folder, so nothing that copies or packs a folder reads through one.
QMap<QString, QString> collectFolderFiles(const QString &folder);        // relative -> absolute path
QMap<QString, QFileInfo> collectFolderEntries(const QString &folder);    // files and folders
// The same regular files, the links met on the way (to a file, a folder or nothing), every folder, and the
// folders that hold none of those files nor another such folder (which no file's path would make again), by
// relative path.
struct FolderFiles
{
    QMap<QString, QString> files;
    QStringList links;
    QMap<QString, QString> folders;
    QMap<QString, QString> emptyFolders;
};
FolderFiles listFolderFiles(const QString &folder);

// Same files with the same contents; folders do not count. Differences are
// written to the debug log.
bool compareFoldersLenient(const QString &left, const QString &right);
// Same files and folders, byte for byte.
bool compareFoldersExact(const QString &left, const QString &right);

// Copies every regular file of the source into the destination folder,
// keeping relative paths; links are neither followed nor copied. A
// destination file is replaced only by a complete copy.
bool copyFolderFiles(const QString &source, const QString &destination);
// Removes everything in the folder except the kept path and the folders
// leading to it. Links are removed as links, never followed.
bool removeFolderContentsExcept(const QString &folder, const QString &keptPath);
// Removes the named direct subfolders. Names with separators, "." and "..",
// and names that resolve outside the base (through a link) are skipped.
bool removeSubfolders(const QString &baseFolder, const QStringList &names);
