#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectMag;
class QTimer;
class QWidget;

// The IDE's open project apart from its windows: opening, creating, moving
// and closing it, the list of recently opened projects ("HIS_PROJECT") and
// the automatic backups. The window asks the user and hands the answers in;
// the project model itself reports why a project could not be read or saved.
class ProjectSession : public QObject
{
    Q_OBJECT
public:
    // What the user wants when the open project is closed.
    enum class CloseAnswer { Close, SaveAndClose, Keep };
    // Told whether the saved project equals the open one.
    using CloseQuestion = std::function<CloseAnswer(bool unchanged)>;

    // The projects get `window` as their main window; it may be null.
    explicit ProjectSession(QWidget *window, QObject *parent = nullptr);
    ~ProjectSession() override;

    ProjectMag *project() const { return m_project; }
    QTimer *autoBackupTimer() const { return m_backupTimer; }

    // A folder as the project keeps it: '/' separators and a trailing '/'.
    static QString projectFolderPath(const QString &folder);
    // Whether a folder holds a saved project file.
    static bool holdsSavedProject(const QString &folder);

    // Opens the project of a folder while none is open and starts the
    // backups; false when the project model refused it.
    bool open(const QString &folder);
    // A new, empty project for a folder while none is open; not yet saved.
    ProjectMag *create(const QString &folder);
    // Closes the open project; an empty question closes without asking.
    // False when the project stays open: kept, or its save failed.
    bool close(const CloseQuestion &ask);
    // Whether the saved project equals what a save would write now: the
    // project is saved into a temporary folder and the two are compared.
    bool projectUnchanged();
    // Saves the project into a folder and keeps it there, with every file its
    // folder keeps. A move renames the folder where it can; otherwise it
    // removes from the old folder, after a verified save, only what the new
    // one holds by the same path: leftBehind names what stayed there. False,
    // with the project where it was, when the save failed; why says it where the folder could not be made.
    // Whether Save As or a move is writing the project's folder now.
    bool relocating() const { return m_relocating; }
    bool relocate(const QString &folder, const QString &description, bool move, QStringList *leftBehind = nullptr,
                  QString *why = nullptr);
    // Called before each step of a move's removal from the old folder (the project file first, then each
    // entry) with its number from 0: the tests stop a move there.
    using RemovalStepHook = std::function<void(int step)>;
    static void setRemovalStepHook(RemovalStepHook hook);

    // The recent list, newest first.
    QStringList recentProjects() const;
    // The recent list after opening a folder: the folder in front, then at
    // most ten earlier entries; paths are kept as given and compared exactly.
    static QStringList recentProjectsAfterOpening(const QStringList &entries, const QString &folder);

    // Restarts the backup timer from the live settings while a project is open.
    void applyBackupSettings();
    // One backup package of the open project, the ten newest kept; the file, empty when none was written.
    QString autoBackup();

signals:
    // The project is about to be deleted: its views go first.
    void aboutToClose();
    void recentProjectsChanged();

private:
    void adopt(ProjectMag *project);
    bool relocateNow(const QString &folder, const QString &description, bool move, QStringList *leftBehind, QString *why);
    void rememberProject();

    QWidget *m_window;
    ProjectMag *m_project = nullptr;
    QTimer *m_backupTimer;
    bool m_backupRunning = false;
    bool m_relocating = false; // Save As or a move writes the folder on a worker
};
