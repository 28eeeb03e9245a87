#include "ProjectTree.h"

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "ProjectMag.h"
#include "SubsManager.h"

#include <frames/ProgramEditorFrame.h>

ProjectTree::ProjectTree(ProjectMag *project, QWidget *parent)
    : QTreeWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("projectTree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    rebuild();
}

QString ProjectTree::projectFolderName(const QString &folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

void ProjectTree::rebuild()
{
    clear();
    m_branches.clear();
    m_root = nullptr;
    m_devices = nullptr;
    if (!m_project)
        return;
    m_root = new QTreeWidgetItem(this, {projectFolderName(m_project->folder)});
    m_root->setToolTip(0, m_project->folder);
    m_root->setIcon(0, QIcon(QStringLiteral(":/ambrel/images/project.png")));
    m_devices = new QTreeWidgetItem(m_root, {tr("Devices")});
    for (PLC_Project *plc : m_project->plcs)
        new QTreeWidgetItem(m_devices, {plc->name});
    for (HmiDevice *device : m_project->hmiDevices)
        new QTreeWidgetItem(m_devices, {device->name});
    addBranch(m_project->globalSubs, QStringLiteral("SUB"));
    addBranch(m_project->globalFBs, QStringLiteral("FB"));
    addBranch(m_project->globalFCs, QStringLiteral("FC"));
    addBranch(m_project->globalInterrupts, QStringLiteral("IRQC"));
    m_root->setExpanded(true);
    m_devices->setExpanded(true);
}

void ProjectTree::addBranch(SubsManager *manager, const QString &caption)
{
    if (!manager)
        return;
    auto *branch = new QTreeWidgetItem(m_root, {caption});
    for (ProgramEditorFrame *block : manager->blockList())
        new QTreeWidgetItem(branch, {block->name()});
    m_branches.append({manager, branch});
}

QTreeWidgetItem *ProjectTree::branchOf(const SubsManager *manager) const
{
    for (const auto &entry : m_branches) {
        if (entry.first == manager)
            return entry.second;
    }
    return nullptr;
}
