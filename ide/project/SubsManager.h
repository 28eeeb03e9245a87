#pragma once

#include <frames/AiFrameRenameResult.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <map>

class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QDomDocument;
class QDomElement;
class QDomNode;
class QMenu;
class QTreeWidgetItem;

// Orders paths without regard to letter case: two paths that differ only in
// case are one key.
struct CaseInsensitiveLess
{
    bool operator()(const QString &a, const QString &b) const
    {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

// The program blocks of one type (2 SUB, 3 FB, 4 FC, 5 IRQC) of a PLC or of
// the project's global library. Owns the block frames, keyed by full path.
// Block names are unique ignoring letter case, so two blocks can never
// share their files on a case-sensitive file system.
class SubsManager : public QObject
{
    Q_OBJECT
public:
    SubsManager(PLC_Project *plc, int type);
    SubsManager(ProjectMag *project, int type);
    ~SubsManager() override;

    int type() const { return m_type; }
    PLC_Project *plc() const { return m_plc; }
    ProjectMag *projectMag() const;
    QTreeWidget *tree() const { return m_tree; }
    void setTree(QTreeWidget *tree) { m_tree = tree; }
    QTreeWidgetItem *branchItem() const { return m_branchItem; }
    void setBranchItem(QTreeWidgetItem *item) { m_branchItem = item; }

    QString pathPrefix() const;
    ProgramEditorFrame *findBlockByPath(const QString &path) const;
    ProgramEditorFrame *findBlock(const QString &path) const { return findBlockByPath(path); }
    ProgramEditorFrame *findBlock(const QString &folderPath, const QString &name) const;
    bool hasBlockPath(const QString &path) const;
    QStringList pathsOfName(const QString &name) const;
    QStringList blockPathsByName(const QString &name) const { return pathsOfName(name); }
    QList<ProgramEditorFrame *> blockList() const;
    QList<ProgramEditorFrame *> blocks() const { return blockList(); }
    QList<ProgramEditorFrame *> blocksInFolder(const QString &folder) const;
    std::map<QString, QList<ProgramEditorFrame *>, CaseInsensitiveLess> blocksByFolder() const;
    QStringList folderPaths() const;
    bool allPlcsOffline() const;

    // Creates a block with its editor (LD blocks start with four empty
    // networks in the ladder editor); null when the type makes no blocks or
    // the name is taken.
    ProgramEditorFrame *newBlock(const QString &name, const QString &folderPath, int language,
                                 const QString &comment);
    ProgramEditorFrame *createBlockFrame(const QString &name, const QString &relativeFolder);
    // Takes over a frame built elsewhere, renaming it name_1, name_2 ... on
    // a clash. The manager owns it afterwards.
    ProgramEditorFrame *adoptBlock(ProgramEditorFrame *frame);
    QString uniqueBlockName(const QString &folderPath, const QString &name) const;

    // The manager's "SubFun" entries of the project file. Reading skips a
    // broken entry and reads on; each problem is one text of the result. A
    // block whose files could not be read, or whose path differs from an
    // earlier entry's only by letter case, stays out of the manager: its entry
    // is written back as it was and its files are never written.
    QStringList openBlocks(const QDomNode &node);
    // Writes the entries and the block files; false when a block could not be saved.
    bool saveBlocks(QDomDocument *document, QDomElement &node, const QString &folder);
    QStringList open(const QDomNode &node) { return openBlocks(node); }
    bool save(QDomDocument *document, QDomElement &node, const QString &folder)
    {
        return saveBlocks(document, node, folder);
    }

    // Renames a block and moves it into a folder of a manager of the same
    // type (this one included); false when the target path is taken.
    bool moveBlock(ProgramEditorFrame *frame, const QString &folderPath, const QString &newName, SubsManager *target,
                   const QString &newComment);
    void insertMovedBlock(ProgramEditorFrame *frame, const QString &relativeFolder);
    void removeBlockOfFrame(ProgramEditorFrame *frame);
    void clearBlocks();
    void setMonitor(bool on);

    // Folders. A folder lives in the paths of its blocks; one made by the
    // user stays empty only until the project is closed.
    QStringList emptyFolders() const;
    // Relative folder path; false when it is there already (in any letter case).
    bool addFolder(const QString &relativeFolder);
    // Renames the last part of a folder; its blocks and their callers follow.
    bool renameFolder(const QString &relativeFolder, const QString &newName);
    // Deletes a folder with every block below it; the number of blocks deleted.
    int deleteFolder(const QString &relativeFolder);
    // Deletes a block and closes its tab; false when the frame is not one of this manager.
    bool removeBlock(ProgramEditorFrame *frame);
    void removeBlockItem(QTreeWidgetItem *item);
    void removeFolder(QTreeWidgetItem *item);
    QTreeWidgetItem *itemOfFrame(const ProgramEditorFrame *frame) const;

    // The context menus of the branch, a folder and a block, built for the
    // tree's current item; null when none may open (a PLC is online).
    QMenu *createBranchMenu();
    QMenu *createFolderMenu();
    QMenu *createBlockMenu(bool interruptMenu = false);
    void showBranchMenu();
    void showFolderMenu();
    void subFunfromMenu();
    void subInqrFunfromMenu();

    // The folder path of the tree's current item below the branch, with the prefix.
    QString currentFolderPath() const;
    ProgramEditorFrame *currentBlock() const;

public slots:
    void addSubLd();
    void addNewFold(bool checked = false);
    void renameFold(bool checked = false);
    void deleteFold(bool checked = false);
    void batchDeleteTriggered(bool checked = false);
    void SubfunDeleteTriggered(bool checked = false);
    void SubfunPrintTriggered(bool checked = false);
    void subfunCopyNameTriggered(bool checked = false);
    void subfunOpenFolderTriggered(bool checked = false);
    void on_Exportlibrary(bool checked = false);
    void subfunBulidTriggered(bool checked = false);
    void addCurrentBlockToAi(bool checked = false);
    void subfunSettingTriggered(bool checked = false);
    void subfunReadOnlyTriggered(bool on);
    void On_Encrypted(bool checked = false);
    void On_UnEncrypted(bool checked = false);
    void subfunRefreshTriggered(bool checked = false);
    void subfunImportTriggered(bool checked = false);
    void subfunCopyTriggered(bool checked = false);
    void subfunPasteTriggered(bool checked = false);

public:
    // The imports behind the menu items once a file is chosen; false after a
    // message said why nothing was imported.
    bool importCsvFile(ProgramEditorFrame *block, const QString &path);
    bool importTextFile(ProgramEditorFrame *block, const QString &path);
    // Edit: the block dialog's choices applied to a block; its callers follow.
    bool changeBlock(ProgramEditorFrame *block, const QString &folderPath, const QString &name,
                     const QString &comment, int returnType);
    // Reloads a block from its saved files, asking first when they differ from the editor.
    void refreshBlock(ProgramEditorFrame *block);
    // The AI assistant's rename of an FB or FC in its folder; ladder callers
    // follow, Structured Text callers are reported for the user to decide.
    AiFrameRenameResult aiRenameBlock(ProgramEditorFrame *frame, const QString &newName);

signals:
    void sigAddShadow(bool checked);
    // A block came, went, moved or was renamed.
    void blocksChanged();

private:
    bool insertBlock(ProgramEditorFrame *frame);
    void keepUnreadBlock(const QString &path);
    void appendUnreadEntries(QDomDocument *document, QDomElement &node) const;
    bool nameTaken(ProgramEditorFrame *frame) const;
    void notifyInterruptsChanged() const;

    void repaintCurrentFrame() const;
    QWidget *mainWindow() const;
    void closeTab(ProgramEditorFrame *frame) const;
    void addPasteAction(QMenu *menu, bool separator);
    void showBlock(ProgramEditorFrame *frame) const;
    void addCommonBlockItems(QMenu *menu, ProgramEditorFrame *block, bool offline, bool interruptMenu);

    std::map<QString, ProgramEditorFrame *, CaseInsensitiveLess> m_blocks;
    QStringList m_emptyFolders;
    // The listed paths of blocks left out at reading.
    QStringList m_unreadBlocks;
    PLC_Project *m_plc = nullptr;
    ProjectMag *m_project = nullptr;
    QPointer<QTreeWidget> m_tree;
    QTreeWidgetItem *m_branchItem = nullptr;
    int m_type;
};

// Parts of block paths.
QString blockFolderOfPath(const QString &path);
QString lastPathPart(const QString &path);
bool isValidBlockName(const QString &text);
// The proposed name of a new folder: "New Fold", else "New Fold_%1" from the
// start number, the first not among the taken names.
QString defaultFolderName(const QStringList &takenNames, int start = 0);
// The texts of an item's children that are folders.
QStringList folderChildNames(const QTreeWidgetItem *item);
// The texts of all children of an item's parent.
QStringList siblingNames(const QTreeWidgetItem *item);
// The icon of a block item from its password, read-only and library state.
QString blockIconPath(const ProgramEditorFrame *frame);
// The IL lines of an instruction list exported as tab-separated text: three
// header lines, then instruction and operand in fields 2 and 3.
QStringList csvInstructionLines(const QStringList &lines);
// Whether a block's saved form equals its files beside the info file.
bool blockFilesUnchanged(ProgramEditorFrame *block, const QString &infoPath);
