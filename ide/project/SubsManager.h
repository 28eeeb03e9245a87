#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QDomDocument;
class QDomElement;
class QDomNode;
class QTreeWidget;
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
    // broken entry and reads on; each problem is one text of the result.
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

signals:
    void sigAddShadow(bool checked);
    // A block came, went, moved or was renamed.
    void blocksChanged();

private:
    bool insertBlock(ProgramEditorFrame *frame);
    bool nameTaken(ProgramEditorFrame *frame) const;
    void notifyInterruptsChanged() const;

    std::map<QString, ProgramEditorFrame *, CaseInsensitiveLess> m_blocks;
    PLC_Project *m_plc = nullptr;
    ProjectMag *m_project = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_branchItem = nullptr;
    int m_type;
};

// Parts of block paths.
QString blockFolderOfPath(const QString &path);
QString lastPathPart(const QString &path);
bool isValidBlockName(const QString &text);
// Whether a block's saved form equals its files beside the info file.
bool blockFilesUnchanged(ProgramEditorFrame *block, const QString &infoPath);
