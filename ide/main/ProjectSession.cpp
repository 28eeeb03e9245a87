#include "ProjectSession.h"

#include "ProjectBackups.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <app/Global.h>
#include <foundation/widgets/WorkerWait.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#include <cstdio>

namespace {

const QString kRecentKey = QStringLiteral("HIS_PROJECT");
// Reads of a folder that other processes' saves keep swapping under the open.
constexpr int kMostReads = 4;

QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

ProjectSession::ProjectSession(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_backupTimer(new QTimer(this))
{
    m_backupTimer->setObjectName(QStringLiteral("autoBackupTimer"));
    connect(m_backupTimer, &QTimer::timeout, this, [this] { autoBackup(); });
}

ProjectSession::~ProjectSession()
{
    delete m_project;
}

QString ProjectSession::projectFolderPath(const QString &folder)
{
    return withTrailingSlash(QDir::fromNativeSeparators(folder));
}

bool ProjectSession::holdsSavedProject(const QString &folder)
{
    return ProjectMag::holdsSavedProject(folder);
}

bool ProjectSession::open(const QString &folder)
{
    if (m_project)
        return false;
    const QString path = projectFolderPath(folder);
    // A read that another process's save swapped the folder under is read again by a new project, a few
    // times at most: the last read is taken as it is.
    ProjectMag *project = nullptr;
    for (int read = 1; !project; ++read) {
        project = new ProjectMag();
        project->mainWindow = m_window;
        project->folder = path;
        if (read == kMostReads)
            project->readOnceOnly();
        if (!project->openProject(path)) {
            const bool again = project->readDuringSwap();
            delete project;
            project = nullptr;
            if (!again)
                return false;
        }
    }
    adopt(project);
    applyBackupSettings();
    return true;
}

ProjectMag *ProjectSession::create(const QString &folder)
{
    if (m_project)
        return nullptr;
    auto *project = new ProjectMag();
    project->mainWindow = m_window;
    project->folder = projectFolderPath(folder);
    adopt(project);
    return project;
}

void ProjectSession::adopt(ProjectMag *project)
{
    m_project = project;
    rememberProject();
}

bool ProjectSession::close(const CloseQuestion &ask)
{
    if (!m_project)
        return true;
    if (m_relocating)
        return false;
    // A project that stays open keeps its automatic backups; none runs while the user is asked.
    const bool backupsRunning = m_backupTimer->isActive();
    m_backupTimer->stop();
    if (ask) {
        const CloseAnswer answer = ask(projectUnchanged());
        // A failed save has been reported by the project model; nothing is lost. Where the user kept what another
        // program saved over the project, nothing of this one is to be saved.
        if (answer == CloseAnswer::Keep
            || (answer == CloseAnswer::SaveAndClose && !m_project->saveProject() && !m_project->othersSaveKept())) {
            if (backupsRunning)
                m_backupTimer->start();
            return false;
        }
    }
    emit aboutToClose();
    delete m_project;
    m_project = nullptr;
    return true;
}

bool ProjectSession::projectUnchanged()
{
    return m_project && m_project->folderHoldsProject();
}

namespace {

ProjectSession::RemovalStepHook &removalStepHook()
{
    static ProjectSession::RemovalStepHook hook;
    return hook;
}

void removalStep(int &number)
{
    if (removalStepHook())
        removalStepHook()(number);
    ++number;
}

// Whether the new folder holds the old folder's entry at relative: the project's own file by its path (the
// save wrote it anew, a protected project's archive too), a kept one (the user's, one that could not be read)
// as it was, a link with its text; a file that lay beside a protected project's archive as the new archive
// took it, which the inventory holds since. A disk that ignores letter case answers for notes.txt with
// Notes.txt: the bytes tell the two apart.
// A file of the project's own that another program saved since the project was read or last saved there stays:
// what went is this IDE's.
bool wentWith(const QString &oldPath, const QString &newPath, const QString &relative, const ProjectInventory &inventory,
              const QStringList &placedElsewhere, const ProjectFileDigests &known)
{
    const QString old = oldPath + QLatin1Char('/') + relative;
    const QFileInfo went(newPath + QLatin1Char('/') + ProjectMag::placedAt(relative, placedElsewhere));
    if (!(went.exists() || went.isSymLink()))
        return inventory.holdsKeptFiles() && QFileInfo::exists(newPath + QStringLiteral("/prj.data"))
               && ProjectInventory::sameRegularFiles(old, inventory.folder() + QLatin1Char('/') + relative);
    if (inventory.entry(relative) == ProjectInventory::Entry::Own || relative == QLatin1String("prj.data"))
        return !known.changedIn(oldPath, relative);
    if (QFileInfo(old).isSymLink())
        return went.isSymLink() && ProjectInventory::linkText(went.filePath()) == ProjectInventory::linkText(old);
    return ProjectInventory::sameRegularFiles(old, went.filePath());
}

// The files of a folder the project went out of that its new folder holds, and then the folders they
// emptied: whatever did not go with it stays where it is. The project file and the archive go first, on the
// disk before anything else goes, so that a removal cut short leaves no half project that opens. What stays,
// by its path.
QStringList removeWhatWent(const QString &oldPath, const QString &newPath, const ProjectInventory &inventory,
                           const QStringList &placedElsewhere, const ProjectFileDigests &known)
{
    int number = 0;
    removalStep(number);
    for (const QString &relative : {QStringLiteral("PRJ/Project.xml"), QStringLiteral("prj.data")}) {
        if (wentWith(oldPath, newPath, relative, inventory, placedElsewhere, known))
            QFile::remove(oldPath + QLatin1Char('/') + relative);
    }
    (void)syncFolder(oldPath + QStringLiteral("/PRJ"));
    (void)syncFolder(oldPath);
    QStringList left;
    const QDir old(oldPath);
    QDirIterator it(oldPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo entry = it.fileInfo();
        const QString relative = old.relativeFilePath(path);
        if (path == newPath || path.startsWith(newPath + QLatin1Char('/')))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            folders.prepend(path);
            continue;
        }
        removalStep(number);
        if (!wentWith(oldPath, newPath, relative, inventory, placedElsewhere, known) || !QFile::remove(path))
            left.append(relative);
    }
    for (const QString &folder : qAsConst(folders)) {
        removalStep(number);
        QDir().rmdir(folder);
    }
    if (!isInsideFolder(oldPath, newPath))
        QDir().rmdir(oldPath);
    return left;
}

} // namespace

void ProjectSession::setRemovalStepHook(RemovalStepHook hook)
{
    removalStepHook() = std::move(hook);
}

bool ProjectSession::relocate(const QString &folder, const QString &description, bool move, QStringList *leftBehind,
                              QString *why)
{
    if (!m_project || m_backupRunning || m_relocating)
        return false;
    // The window stays drawn while the folder is written: no backup starts and the project is not closed meanwhile.
    m_relocating = true;
    // A Ctrl+S still writing the old folder ends, and its outcome is told, before the folder changes under it.
    while (m_project->backgroundSaveRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const bool moved = relocateNow(folder, description, move, leftBehind, why);
    m_relocating = false;
    return moved;
}

bool ProjectSession::relocateNow(const QString &folder, const QString &description, bool move, QStringList *leftBehind,
                                 QString *why)
{
    const QString oldFolder = m_project->folder;
    // What this IDE read or wrote in the old folder, before the save into the new one.
    const ProjectFileDigests knownBefore = m_project->knownFiles(oldFolder);
    const QString newFolder = projectFolderPath(folder);
    const QString oldComment = m_project->comment;
    m_project->comment = description;
    const QString oldPath = QFileInfo(oldFolder).canonicalFilePath();
    const QString target = QDir::cleanPath(newFolder);
    const bool sameFolder = !oldPath.isEmpty() && QFileInfo(target).canonicalFilePath() == oldPath;
    // A move is a rename of the folder where the system can make one: everything in it goes along.
    if (move && !sameFolder && !oldPath.isEmpty() && !isInsideFolder(oldPath, target)
        && QDir().mkpath(QFileInfo(target).path()) && ::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(target).constData()) == 0) {
        m_project->folderMoved(newFolder);
        if (m_project->saveProjectOnWorker()) {
            rememberProject();
            return true;
        }
        ::rename(QFile::encodeName(target).constData(), QFile::encodeName(oldPath).constData());
        m_project->folderMoved(oldFolder);
        m_project->comment = oldComment;
        return false;
    }
    const std::optional<ProjectMag::FolderMark> oldMark = m_project->folderMark();
    m_project->folder = newFolder;
    // The folder named here is made and written, even where a lost project folder lay, and only while it holds
    // no other project: moved, the project keeps its mark; Save As makes another project.
    if (!sameFolder)
        m_project->markNewFolder(move);
    const QString notMade = ProjectMag::makeProjectFolder(newFolder);
    if (why)
        *why = notMade;
    if (!notMade.isEmpty() || !m_project->saveProjectOnWorker() || !holdsSavedProject(newFolder)) {
        // The project stays where it was; nothing of the old folder is touched.
        m_project->folder = oldFolder;
        m_project->setFolderMark(oldMark);
        m_project->comment = oldComment;
        return false;
    }
    // The recent list names the new folder before anything of the old one goes.
    rememberProject();
    if (move && !sameFolder && !oldPath.isEmpty()) {
        // On a worker as the save was: thousands of files go one by one.
        const QFuture<QStringList> removed = QtConcurrent::run(
            [oldPath, newPath = QFileInfo(newFolder).canonicalFilePath(), inventory = m_project->inventory(),
             placed = m_project->placedUnderOtherNames(), known = knownBefore] {
                return removeWhatWent(oldPath, newPath, inventory, placed, known);
            });
        const QStringList left =
            waitWithWindowDrawn(removed, tr("Project Settings"), tr("Removing what went to the new folder from the old one…"));
        if (leftBehind)
            *leftBehind = left;
    }
    return true;
}

QStringList ProjectSession::recentProjects() const
{
    return Global::instance()->params.value(kRecentKey).toStringList();
}

QStringList ProjectSession::recentProjectsAfterOpening(const QStringList &entries, const QString &folder)
{
    QStringList rest;
    for (const QString &entry : entries) {
        if (entry != folder && rest.size() < 10)
            rest.append(entry);
    }
    rest.prepend(folder);
    return rest;
}

void ProjectSession::rememberProject()
{
    const QStringList entries = recentProjectsAfterOpening(recentProjects(), m_project->folder);
    const ParamFileResult saved = Global::instance()->params.setValue(kRecentKey, entries);
    if (!saved.ok())
        qWarning().noquote() << saved.message;
    emit recentProjectsChanged();
}

void ProjectSession::applyBackupSettings()
{
    m_backupTimer->stop();
    if (!m_project)
        return;
    const Global_Param &params = Global::instance()->params;
    if (!params.value(QStringLiteral("AUTO_BACKUP_ENABLED")).toBool())
        return;
    const int minutes = std::max(1, params.value(QStringLiteral("AUTO_BACKUP_INTERVAL_MIN")).toInt());
    m_backupTimer->start(minutes * 60000);
}

QString ProjectSession::autoBackup()
{
    if (m_backupRunning || m_relocating || !m_project)
        return QString();
    m_backupRunning = true;
    const QString file = writeProjectBackup(m_project, QDateTime::currentDateTime());
    m_backupRunning = false;
    return file;
}
