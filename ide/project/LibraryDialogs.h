#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class Framebase;
class ProgramEditorFrame;
class ProjectMag;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SubsManager;

// The choice of program blocks and user types written into a library file.
class ExportToLibDlg : public QDialog
{
    Q_OBJECT
public:
    ExportToLibDlg(ProjectMag *project, const QList<ProgramEditorFrame *> &blocks, const QStringList &structNames,
                   const QStringList &enumNames, QWidget *parent = nullptr);

    QString filePath() const;
    // The structure and enumeration types a block's variables use, nested ones included.
    static QPair<QStringList, QStringList> typeDependencies(const ProgramEditorFrame *block);
    // A chosen file name with ".QvLib" appended unless it ends with it in any case.
    static QString withLibraryExtension(const QString &path);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *structBranch() const { return m_structBranch; }
    QTreeWidgetItem *enumBranch() const { return m_enumBranch; }
    // Sets the path field as the file dialog would.
    void setFilePath(const QString &path);

    QList<ProgramEditorFrame *> selectedBlocks;
    QStringList structNames;
    QStringList enumNames;

public slots:
    void on_pushButton_clicked();
    void on_btnOK_clicked();
    void on_btnCanncel_clicked();
    void on_treeWidget_itemChanged(QTreeWidgetItem *item, int column);

private:
    void addManagerBranches(QTreeWidgetItem *parent, const QStringList &captions,
                            const QList<SubsManager *> &managers);
    void addBlockItems(QTreeWidgetItem *branch, SubsManager *manager);
    void addTypeBranches();
    void checkTypesOfCheckedBlocks();
    void setTypeCheckState(const QStringList &structs, const QStringList &enums, Qt::CheckState state);
    bool isTypeUsedByCheckedBlock(const QString &name, bool enumeration) const;
    QList<QTreeWidgetItem *> checkedBlockItems() const;

    ProjectMag *m_project = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_all = nullptr;
    QTreeWidgetItem *m_structBranch = nullptr;
    QTreeWidgetItem *m_enumBranch = nullptr;
    QLineEdit *m_path = nullptr;
};

// The choice of an import file and of one target, the global managers or a
// PLC; exactly one target is checked at any time.
class LibraryTargetDialog : public QDialog
{
    Q_OBJECT
public:
    LibraryTargetDialog(ProjectMag *project, const QString &title, QWidget *parent);

    // The checked PLC's name, "GLOBAL" for the global managers, empty for none.
    QString selectedTarget() const;
    QTreeWidgetItem *selectedTargetItem() const;
    void updateTargetLabel();
    QTreeWidget *targetTree() const { return m_tree; }
    // The chosen files as the file dialog would hand them in.
    void setChosenFiles(const QStringList &files);
    QStringList chosenFiles() const { return m_files; }

public slots:
    void on_btnBrowse_clicked();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_treeTarget_itemChanged(QTreeWidgetItem *item, int column);

protected:
    virtual QStringList browse() = 0;

    ProjectMag *m_project = nullptr;
    QStringList m_files;
    QLabel *m_selectedFiles = nullptr;
    QLabel *m_selectedTarget = nullptr;
    QTreeWidget *m_tree = nullptr;
};

class ImportToLibDlg : public LibraryTargetDialog
{
    Q_OBJECT
public:
    explicit ImportToLibDlg(ProjectMag *project, QWidget *parent = nullptr);
    QStringList selectedFiles() const { return chosenFiles(); }

protected:
    QStringList browse() override;
};

class ImportStDlg : public LibraryTargetDialog
{
    Q_OBJECT
public:
    explicit ImportStDlg(ProjectMag *project, QWidget *parent = nullptr);
    QString filePath() const { return chosenFiles().value(0); }

protected:
    QStringList browse() override;
};
