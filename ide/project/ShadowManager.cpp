/*
 * Lets a PLC use global programs as interrupts through shadows, which are frames that hold a
 * program's path and an interrupt id instead of the code. A shadow looks its program up by path on
 * every use, so a missing program shows up as a null target and not as a dangling pointer. The
 * manager owns the shadows, saves and loads them as XML and builds their tree nodes. Additions and
 * removals announce themselves, and the interrupt branch's rebuild then shows the new list.
 */
#include "ShadowManager.h"

#include "ImportIqriDlg.h"
#include "PLC_Project.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "SubsManager.h"
#include "TreeItemData.h"

#include <app/Global.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>

#include <QCursor>
#include <QDomDocument>
#include <QMenu>
#include <QTreeWidget>

namespace {

QWidget *mainWindowOf(const PLC_Project *plc)
{
    return plc && plc->project ? plc->project->mainWindow : nullptr;
}


} // namespace

Shadow::Shadow(PLC_Project *plc, const QString &referencedPath, qint16 irqId)
    : Framebase(plc), m_plc(plc), m_referencedPath(referencedPath), m_irqId(irqId)
{
    const QString name = lastPathPart(referencedPath);
    setNameAndTitle(name, name);
    // Folder and name together have to give the same path as pathOf(): for a PLC named "PLC1" and
    // a program whose last path part is "Tick", that is "PLC1/IRQC_SHANDOW/Tick".
    setFolderPath((plc ? plc->name : QString()) + QStringLiteral("/IRQC_SHANDOW"));
    setStoredAsWorkspaceFrame(false);
}

QString Shadow::pathOf(const QString &plcName, const QString &referencedPath)
{
    return collapsePath(plcName + QStringLiteral("/IRQC_SHANDOW/") + lastPathPart(referencedPath));
}

Shadow::~Shadow()
{
    // The monitor copy belongs to the shadow and goes with it; deleteLater() puts its destruction
    // off until the event loop runs.
    if (m_monitorCopy) {
        m_monitorCopy->releaseResources();
        m_monitorCopy->deleteLater();
    }
}

// Null when the shadow has no PLC, the PLC has no project, the path finds nothing, or the block
// found is not a ProgramEditorFrame. Callers have to check the result.
ProgramEditorFrame *Shadow::targetBlock() const
{
    ProjectMag *project = m_plc ? m_plc->project : nullptr;
    return project ? dynamic_cast<ProgramEditorFrame *>(project->findProgramBlock(m_referencedPath)) : nullptr;
}

// The frame to show for this shadow: the monitor copy while there is one, otherwise the global
// program, which may be null.
Framebase *Shadow::targetFrame() const
{
    if (m_monitorCopy)
        return m_monitorCopy;
    return targetBlock();
}

// Compiles the global program on behalf of the given PLC. With no target it reports an error and
// returns an empty string; the error pointer may be null on that path.
QString Shadow::compile(bool *error, PLC_Project *plc, int mode)
{
    if (ProgramEditorFrame *target = targetBlock())
        return target->compile(error, plc, mode);
    if (error)
        *error = true;
    return QString();
}

void Shadow::setMonitor(bool enable)
{
    FrameHost *host = FrameHost::of(mainWindowOf(m_plc));
    // An existing copy is dropped whether monitoring goes on or off, so enabling twice starts from
    // a fresh copy of the program. The host closes the frame first, while the copy is still
    // intact.
    if (m_monitorCopy) {
        if (host)
            host->closeFrame(m_monitorCopy);
        m_monitorCopy->releaseResources();
        m_monitorCopy->deleteLater();
        m_monitorCopy = nullptr;
    }
    ProgramEditorFrame *target = targetBlock();
    if (enable && target) {
        // Each PLC watches a copy of its own; the global program is never monitored through a shadow.
        ProgramEditorFrame *copy = target->copyBlock();
        if (copy) {
            // The owner PLC is set before monitoring starts, so the copy already belongs to this
            // PLC when setMonitor() runs on it.
            copy->setOwnerPlc(m_plc);
            copy->setFolderPath(target->folderPath());
            copy->setMonitor(true);
            m_monitorCopy = copy;
        }
    }
    // After enabling this is the new copy; after disabling it is the global program, which is
    // brought forward in its place.
    if (Framebase *shown = targetFrame()) {
        if (host)
            host->activateFrame(shown, QString());
    }
}

bool Shadow::isPasswordProtected() const
{
    ProgramEditorFrame *target = targetBlock();
    return target && target->isPasswordProtected();
}

QString Shadow::name() const
{
    return lastPathPart(m_referencedPath);
}

QString Shadow::title() const
{
    if (m_monitorCopy)
        return m_monitorCopy->title();
    if (ProgramEditorFrame *target = targetBlock())
        return target->title();
    return name();
}

ShadowManager::ShadowManager(PLC_Project *plc) : m_plc(plc) {}

ShadowManager::~ShadowManager()
{
    qDeleteAll(m_shadows);
}

// Call this after m_shadows has its new content, since listeners may read the list at once.
void ShadowManager::changed()
{
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    // The PLC's interrupt branch carries the shadow folder: its rebuild shows the change.
    if (m_plc && m_plc->getInterrupts())
        emit m_plc->getInterrupts()->blocksChanged();
}

// Returns null for a blank path. The program need not exist: its shadow is still added and gets
// the icon for a missing target. The id comes from the PLC, or is -1 without one.
Shadow *ShadowManager::addShadow(const QString &programPath)
{
    if (programPath.trimmed().isEmpty())
        return nullptr;
    const qint16 id = m_plc ? m_plc->makeIrqID() : qint16(-1);
    auto *shadow = new Shadow(m_plc, programPath, id);
    m_shadows.append(shadow);
    changed();
    return shadow;
}

Shadow *ShadowManager::findShadow(const QString &path) const
{
    for (Shadow *shadow : m_shadows) {
        if (shadow->fullPath(true) == path)
            return shadow;
    }
    return nullptr;
}

QStringList ShadowManager::shadowNames() const
{
    QStringList names;
    for (Shadow *shadow : m_shadows)
        names.append(shadow->name());
    return names;
}

// Removes and deletes a shadow without announcing it, so that callers can send one notification
// for a whole batch. The pointer is invalid after a true result.
bool ShadowManager::takeShadow(Shadow *shadow)
{
    // The list is searched by pointer value, so a shadow this manager does not hold is refused
    // before anything touches it.
    if (!m_shadows.removeOne(shadow))
        return false;
    // The host has to let go of the frame before it is deleted.
    if (FrameHost *host = FrameHost::of(mainWindowOf(m_plc)))
        host->closeFrame(shadow);
    delete shadow;
    return true;
}

bool ShadowManager::removeShadowByPath(const QString &path)
{
    const QString wanted = path.trimmed();
    if (wanted.isEmpty())
        return false;
    for (int i = m_shadows.size() - 1; i >= 0; --i) {
        if (m_shadows.at(i)->fullPath(true).trimmed() == wanted) {
            takeShadow(m_shadows.at(i));
            changed();
            return true;
        }
    }
    return false;
}

// Removes the shadows that refer to one program and returns how many went; a blank path removes
// none.
int ShadowManager::removeShadowsByTarget(const QString &targetPath)
{
    const QString wanted = targetPath.trimmed();
    if (wanted.isEmpty())
        return 0;
    int count = 0;
    // Going from the end keeps the open indexes valid: after removing index 2 of 3, indexes 1 and
    // 0 still name the same shadows.
    for (int i = m_shadows.size() - 1; i >= 0; --i) {
        if (m_shadows.at(i)->targetPath().trimmed() == wanted) {
            takeShadow(m_shadows.at(i));
            ++count;
        }
    }
    if (count)
        changed();
    return count;
}

void ShadowManager::clear()
{
    // Iterates over a copy because takeShadow() shortens m_shadows during the loop.
    const QList<Shadow *> all = m_shadows;
    for (Shadow *shadow : all)
        takeShadow(shadow);
    if (m_plc && m_plc->getInterrupts())
        emit m_plc->getInterrupts()->blocksChanged();
}

// clear() alone tells just the PLC's interrupt branch; this adds the application-wide broadcast.
void ShadowManager::clearAndNotify()
{
    clear();
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
}

std::vector<SavedShadow> ShadowManager::readShadows(const QDomElement &element)
{
    std::vector<SavedShadow> shadows;
    for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        const QString path = item.attribute(QStringLiteral("path"));
        if (item.tagName() != QLatin1String("shadow_Item") || path.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int stored = item.attribute(QStringLiteral("IrqId")).toInt(&ok);
        // A missing, non-numeric or out-of-range id becomes 0 instead of wrapping: "-1" stays -1,
        // while "40000" does not fit a qint16 and gives 0.
        shadows.push_back({path, ok && stored >= -32768 && stored <= 32767 ? qint16(stored) : qint16(0)});
    }
    return shadows;
}

// Replaces the current shadows with the saved ones.
void ShadowManager::open(const QDomElement &element)
{
    clear();
    for (const SavedShadow &saved : readShadows(element)) {
        // addShadow() first assigns a new id from the PLC, which the saved id then replaces.
        if (Shadow *shadow = addShadow(saved.referencedPath))
            shadow->setIrqId(saved.irqId);
    }
}

// Tag and attribute names have to match what readShadows() looks for.
void ShadowManager::save(QDomDocument *document, QDomElement &element) const
{
    for (Shadow *shadow : m_shadows) {
        QDomElement item = document->createElement(QStringLiteral("shadow_Item"));
        item.setAttribute(QStringLiteral("path"), shadow->referencedPath());
        item.setAttribute(QStringLiteral("IrqId"), int(shadow->irqId()));
        element.appendChild(item);
    }
}

void ShadowManager::setMonitorAll(bool enable)
{
    for (Shadow *shadow : m_shadows)
        shadow->setMonitor(enable);
}

QString ShadowManager::shadowIconPath(const Shadow *shadow)
{
    if (!shadow || !shadow->targetBlock())
        return QStringLiteral(":/ambrel/images/Quote-NONE.png");
    return shadow->isPasswordProtected() ? QStringLiteral(":/ambrel/images/QuoteLOCK.png")
                                         : QStringLiteral(":/ambrel/images/Quote.png");
}

// Updates the icons on the existing nodes without a rebuild; with no folder node the loop does not
// run.
void ShadowManager::refreshIcons()
{
    for (int i = 0; m_folderItem && i < m_folderItem->childCount(); ++i) {
        QTreeWidgetItem *item = m_folderItem->child(i);
        const treeItemData *data = ProjectTree::itemData(item);
        item->setIcon(0, QIcon(shadowIconPath(data ? qobject_cast<Shadow *>(data->frame) : nullptr)));
    }
}

void ShadowManager::addTreeItems(QTreeWidgetItem *interruptBranch)
{
    // Forgets the folder node of an earlier build first, so that an early return leaves no pointer
    // to it.
    m_folderItem = nullptr;
    if (!interruptBranch || m_shadows.isEmpty())
        return;
    m_folderItem = new QTreeWidgetItem;
    interruptBranch->insertChild(0, m_folderItem);
    // The menu is created when the node's action runs, so it follows the PLC's online state at
    // that moment and not at build time.
    ProjectTree::setTreeItem(m_folderItem, QStringLiteral("Import from gloabl"),
                             new treeItemData(3, [this] { ProjectTree::runTreeMenu(createFolderMenu()); }, nullptr, m_plc),
                             QStringLiteral(":/ambrel/images/folder.png"));
    for (Shadow *shadow : m_shadows) {
        Framebase *shown = shadow->targetFrame();
        ProjectTree::setTreeItem(new QTreeWidgetItem(m_folderItem), shown ? shown->displayName() : shadow->name(),
                                 new treeItemData(5, [this] { ProjectTree::runTreeMenu(createShadowMenu()); }, shadow, m_plc),
                                 shadowIconPath(shadow));
    }
    m_folderItem->setExpanded(true);
}

// Null while the PLC is online, and runTreeMenu() then shows nothing, so this menu offers no
// import during that time.
QMenu *ShadowManager::createFolderMenu()
{
    if (!m_plc || m_plc->online)
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    connect(menu->addAction(tr("Import from gloabel")), &QAction::triggered, this, &ShadowManager::sltAddShadow);
    return menu;
}

QMenu *ShadowManager::createShadowMenu()
{
    if (!m_plc || m_plc->online)
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &ShadowManager::removeShadow);
    return menu;
}

void ShadowManager::sltAddShadow(bool)
{
    ProjectMag *project = m_plc ? m_plc->project : nullptr;
    if (!project)
        return;
    // The null check on the project also covers m_plc, which is used here without a check of its
    // own.
    ImportIqriDlg dialog(project->globalInterrupts, m_plc->getInterrupts(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (ProgramEditorFrame *program : dialog.selectedPrograms)
        addShadow(program->fullPath(true));
}

// Acts on the tree's current node, reached through the folder node. The cast gives null for a node
// whose frame is not a shadow, and then nothing is removed.
void ShadowManager::removeShadow(bool)
{
    QTreeWidget *tree = m_folderItem ? m_folderItem->treeWidget() : nullptr;
    const treeItemData *data = tree ? ProjectTree::itemData(tree->currentItem()) : nullptr;
    auto *shadow = data ? qobject_cast<Shadow *>(data->frame) : nullptr;
    if (shadow && takeShadow(shadow))
        changed();
}
