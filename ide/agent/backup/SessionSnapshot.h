#pragma once

#include <QHash>
#include <QJsonArray>
#include <QFuture>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class ProjectMag;

// The snapshot of the open project taken before each user turn: an archive
// "<id>.prj.data" with the side files "<id>.prj.tree_paths.json" (tree path
// keys, PLC identities, project folder), ".ai_ld.json" and ".ai_json.json"
// beside it. A password-protected project's archive is packed with the
// project password and holds its side files inside, so nothing of it lies
// in clear beside the archive.

// Trimmed, '/' separators, no trailing '/', "." and ".." resolved; empty stays empty.
QString normalizeProjectFolder(const QString &folder);
QString treePathsFilePath(const QString &archivePath);

struct TreePathsRecord
{
    QStringList keys;
    QHash<QString, quint64> plcIds;
    bool hasPlcIds = false;
    QString projectFolder; // normalised
};

QJsonObject treePathsDocument(const QStringList &keys, const QJsonObject &plcIds, const QString &projectFolder);
bool writeTreePathsFile(const QString &archivePath, const QStringList &keys, const QJsonObject &plcIds,
                        const QString &projectFolder);
// An empty record when the file is missing, unreadable or not a JSON object.
TreePathsRecord readTreePathsFile(const QString &archivePath, const QString &archivePassword = QString());
TreePathsRecord parseTreePathsDocument(const QByteArray &bytes);
bool writeTreePathsMergeFile(const QString &archivePath, const QJsonArray &operations);

// Saves the project and packs its folder; false when nothing usable was written.
bool snapshotToArchive(ProjectMag *project, const QString &archivePath);

// The same snapshot in two halves, so that only the quick one holds the GUI
// thread: take() writes the project's files into a copy in memory-backed
// temporary storage and builds the tree path file and the AI views; write(),
// on any thread and once, saves the project folder from that copy and packs
// the archive with its side files. A write of the folder that runs as the
// copy is taken (Save As, a move, Ctrl+S, an earlier turn's backup) ends
// first, on write()'s thread: take() never waits for it.
class SnapshotCopy
{
public:
    // Null when the project's files could not be written (the save's warnings were shown).
    static std::unique_ptr<SnapshotCopy> take(ProjectMag *project, const QString &archivePath);
    ~SnapshotCopy();
    SnapshotCopy(const SnapshotCopy &) = delete;
    SnapshotCopy &operator=(const SnapshotCopy &) = delete;

    enum class Written { Whole, FolderNotSaved, NotPacked };
    Written write();
    // After write(): the links of the project folder the archive left out (no archive holds a link or what it
    // points at), by their paths in the folder.
    QStringList linksLeftOut() const;
    // After write(): the user's files of the folder the archive could not take, each with why.
    QStringList notInArchive() const;
    // After write(): what its save of the folder has to tell, as Ctrl+S tells it (links replaced by the
    // project's own folders, the user's entries kept under new names).
    QStringList savedNotices() const;
    // After a write() that did not save the folder or wrote no archive: why, where it is known.
    QString saveFailure() const;
    // After a failed save of the folder: whether the folder holds what it held, as the swap's journal finds it.
    bool folderKeptItsContent() const;
    // After write(), on any thread: the files it put into the project folder become the project's own in the
    // project's inventory, on the project's thread, unless the project lies elsewhere by then.
    void noteSavedFiles(const QPointer<ProjectMag> &project) const;

private:
    SnapshotCopy();
    struct Parts;
    std::unique_ptr<Parts> m;
};
