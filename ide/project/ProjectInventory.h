#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTemporaryDir;

// Every file of a project folder and whose it is, made when the project is read and kept current by each
// save: the project's own (written by its editors or the store), read with a fault and kept as it lies, or
// not the project's at all (the user's notes, manuals, pictures) and kept. Each road that writes the project
// somewhere (Ctrl+S, Save As, a move, a package, a protected project's archive, a backup) asks it what to
// carry, so that none of them loses what the project did not write. A value: a save's worker takes a copy.
class ProjectInventory
{
    Q_DECLARE_TR_FUNCTIONS(ProjectInventory)

public:
    enum class Entry { Absent, Own, Unread, Users };

    // Starts over for the folder a project is about to be read from: no entries, no marks.
    void begin(const QString &folder);
    // An editor's file, or a folder with everything below it, that could not be read: never written over,
    // carried wherever the project goes. By its path in the folder being read, or relative to it; false for a
    // path outside it.
    bool markUnread(const QString &path);
    // What was marked unread read whole again (a reload after a restore): the project's own again, written
    // by the next save. False when it was not marked.
    bool markReadAgain(const QString &path);
    // Once the project is read: the files its editors and the store read, by their paths in the folder. Every
    // other file found there is the user's, but for those marked unread.
    void take(const QSet<QString> &ownFiles);
    // Files that came into the folder since (the user put them there) are the user's from now on.
    void refresh();
    // The two halves of refresh, so that a save's worker walks the folder and the project takes what it found:
    // the walk, which changes nothing here (any thread), and the taking of what it found.
    // A folder of the project the user made a link to another folder out of the project (a shared HMI): its
    // text and the folder it led to when it was found.
    struct FolderLink
    {
        QString text;
        QString leadsTo;
    };
    struct Scan
    {
        QSet<QString> files;
        bool besideArchive = false; // those beside a protected project's archive, not the folder's
        QHash<QString, FolderLink> folderLinks;
    };
    Scan scanned() const;
    void takeScan(const Scan &scan);

    // The folder the kept files lie in: the project folder, or for a protected project the private copy held
    // of them (its folder holds only the archive).
    QString folder() const;
    Entry entry(const QString &relative) const;
    bool isKept(const QString &relative) const { return entry(relative) >= Entry::Unread; }
    QSet<QString> ownFiles() const;
    QStringList unreadFiles() const;
    QStringList usersFiles() const;
    // Those links by their paths in the folder: where each led stays where the project's files go through it,
    // wherever the project goes and whatever the link leads to now (the folder moved one level deeper).
    QHash<QString, FolderLink> folderLinks() const { return m_folderLinks; }
    // The marks of what could not be read, files and folders ("HMI0/" for a whole folder).
    QStringList unreadMarks() const;

    // A protected project is read from a scratch folder that goes away, and a project protected now is
    // written as an archive alone: the kept files and the empty folders are copied into a private folder of
    // this inventory first, with topLevelNames those below these entries of the folder only. What lies beside the archive in the
    // project folder stays there; a copy of the project written elsewhere takes it as well. The failure
    // names the file.
    bool holdKeptFiles(QString *failure, const QString &projectFolder, const QStringList &topLevelNames = {});
    bool holdsKeptFiles() const { return bool(m_held); }
    // A protection that did not happen: the kept files are the folder's again, as the folder holds them.
    void releaseHeld();
    // A held project's folder, where its archive and what lies beside it are; empty while nothing is held.
    QString besideArchiveFolder() const { return m_projectFolder; }
    // The names of the entries every project folder has, beside a folder per device.
    static QStringList projectEntryNames();
    // A save wrote these files into folder (the project folder from now on): they are the project's own, but
    // for those marked unread, and of those it owned before only the ones still in the folder; a file of the
    // user's whose name the project took is the project's now, one it wrote before and not now (a removed
    // block's) is gone, and one put back there later is the user's.
    void noteSaved(const QString &folder, const QSet<QString> &written);
    // The same for a save that wrote the project plain: its folder holds the kept files now, so a private
    // copy held of them goes and the folder is what the inventory reads again.
    void noteSavedPlain(const QString &folder, const QSet<QString> &written);
    // Kept files that a protected project's archive could not take (hidden files): they lie where they were,
    // no longer the project's to carry.
    void forget(const QStringList &files);
    // A backup's files took the place of the project's: of them only those the project wrote before are its
    // own; the others are kept as the user's, though the next save in this folder writes over those its
    // editors write again (a restored block's) as its own.
    void noteRestored(const QSet<QString> &restored);
    // Restored files of no known owner that the next save may write as the project's.
    QSet<QString> restoredFiles() const { return m_restored; }

    // The project folder was renamed: its files lie there now.
    void folderMoved(const QString &folder);

    // What putting the kept files into a copy of the project did.
    struct Carried
    {
        QStringList notCarried; // files that could not go, each with why
        QStringList keptAside;  // "path -> new path": a user's file whose name the copy's own file takes
        QSet<QString> files;    // what went into the copy, by its path there
        // "path -> path in the copy" of files taken from beside a protected archive, and "path/ -> path/" of its folders
        QStringList besideArchive;
        // The path in the folder of an entry of the copy: a user's entry kept aside has its ".kept" name there only.
        QString pathInFolder(const QString &inCopy) const;
    };
    // Readies a save's copy of the project for target. Into the folder the project was read from, the copy
    // loses its version of every unread file (the folder's stays, the swap carries it); anywhere else every
    // kept file goes into the copy: an unread one over the copy's version, a user's one beside the copy's
    // own under a ".kept" name. What lies below target inside the folder is never carried into it.
    void prepareCopy(const QString &copy, const QString &target, Carried *carried) const;
    // Every kept file into copy, as for a copy written anywhere else than its folder (a package).
    void carryInto(const QString &copy, Carried *carried, const QString &skipped = QString()) const;
    // Files from beside a protected project's archive that went into a copy of it elsewhere, whose archive
    // holds them now: held as they went, before the project's folder is the copy's.
    void holdCarried(const QStringList &besideArchive);

    // One entry as it lies, with its mode and, where this account may give it, its owner: a regular file by
    // its bytes, a link as a link; anything else (a FIFO, a device) cannot go. Empty on success, else why not.
    static QString copyEntry(const QString &from, const QString &to);
    // A link's own text, as the system holds it; none for an entry that is no link.
    static std::optional<QByteArray> linkText(const QString &path);
    // The mode of from given to to, and its owner where this account may give it (root may) and the disk
    // keeps one (a FAT disk keeps neither).
    static void keepModeAndOwner(const QString &from, const QString &to);
    // Whether two regular files (no links) hold the same bytes.
    static bool sameRegularFiles(const QString &a, const QString &b);
    // A free name for a kept file beside relative that none of the folders holds.
    static QString keptName(const QString &relative, const QStringList &folders);
    // Entries of a project folder that are the IDE's machinery, not the project's nor the user's: the save's
    // staging and aside folders, the automatic backups, the project's mark.
    static bool isMachineryEntry(const QString &topLevelName);
    // Removes such entries from the top of a folder unpacked from a package (one made by hand from a project
    // folder may hold them): a project takes none of another folder's saves, backups or mark. Their names.
    static QStringList removeMachineryEntries(const QString &folder);
    // The automatic backups' folder in a project folder.
    static QString backupFolderName();

private:
    // The mark of a path given to markUnread; empty for one outside the folder.
    QString markOf(const QString &path) const;
    void scan();
    // With linksInside (a copy for a folder elsewhere) a folder link to another folder of the project goes into
    // the copy as a link, and what the copy holds at its path goes where it leads.
    void carry(const QString &copy, Carried *carried, const QString &skipped, bool besideArchive, bool linksInside) const;
    void linkInside(const QString &copy, const QString &file, Carried *carried) const;
    // The copy's version of every file and folder marked unread.
    void dropUnreadFrom(const QString &copy) const;
    bool isMarkedUnread(const QString &relative) const;
    // Every folder below source into copy with its mode and owner, the empty ones too; with keptOnly only
    // those that hold nothing and those the copy has already (made for the kept files in them): the others
    // are the project's, which come with what they hold. Below topLevelNames only where any are named. The
    // folders made or given their modes, by their paths.
    static QStringList carryFolders(const QString &source, const QString &copy, const QString &skipped,
                             const QStringList &topLevelNames = {}, bool keptOnly = false);
    // A folder's mode and owner, as the system gives them.
    struct FolderMode
    {
        quint32 mode = 0;
        quint32 owner = 0;
        quint32 group = 0;
    };
    static void giveModeAndOwner(const FolderMode &mode, const QString &to);
    QString m_folder;
    std::shared_ptr<QTemporaryDir> m_held;
    QSet<QString> m_files;
    QSet<QString> m_own;
    QSet<QString> m_unreadMarks;
    QSet<QString> m_restored;
    // The modes of the project's own folders when its kept files were held, which the held copy does not hold:
    // each copy's folder of that path takes it.
    QHash<QString, FolderMode> m_heldFolderModes;
    QHash<QString, FolderLink> m_folderLinks;
    // A held project's folder and the files there beside its archive.
    QString m_projectFolder;
    QSet<QString> m_besideArchive;
};
