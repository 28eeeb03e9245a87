#pragma once

#include <QTreeWidget>

class ProjectMag;
class SubsManager;

// The browser of the open project: the project node named after its
// folder, its devices, and the global program block branches with their
// blocks. Built from the project model and rebuilt when it changes.
class ProjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ProjectTree(ProjectMag *project, QWidget *parent = nullptr);

    void rebuild();
    QTreeWidgetItem *rootItem() const { return m_root; }
    QTreeWidgetItem *devicesItem() const { return m_devices; }
    // The branch of a global manager; null when the project has none.
    QTreeWidgetItem *branchOf(const SubsManager *manager) const;

    // The last non-empty '/'-part of a project folder.
    static QString projectFolderName(const QString &folder);

private:
    void addBranch(SubsManager *manager, const QString &caption);

    ProjectMag *m_project = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_devices = nullptr;
    QList<QPair<const SubsManager *, QTreeWidgetItem *>> m_branches;
};
