#pragma once

#include "ProjectFileDigests.h"
#include "ProjectInventory.h"
#include "RunningCommands.h"
#include "UserTypeRegistration.h"

#include <foundation/files/FileBytes.h>
#include <frames/AiFrameRenameResult.h>
#include <ladder/doc/LadderProjectLookup.h>
#include <plcmodel/BlockTable.h>
#include <hardware/peerexchange/PeerExchangePsnet.h>

#include <QCoreApplication>
#include <QDate>
#include <QFuture>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace ProjectSaveSwap {
struct Leftovers;
class SwapWatch;
}

struct AiCreateRequest;
struct AiCreateResult;
struct CallSiteCandidate;
struct ToolPathTarget;
class Framebase;
class HmiDevice;
class PLC;
class PLCFun;
class PLC_Project;
class ProgramEditorFrame;
class SubsManager;
class UserTypeFrame;
class QDomDocument;
class QTemporaryDir;
class QTreeWidgetItem;
class QDomElement;
class QWidget;
class userfunbase;

// The open project in memory: its PLCs and HMI devices, the global program
// block managers, the catalogue blocks, the project folder, password and
// publish information, and the lookups that editors, compilers and dialogs
// need. Opening and saving go through a temporary folder so that a failed
// save never leaves the project folder without a complete project. The
// compilers reach the project through its ProjectLookup side, a ladder
// program through its LadderProjectLookup side.
class ProjectMag : public QObject, public LadderProjectLookup
{
    // Its texts under its own name, not under QObject's.
    Q_DECLARE_TR_FUNCTIONS(ProjectMag)
    // Reads the project file as an open does, without a project.
    friend class SavedProject;

public:
    // A container for compilers and tools: the caller manages the instruction catalogue.
    ProjectMag();
    // A container of blocks read into their documents, for a build without a window: no frame, not even the
    // user types' stand-ins.
    struct WithoutFrames
    {
    };
    explicit ProjectMag(WithoutFrames);
    // The IDE's project: loads the installed instruction catalogue and the
    // IDE's services for the target model, and empties the catalogue again
    // when it is destroyed.
    explicit ProjectMag(QWidget *mainWindow);
    ~ProjectMag() override;
    ProjectMag(const ProjectMag &) = delete;
    ProjectMag &operator=(const ProjectMag &) = delete;

    // Blocks that live outside the managers (compiler tests, tools, a saved project's documents); owned. The
    // project's lookups by name and by path find them too.
    userfunbase *addBlock(std::unique_ptr<userfunbase> block);

    void setFolder(const QString &path);
    // The project folder was renamed to path: the project and the contents read from it live there now.
    void folderMoved(const QString &path);
    QString projectName() const;

    // Devices.
    PLC_Project *addPlc(const QString &name, const QString &family, const QString &type, int productCode);
    void appendHmiDevice(HmiDevice *device);
    void removePlc(PLC_Project *plc);
    void removeHmiDevice(HmiDevice *device);
    void refreshShadows();

    // Lookups.
    PLC_Project *findPlc(const QString &name) const;
    QStringList plcNames() const;
    HmiDevice *findHmiDevice(const QString &name) const;
    QStringList hmiDeviceNames() const;
    SubsManager *globalManager(int blockType) const;
    SubsManager *managerForPath(const QString &path) const;
    SubsManager *managerForFolder(const QString &folder) const;
    userfunbase *findProgramBlock(const QString &path) const override;
    // By name ignoring case, blocks outside the managers first; with
    // alsoByPath also by full path.
    userfunbase *findFunctionBlock(const QString &name, bool alsoByPath) const override;
    userfunbase *findFunction(const QString &key, bool alsoByPath) const override;
    QStringList blockPathsOfType(const QString &name, int type, PLC *plc) const override;
    void blockNamesOfType(QStringList &names, const QString &name, int type, PLC *plc) const;
    QStringList fbFcPathsByName(const QString &name, PLC *plc) const override;
    QList<userfunbase *> functionBlockDefs() const;
    QList<userfunbase *> functionDefs() const;
    Framebase *findFrameByFullPath(const QString &path) const;
    // Every program block frame: each PLC's main program, then the blocks of every manager.
    QList<ProgramEditorFrame *> programFrames() const;
    // After a block's path changed: the call boxes that called the old path
    // call the new one; the number of boxes changed.
    int replaceCallPaths(const QString &oldPath, const QString &newPath) const;

    // Paths of the AI assistant's tools (ProjectToolPaths.cpp): the catalogue,
    // resolution to a frame, creation and renaming by path.
    QStringList allToolPaths() const;
    bool moduleExistsAtPath(SubsManager *manager, const QString &path) const;
    // Empty on success, else a text beginning "tool_error: ".
    QString resolveToolPath(const QString &path, ToolPathTarget &target) const;
    bool checkCreatePath(const AiCreateRequest &request, AiCreateResult &result) const;
    AiCreateResult checkCreateRequest(const AiCreateRequest &request) const;
    AiCreateResult createByPath(const AiCreateRequest &request);
    AiFrameRenameResult renameByPath(const QString &path, const QString &newName);

    // Callers of a function block or function (ProjectCallSites.cpp): the
    // main program, FBs and FCs of its PLC, of every PLC for a global block.
    QList<CallSiteCandidate> callSiteCandidates(const QString &target) const;
    // Objects with "index", "path", "kind", "editor_shape", "sync_status"
    // and, where known, "instance", "network", "row" and "col".
    QJsonArray callSitesOf(const QString &path) const;
    void addCallSiteAwareness(QJsonObject &json, const QString &path) const;
    void addInterfaceChange(QJsonObject &json, const QString &path, const QJsonObject &diff) const;
    // Whether start, through its calls, reaches avoid (or a cycle).
    bool callReaches(userfunbase *start, userfunbase *avoid) const;

    // The catalogue block of a system function block (functionBlock true) or
    // function definition, made on the first request so that its instances
    // and calls are handled like user blocks; null for no definition. With
    // the code of one of its overloads, the block of that overload, its
    // variables in the overload's types.
    userfunbase *blockForInstruction(const PLCFun *definition, bool functionBlock, qint32 overloadCode = 0) override;
    // The program block of the path; a catalogue block's path ("INNER/FB/<name>", "INNER/FC/<name>") gives
    // its block even when no call has made it yet (a call read from a file, not placed from the palette).
    userfunbase *findBuildBlock(const QString &path);

    // The two user data type forms (mode 0 structures, 1 enumerations) come
    // from the factory the type editor installs; without one they are
    // stand-ins that hold only their paths.
    using UserTypeFormFactory = std::function<Framebase *(ProjectMag *, int mode)>;
    static void setUserTypeFormFactory(UserTypeFormFactory factory);

    // Data sharing settings.
    void markPeerExchangeChanged() { peerExchangeChanged = true; }
    bool takePeerExchangeChanged();
    const PeerExchangeConfig &peerExchange() const { return m_peerExchange; }
    // Copies every field, then gives each PLC its station again.
    void setPeerExchangeConfig(const PeerExchangeConfig &config);
    void refreshPeerExchangeStations();
    // The PLCs and the settings as the data sharing model reads them.
    PeerExchangeProject peerExchangeProject();

    // User data types: the type frames hand their tabs in; the result names
    // the tabs that turn red.
    QStringList refreshUserTypes(TypeDefinitionMap &entries);
    // The same from the two type frames, whose failed tabs turn red.
    QStringList refreshUserTypes();
    // The type frames read again from the DefTypes of the stored project
    // file; false when the file cannot be read or has no DefTypes.
    bool reloadUserTypes();

    // The project file and folder.
    bool openProjectFile(const QString &path);
    bool readProject(const QDomElement &root);
    void readDevices(const QDomElement &devices);
    PLC_Project *loadPlc(const QDomElement &device, const QString &name);
    // Tells once, before the problems of reading its blocks, that the folder name is not there but is
    // under another letter case or Unicode form.
    void noteFolderUnderAnotherForm(const QString &name, const QStringList &problems);
    HmiDevice *loadHmiDevice(const QDomElement &device, const QString &name);
    bool readGlobalElement(const QDomElement &element);
    bool saveProjectFile(const QString &folder);
    // Why the last saveProjectFile failed where an HMI refused its save, one line each; empty otherwise.
    QString saveProblems() const { return m_saveProblems.join(QLatin1Char('\n')); }
    bool writeProject(QDomDocument &document, QDomElement &root, const QString &folder);
    // After a snapshot was restored over the project folder.
    void reloadMainProgramsFromFolder();
    // The problems met while the project was read (blocks that could not be read).
    QStringList readProblems() const { return m_readProblems; }
    // Whose each file of the project folder is; an editor marks there the file it could not read.
    ProjectInventory &inventory() { return m_inventory; }
    const ProjectInventory &inventory() const { return m_inventory; }
    void noteReadProblem(const QString &text) { m_readProblems.append(text); }
    RunningCommands &runningCommands() { return m_runningCommands; }

    // The PLC devices and global elements of the project file in a folder;
    // a PLC name that is taken asks to overwrite, rename or cancel.
    void importPlcConfiguration(const QString &folder);
    // Library files (ProjectLibrary.cpp). The export preselects what the
    // project tree's current item holds; a failed write is reported, never opened.
    void exportLibrary(QTreeWidgetItem *currentItem = nullptr);
    bool writeLibrary(const QList<ProgramEditorFrame *> &blocks, const QStringList &structNames,
                      const QStringList &enumNames, const QString &path, QString *error = nullptr);
    void importLibrary();
    // Each library in order into the target ("GLOBAL" or a PLC name), one save at the end.
    void importLibraryFiles(const QStringList &paths, const QString &target);
    void importLibraryContent(const QStringList &files, const QString &folder, const QString &target);
    int importBlockFiles(const QStringList &files, const QString &folder);
    // Type files of the "enumType/" and "structType/" folders below the folder.
    void importUserTypeFiles(const QStringList &enumFiles, const QStringList &structFiles, const QString &folder);
    // The FUNCTION_BLOCK and FUNCTION blocks of a Structured Text file as
    // blocks of the target; the number imported, with the message and its
    // title ("Error" or "Information") when it says why nothing was.
    void importStructuredText();
    int importStructuredTextFile(const QString &path, const QString &target, QString *message, QString *title);

    // Builds every PLC in project order; true when all of them built.
    bool buildAll();

    // Archive and password.
    bool openProject(const QString &folder);
    // The open read the folder while another process's save swapped it (a mix of two states): nothing of it was
    // told, and the folder is to be read again by a new project once that save has ended.
    bool readDuringSwap() const { return m_readDuringSwap; }
    // The next open takes what it reads, swapped or not: the last of a few reads.
    void readOnceOnly() { m_watchesSwaps = false; }
    bool openProjectFolder(const QString &folder, const QString &temporaryPath);
    bool saveProject();
    // The save of Save As and of a move: the copy made here, the folder written on the save's worker while the
    // window stays drawn and takes no input.
    bool saveProjectOnWorker();
    // Whether the folder holds the project as a save would write it now (beside the files a save keeps).
    bool folderHoldsProject();
    // Whether a folder holds a saved project: its project file or a protected project's archive.
    static bool holdsSavedProject(const QString &folder);
    // Makes the folder with the folders it lies in; empty on success, else why not with the system's reason.
    static QString makeProjectFolder(const QString &folder);
    // Files by their paths for a message: those below a hidden folder (a repository's history holds thousands)
    // by that folder and how many files it holds.
    static QStringList namedWithHiddenFoldersCounted(const QStringList &files);
    // The folder the project was read from or last saved into, known by the project's own mark it holds: a
    // save into its path writes only while the folder there holds that mark. One the mark was never written
    // into (a read-only disk's at the open, Save As's new folder) is the project's while it holds no mark and
    // the project file it held then, and takes the mark at the save.
    struct FolderMark
    {
        QString path;
        QString id;             // the project's mark
        bool marked = false;    // the folder held the mark when it was last read or written
        QByteArray projectFile; // the digest of its project file (or archive); empty while it holds none
        QByteArray itself;      // the folder itself (device, inode, birth); empty for one not made yet
        qint64 projectFileTime = -1; // when its project file was last written, in seconds; -1 while it holds none
    };
    // The project's own files as this IDE last read them in its folder or wrote them: a save that finds them otherwise
    // asks before it writes over what another program saved. Nothing for a folder it has not yet written.
    ProjectFileDigests knownFiles(const QString &folder) const { return m_knownFiles->of(folder); }
    const std::optional<FolderMark> &folderMark() const { return m_folderMark; }
    // The entries the last save put under other names, as "path -> path in the folder" (a folder's for all it
    // holds), because the folder's disk took two of their names for one entry.
    const QStringList &placedUnderOtherNames() const { return m_placedUnderOtherNames; }
    // Where relative went by such names: under the other name of its own or of the deepest folder named.
    static QString placedAt(const QString &relative, const QStringList &placedUnderOtherNames);
    // Save As and Project Settings name their folder anew (that of a lost folder too): the project moved keeps
    // its mark, Save As makes another project of it with a new one. A failed one puts the mark it took back.
    void markNewFolder(bool sameProject);
    void setFolderMark(const std::optional<FolderMark> &mark) { m_folderMark = mark; }
    // Why the project's folder is no longer the one it was read from or last saved into (renamed or moved away
    // while open, its disk removed); empty while it is, and for a project never saved. A save does not make it
    // again, an export does not pack what is left of it.
    QString folderLostReason() const;
    // Why the folder at path is not the one of that mark; empty while it is.
    static QString folderNotTheProjects(const QString &path, const FolderMark &mark);
    // What lies at the mark's name of the folder at path that is no mark of a project, in words.
    static QString markNotThere(const QString &path);
    // A restore of an archive in three steps, so that its files move on a worker while the window answers:
    // restoreSave here, swapInRestored on any thread, noteRestoreSwapped here once it succeeded.
    // swapInRestored checks the folder against the project's mark, moves the project's own entries of the
    // folder (its data folders and "prj.data") aside and every entry of the staging folder in; drops the old
    // ones only when every move succeeded, otherwise everything goes back. Nothing is written where a link of
    // the folder leads out of it. What the user must hear of, and why it failed (the entry and the system's
    // reason), land in notes; restored takes the files it put in.
    struct SaveNotes;
    struct FolderSave;
    FolderSave restoreSave() const;
    static bool swapInRestored(const FolderSave &save, const QString &staging, SaveNotes *notes,
                               QSet<QString> *restored);
    void noteRestoreSwapped(const QSet<QString> &restored);
    // A save in two halves for a caller that must not wait for the disk: saveProjectFile into a copy folder
    // on the GUI thread, then writeSavedCopy on any thread puts that copy into the project folder as
    // saveProject would (an unchanged file is linked, not written again). holdSavesUntil makes saveProject
    // and the restore wait for such a write.
    struct FolderSave
    {
        QString folder;
        QString password;
        QString publishInfo;
        QStringList ownNames;
        // The files below the own entries the project read or wrote, by their path there: a save drops
        // those it does not write again and carries every other file over.
        QSet<QString> ownFiles;
        // The top-level entries the project had when it was read or saved last: another entry that a
        // device's new name names is the user's.
        QStringList entriesOnDisk;
        // The files of the block folders that the project neither read nor wrote when it was read: one of
        // them that a new block's file takes is the user's. A file that came later was put there by the
        // IDE itself (a library import writes its blocks' files before the save).
        QSet<QString> usersFiles;
        // The password of the archive the folder holds (a protected project's), empty for none.
        QString archivePassword;
        // The kept files put into the copy for a folder elsewhere, by their paths there.
        QSet<QString> carriedFiles;
        // A save writes through a link the user made of a project's folder to one out of it (a shared HMI); a
        // restore of an archive leaves what the link leads to alone.
        bool writesThroughLinks = true;
        // The project's folder by its mark: the folder is written only while it is that one.
        std::optional<FolderMark> mark;
        // Those links as the project found them, by their paths: the project's files go where each led,
        // wherever the project is saved.
        QHash<QString, ProjectInventory::FolderLink> folderLinks;
        // What this IDE last read or wrote there: the folder is written over only while it holds that.
        std::shared_ptr<KnownProjectFiles> known;
    };
    // What a save of a folder has to tell: top-level links replaced by real folders, the user's entries
    // kept under new names where the project's took their names, and why it failed.
    struct SaveNotes
    {
        QStringList replacedLinks;
        QStringList keptAside; // "old path -> new path"
        QStringList notCarried; // kept files that could not go into a folder elsewhere, each with why
        QStringList notPacked;  // kept files a protected project's archive could not take
        QStringList oneEntryNames; // "path -> new path": an entry the folder's disk takes for another name
        QStringList replacedFileLinks; // "path -> where it led": a project's file that was a link
        QStringList linksLeftAlone; // "path -> where it leads": a folder of a restored archive that is a link now
        QStringList linksRetargeted; // "path -> new text": a folder link written so that it leads where it led
        QString failure;
        // After a failure: the folder was found, by the journal of the swap, to hold its old entries again.
        bool previousKept = true;
        // After a success: the folders of the project folder that hold what the save replaced and could not
        // remove.
        QStringList leftAside;
        // After a success: why the folder could not take the project's mark back.
        QString markLeft;
        // The folder's disk takes no locks: the save went on without them.
        bool unlocked = false;
        // After a success: the project's own files as the save left them there.
        ProjectFileDigests written;
        // After a refusal: the project's own files that another program saved since this IDE read or wrote
        // them, and all of them as they stand, which a save over them takes as known.
        QStringList savedByAnother;
        ProjectFileDigests standing;
    };
    // What a swap did that the user must hear of, one text each: links replaced by the project's own entries
    // or left as they lie, the user's entries kept under new names.
    static QStringList swapNotices(const SaveNotes &notes);
    // The folders out of the project that its folder links led to and that hold its files, each named with its
    // link and how many files it holds: what a protection leaves in clear there.
    QStringList foldersLinkedInClear() const;
    FolderSave folderSave() const;
    // The folder for such a copy: memory-backed where the system has one with room for it, else the
    // usual temporary folder.
    static QString savedCopyParent(const FolderSave &save);
    // Every folder such a copy may lie in, the usual temporary folder last.
    static QStringList savedCopyFolders();
    // Removes the copies of this user's saves whose IDE is gone (killed, crashed) from those folders.
    static void sweepLeftSavedCopies();
    // A top-level link of the folder that leads out of it is replaced by a real folder; that and what else
    // the user must hear of land in notes.
    // The files of the copy put into the project's staging folder so far, and how many it holds.
    using StagedFiles = std::function<void(int done, int total)>;
    static bool writeSavedCopy(const FolderSave &save, const QString &copyFolder, SaveNotes *notes = nullptr,
                               const StagedFiles &progress = {});
    // After a folder was written: the mark it is to take, where it holds none (or a file that is no mark).
    static void markWrittenFolder(const FolderSave &save, SaveNotes *notes);
    // After a save wrote target: what it wrote is what this IDE knows there, and the folder takes its mark.
    static void writtenHere(const FolderSave &save, const QString &target, SaveNotes *notes);
    // That another program saved the project in folder since it was read or last saved here, naming those files.
    static QString savedByAnotherText(const QString &folder, const QStringList &files);
    // A save's private copy: its folder, and the editors' files held for the writer to put there.
    struct SavedCopy
    {
        FolderSave save;
        std::shared_ptr<QTemporaryDir> folder;
        std::shared_ptr<HeldScratchFiles> heldFiles;
        ProjectInventory inventory;
        // What of the walk of the folder, which grows with the user's files there, the writer does on its
        // thread: the list of save.usersFiles, and first the folder found anew for a copy into another one.
        enum class WalkLeft { None, UsersFiles, FolderAndUsersFiles };
        WalkLeft walkLeft = WalkLeft::None;
    };
    struct SaveOutcome
    {
        bool written = false;
        QString packedWith; // the password of the protected project's archive written; empty for a plain save
        SaveNotes notes;
        QStringList besideArchive; // files from beside a protected archive that went into the copy
        QSet<QString> files; // what the copy held: the project's own files from now on
        // The folder as the writer found it anew: the project's inventory takes it as its own walk would have.
        std::optional<ProjectInventory::Scan> rescanned;
    };
    // The one writer of every save, on any thread: the held files into the copy, the kept files carried (for
    // a protected project's archive also those only its old archive still holds), then writeSavedCopy.
    static SaveOutcome writeCopyIntoFolder(const SavedCopy &copy, const StagedFiles &staged = {});
    void holdSavesUntil(const QFuture<void> &write);
    // A save of the folder written on a worker (a turn's backup) put these files there as the project's own,
    // packed with that password (empty for a plain save): they and the project file it wrote are the project's
    // from now on.
    void noteSavedOnWorker(const QSet<QString> &files, const QString &packedWith);
    // What a save found another program saved over, as the user answers it: write over it, save the project
    // elsewhere, keep the other's (the project is opened again as that program saved it), or nothing.
    enum class OthersSave { SaveOver, SaveElsewhere, KeepTheirs, Cancel };
    // The roads of the window the answers take: Save As, and opening the project again from its folder (after
    // the road that asked has ended).
    struct OthersSaveRoads
    {
        std::function<bool()> saveElsewhere;
        std::function<void()> openAgain;
    };
    void setOthersSaveRoads(const OthersSaveRoads &roads) { m_othersSaveRoads = roads; }
    // The last save found another program's save and the user kept that: nothing of this IDE is to be saved.
    bool othersSaveKept() const { return m_othersSaveKept; }
    void waitForHeldSave();
    // The write of the folder that runs now (Save As, a move, Ctrl+S, a turn's backup); finished when none does.
    QFuture<void> heldSave() const { return m_heldSave; }
    // The entries of the folders a project's kept files are read from whose names are no text of this system's
    // encoding: no save or archive can carry them. By their names as the user reads them.
    static QStringList keptNamesNotText(const ProjectInventory &inventory);
    // Ctrl+S of the window: the copy is made here, the folder written and synced on a worker while the
    // window answers; success is told on the status bar once the data is on disk, a failure by the save's
    // message. A save asked for while one runs follows it, with what the project holds then.
    void saveProjectInBackground();
    // From the start of such a save until its outcome was told.
    bool backgroundSaveRunning() const;
    // The save's failure, with its cause where one is known, and whether the folder holds what it held.
    static void warnSaveFailed(const QString &cause = QString(), bool previousKept = true);
    // What an export did: the package written, the kept files that could not go into it, why it failed.
    struct ExportOutcome
    {
        bool exported = false;
        QStringList leftOut;
        QString failure;
        explicit operator bool() const { return exported; }
    };
    bool exportArchive(const QString &target);
    // The package's files gathered here as a save's copy, written and packed into target on a worker with
    // every file the project keeps.
    QFuture<ExportOutcome> exportArchiveInBackground(const QString &target);
    QString publishInfoJson() const;
    void setPublishInfoJson(const QString &text);

    std::list<PLC_Project *> plcs;
    std::list<HmiDevice *> hmiDevices;
    QString folder = QStringLiteral("d:/Temp Project");
    QString comment;
    SubsManager *globalSubs = nullptr;
    SubsManager *globalFBs = nullptr;
    SubsManager *globalFCs = nullptr;
    SubsManager *globalInterrupts = nullptr;
    QString author;
    QString publish;
    QDate date;
    QWidget *mainWindow = nullptr;
    bool typeRefreshEnabled = true;
    QString password;
    bool peerExchangeChanged = false;
    Framebase *enumForm = nullptr;
    Framebase *structForm = nullptr;

    // A package's entry is read up to 64 MiB; a project file from a folder, by every road, is held to the same.
    static constexpr qint64 MostProjectFileBytes = qint64(64) << 20;

private:
    enum class ProjectXmlRead { Read, NotOpened, NotAFile, TooLarge, FormatError };
    // Where and why the file's XML was refused.
    struct ProjectXmlRefusal
    {
        QString reason;
        int line = 0;
        int column = 0;
    };
    static ProjectXmlRead readProjectXml(const QString &path, QDomDocument &document,
                                         ProjectXmlRefusal *refusal = nullptr);
    // With walkOnWriter the walk of the folder is left to the writer (SavedCopy::walkLeft) where nothing here
    // needs it first.
    std::optional<SavedCopy> makeSavedCopy(bool holdFiles, bool walkOnWriter = false);
    // folderSave but for its usersFiles, which usersFilesOf lists.
    FolderSave folderSaveWithoutUsersFiles() const;
    static QSet<QString> usersFilesOf(const ProjectInventory &inventory);
    // Tells on the status bar, from the worker and at most a few times a second, how far Ctrl+S is.
    StagedFiles stagedFilesOnStatusBar();
    // saveAgain: the same save once more, where the user chose to write over another program's save.
    bool finishSave(const SaveOutcome &outcome, const std::function<bool()> &saveAgain);
    OthersSave askAboutOthersSave(const SaveNotes &notes) const;
    OthersSaveRoads m_othersSaveRoads;
    bool m_othersSaveKept = false;
    QFutureWatcher<SaveOutcome> *m_saveWatcher = nullptr;
    bool m_saveAgain = false;
    bool m_backgroundSave = false; // from its start until its outcome was told
    QStringList ownEntryNames() const;
    // What the open did with an interrupted save's leftovers, told in one message.
    static void tellLeftovers(const ProjectSaveSwap::Leftovers &leftovers, const QString &target);
    // The project's own files of the folder just read: the project file, the blocks' files and the HMIs'.
    void noteFilesRead();
    // The one message that names every entry left out while the project was read.
    void showReadProblems() const;
    QFuture<void> m_heldSave;
    void createGlobalManagers(bool withFrames = true);
    void createUserTypeForms();
    userfunbase *findBlock(const QString &name, int type, bool alsoByPath) const;
    QList<SubsManager *> allManagers() const;
    QList<userfunbase *> blocksOfType(int type) const;


    // Elements whose owners come with later parts of the IDE are kept as
    // read and written back unchanged, so a save loses none of them.
    QDomDocument *m_keptElements = nullptr;
    // The device elements left out at reading (their names name no folder of their own).
    std::unique_ptr<QDomDocument> m_leftOutDevices;
    PeerExchangeConfig m_peerExchange;
    BlockTable m_blocks;
    std::vector<std::unique_ptr<userfunbase>> innerFunctionBlocks;
    std::vector<std::unique_ptr<userfunbase>> innerFunctions;
    bool m_ownsCatalogue = false;
    bool m_reading = false;
    QStringList m_readProblems;
    QStringList m_saveProblems;
    ProjectInventory m_inventory;
    RunningCommands m_runningCommands;
    QStringList m_entriesOnDisk;
    QStringList m_placedUnderOtherNames;
    // The password the folder's archive was read or written with; empty while the folder is plain.
    QString m_archivePassword;
    // The kept files were held by the save under way (the project is being protected): a save that fails
    // leaves them the folder's again.
    bool m_heldForSave = false;
    // The folder as the open began to read it, and whether a save swapped it meanwhile.
    std::shared_ptr<ProjectSaveSwap::SwapWatch> m_swapWatch;
    bool m_watchesSwaps = true;
    bool m_readDuringSwap = false;
    // The user heard that the folder's disk takes no locks: once is enough.
    bool m_toldUnlocked = false;
    // Takes the mark of the project's folder as it is now.
    void markFolder();
    // The project's own files the open read, by their bytes as they lie in the folder.
    void noteFolderRead(const ProjectSaveSwap::SwapWatch &readFrom);
    std::optional<FolderMark> m_folderMark;
    std::shared_ptr<KnownProjectFiles> m_knownFiles = std::make_shared<KnownProjectFiles>();
};
