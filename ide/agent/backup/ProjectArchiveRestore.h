#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class ProjectMag;

// Puts the whole open project back to a turn backup without closing it:
// the archive is extracted into a private folder beside the project, checked,
// and only then takes the place of the project's data folders; the project
// in memory follows through the merge passes (or, for a backup without tree
// path keys, by rebuilding every PLC), and open editors keep their tabs,
// splitters and scroll positions. Codes: "restore_failed",
// "backup_not_found", "project_mismatch", "backup_changed" (the archive's
// MD5 is not the one the chat recorded of it; nothing changed), and
// "restore_partial" when the files were restored but parts of the project
// could not be read again (the text names them).
class ProjectArchiveRestore
{
    Q_DECLARE_TR_FUNCTIONS(ProjectArchiveRestore)
public:
    explicit ProjectArchiveRestore(ProjectMag *project) : m_project(project) {}

    // recordedMd5: the MD5 the chat recorded of the archive when it was written, compared before anything else
    // is read from it; empty for none recorded.
    bool restoreWholeProjectFromArchiveFile(const QString &archivePath, QString *text, QString *code,
                                            bool skipFolderCheck, const QString &recordedMd5 = QString());
    // After a restore that put the backup's files in place: what the user must hear of, one text each (the
    // user's files kept under new names, links replaced or left as they lie, files that came back without
    // the mode or owner the archive keeps of them).
    QStringList told() const { return m_told; }
    // Runs on the worker of each restore started afterwards, with its staging folder, once the archive is
    // extracted there and before the folder changes: tests hold a restore with it. Empty for none.
    static void setWorkerHook(std::function<void(const QString &stagingFolder)> hook);

private:
    ProjectMag *m_project;
    QStringList m_told;
};
