#pragma once

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

class Framebase;
class PLC_Project;
class ProjectMag;
class QDockWidget;
class QMenu;
class SubsManager;
struct treeItemData;

// A run/stop button that takes one press per interval, so a double click
// toggles the PLC once.
class StopRunButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    qint64 lastPressMs = 0;
    qint64 minPressIntervalMs = 800;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The browser of the open project: the project node named after its
// folder, its devices, the data type group and the global program block
// branches with their folders and blocks. Each node carries a treeItemData
// record. Rebuilt from the model whenever a block manager changes.
class ProjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum ItemStatus : quint8 { StatusNone = 0, StatusGreen = 1, StatusRed = 2 };

    explicit ProjectTree(ProjectMag *project, QWidget *parent = nullptr);
    ~ProjectTree() override;

    ProjectMag *project() const { return m_project; }
    void rebuild();
    // A rebuild from the event loop, so an action that changed the model never loses its own node while it runs.
    void scheduleRebuild();
    // Runs a rebuild that a manager change has queued.
    void flushRebuild()
    {
        if (m_rebuildPending)
            rebuild();
    }
    QTreeWidgetItem *rootItem() const { return m_root; }
    QTreeWidgetItem *devicesItem() const { return m_devices; }
    // The branch of a global manager; null when the project has none.
    QTreeWidgetItem *branchOf(const SubsManager *manager) const;
    SubsManager *managerOfBranch(const QTreeWidgetItem *item) const;
    // Builds the branch of a block manager with its folders and blocks under a parent node.
    QTreeWidgetItem *addManagerBranch(SubsManager *manager, QTreeWidgetItem *parentItem);

    // The last non-empty '/'-part of a project folder.
    static QString projectFolderName(const QString &folder);

    static void setTreeItem(QTreeWidgetItem *item, const QString &text, treeItemData *data,
                            const QString &iconPath);
    static treeItemData *itemData(const QTreeWidgetItem *item);
    static PLC_Project *itemPlc(const QTreeWidgetItem *item);
    static QList<QTreeWidgetItem *> allItems(const QTreeWidget *tree);
    static QTreeWidgetItem *findItemOfFrame(const QTreeWidget *tree, const Framebase *frame);
    static QString itemPath(const QTreeWidgetItem *item);
    static QList<QTreeWidgetItem *> plcItems(const ProjectTree *tree);
    static QList<SubsManager *> allBlockManagers(const ProjectMag *project);
    static void removeItem(QTreeWidget *tree, QTreeWidgetItem *item);
    // The scan column of an online PLC's node: the column grows to show the whole text.
    static void setScanText(QTreeWidgetItem *item, const QString &text);
    static void setRunStopButton(ProjectTree *tree, QTreeWidgetItem *item, bool show);
    static StopRunButton *runStopButton(const ProjectTree *tree, QTreeWidgetItem *item);
    static void setItemStatus(QTreeWidgetItem *item, ItemStatus status);
    static ItemStatus itemStatus(const QTreeWidgetItem *item);
    static void fitDockWidth(ProjectTree *tree, QDockWidget *dock, bool growOnly);
    // A context menu of the tree ("blackmenu"), and running one at the cursor; a null menu runs nothing.
    static QMenu *newTreeMenu();
    static void runTreeMenu(QMenu *menu);

    // In-place editing of the current node: a frame node edits the frame's
    // remark, a PLC node the PLC's label.
    void startRename();
    // Flips the NAME_REMARK setting (saved at once) and relabels the tree.
    void toggleNameRemark();
    // Marks the frame nodes the latest AI turn changed.
    void refreshAiChangeMarkers();

    // The menus of the project and Devices nodes; the caller owns them.
    QMenu *createProjectMenu();
    QMenu *createDevicesMenu();
    // The menu of the global STRUCT and ENUM nodes, for the current node.
    QMenu *createTypeMenu();
    // The drag data of a node: "darg_project_tree" with the frame's full path.
    static QMimeData *dragData(const QTreeWidgetItem *item);
    // Moves the block named by a drag onto the node; false when refused.
    bool dropBlock(const QString &path, QTreeWidgetItem *target);

signals:
    void sigProgramRunStopClicked(QTreeWidgetItem *programItem, bool checked);
    // Asks the main window for the project dialog.
    void projectSettingsRequested();
    // A PLC or HMI device was added.
    void devicesChanged();
    // A frame node wants its frame shown.
    void frameActivationRequested(Framebase *frame);
    // The nodes were built anew with their plain texts; the main window labels them again.
    void rebuilt();

public slots:
    void addNewDevice(bool checked = false);
    void addNewPLC(bool checked = false);
    void addNewHMI(bool checked = false);
    void projectSet(bool checked = false);
    void peerExchangeSettings(bool checked = false);
    void projectEncrypt(bool checked = false);
    void projectDecrypt(bool checked = false);
    void openProjectFolder(bool checked = false);
    // Hands the current node's frame path to the main window's AI chat.
    void addCurrentToAi(bool checked = false);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addDevice(int mode);
    void addBranch(SubsManager *manager);
    void forgetItems();
    void popup(QMenu *menu);
    QWidget *dialogParent() const;

    ProjectMag *m_project = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_devices = nullptr;
    // A manager goes with its PLC (a restore, a removal) before the next rebuild lets go of its branch.
    QList<QPair<QPointer<SubsManager>, QTreeWidgetItem *>> m_branches;
    QPoint pressPos;
    bool m_rebuildPending = false;
};

// The folder of an item below its manager's branch: the folder names from
// the branch down to it, joined with '/'; empty for the branch itself.
QString itemFolderPath(const QTreeWidgetItem *branch, const QTreeWidgetItem *item);
