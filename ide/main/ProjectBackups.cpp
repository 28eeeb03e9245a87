/*
 * Writes time-stamped project packages into a backup folder and prunes the old ones.
 * writeProjectBackup makes the folder, waits for the project's export and then calls
 * rotateProjectBackups, so pruning follows a successful export only. Failures are logged and
 * returned as an empty path. The helpers for package names and error texts stand apart from this.
 */
#include "ProjectBackups.h"

#include <app/StatusBarManager.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

QString stripPackageExtension(QString name)
{
    const QString extension = QStringLiteral(".QvProjzip");
    // Repeated, so that "a.QvProjzip.qvprojzip" becomes "a" and not "a.QvProjzip".
    while (name.endsWith(extension, Qt::CaseInsensitive))
        name.chop(extension.size());
    return name;
}

QString projectPackageErrorText(int code)
{
    switch (code) {
    case 1: return QCoreApplication::translate("MainWindow", "The selected package file does not exist.");
    case 2: return QCoreApplication::translate("MainWindow", "The selected file is not a valid project package.");
    case 4: return QCoreApplication::translate("MainWindow", "The project package is missing PRJ/Project.xml.");
    case 5: return QCoreApplication::translate("MainWindow", "The project package contains an invalid Project.xml.");
    default: return QString();
    }
}

QString projectBackupFolder(const ProjectMag *project)
{
    // The empty path for a null project is what stops writeProjectBackup before it uses the
    // pointer.
    return project ? QDir(project->folder).filePath(ProjectInventory::backupFolderName()) : QString();
}

QString writeProjectBackup(ProjectMag *project, const QDateTime &when)
{
    const QString folder = projectBackupFolder(project);
    if (folder.isEmpty())
        return QString();
    if (!QDir().mkpath(folder)) {
        qDebug().noquote() << "Auto backup: failed to create directory" << folder;
        return QString();
    }
    // Every part of the time has a fixed width, largest unit first, so names sort by age, which
    // the rotation relies on. The stamp ends at seconds: two backups within the same second share
    // a name.
    const QString file = QDir(folder).filePath(
        QStringLiteral("backup_%1%2").arg(when.toString(QStringLiteral("yyyyMMdd_HHmmss")), QStringLiteral(".QvProjzip")));
    // result() blocks until the background export has ended.
    const ProjectMag::ExportOutcome outcome = project->exportArchiveInBackground(file).result();
    if (!outcome.exported) {
        qDebug().noquote() << "Auto backup: export failed" << file << outcome.failure;
        return QString();
    }
    // What a package cannot hold (hidden files, links) is said, on the status bar: the backup runs unasked.
    if (!outcome.leftOut.isEmpty()) {
        const QString text = QCoreApplication::translate("MainWindow", "The automatic backup %1 leaves out what a "
                                                                       "package cannot hold: %2")
                                 .arg(QDir::toNativeSeparators(file), outcome.leftOut.join(QStringLiteral("; ")));
        qWarning().noquote() << text;
        emit StatusBarManager::instance()->statusBarMessageChanged(text, 0);
    }
    // Run after the export, so the new file counts among those kept, and a failed export costs no
    // older backup.
    rotateProjectBackups(folder);
    return file;
}

QStringList rotateProjectBackups(const QString &folder, int keep)
{
    QStringList backups;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (info.fileName().startsWith(QLatin1String("backup_"))
            && info.fileName().endsWith(QLatin1String(".QvProjzip"), Qt::CaseInsensitive))
            backups.append(info.absoluteFilePath());
    }
    // The paths share one folder, so descending text order puts the newest stamp first. File times
    // play no part.
    std::sort(backups.begin(), backups.end(), std::greater<QString>());
    QStringList deleted;
    // keep is the index of the first backup to go: with 12 found and keep at 10, those at 10 and
    // 11 are deleted. One that cannot be removed is missing from the result and is tried again at
    // the next rotation.
    for (int i = keep; i < backups.size(); ++i) {
        if (QFile::remove(backups.at(i)))
            deleted.append(backups.at(i));
    }
    return deleted;
}
