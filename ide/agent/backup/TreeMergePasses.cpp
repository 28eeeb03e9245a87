/*
 * Turns a list of tree operations, each an entry key plus "new", "update" or "delete", into
 * changes on the open project, taking the content from the extracted project document. Each pass
 * walks the whole list and picks its own entries by key prefix and path, so one list can be handed
 * to all of them. The PLC pass has to come first: it records which PLCs were read whole, and the
 * hardware pass leaves those alone. Problems go through fail(), which logs and collects them
 * without stopping the pass. Inside a pass the order matters too, for example parents before
 * children when folders are created.
 */
#include "TreeMergePasses.h"

#include "FrameUiState.h"
#include "ProjectXmlReloads.h"
#include "TreePathMerge.h"

#include <frames/ProgramEditorFrame.h>
#include <project/ModbusNodeManager.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <QDebug>
#include <QJsonObject>

#include <algorithm>
#include <map>

using namespace ProjectXmlReloads;

namespace {

// Cuts by the length of the frame prefix without testing for it, so the result means something
// only for frame entries; callers check the prefix themselves. Text from the first '|' on is
// dropped: "PLC1/MB TCP Master|x" after the prefix gives "PLC1/MB TCP Master".
QString framePathOf(const QString &entry)
{
    return normalizeTreePath(entry.mid(TreeKeyPrefix::frame.size()).section(QLatin1Char('|'), 0, 0));
}

// The sort is stable, so paths with equal keys keep the order they had in the operation list. The
// key is computed anew for each comparison and should stay cheap.
template<typename Key>
void sortBy(QStringList &paths, Key key, bool descending)
{
    std::stable_sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

// The four Modbus frames: master TCP and COM, slave TCP and COM.
struct ModbusKind
{
    const char *frame;
    bool master;
    bool tcp;
    const char *element;
};
const ModbusKind modbusKinds[] = {{"MB TCP Master", true, true, "Modbus_Tcp"},
                                  {"MB COM Master", true, false, "Modbus_COM"},
                                  {"MB TCP Slave", false, true, "Modbus_Tcp_Slave"},
                                  {"MB COM Slave", false, false, "Modbus_COM_Slave"}};

// Only a frame directly below its PLC counts: "PLC1/MB TCP Master" matches in any letter case,
// while "PLC1/Sub/MB TCP Master" has three segments and gives null. The pointer leads into the
// static table and stays valid.
const ModbusKind *modbusKindOf(const QString &framePath)
{
    const QStringList segments = treePathSegments(framePath);
    if (segments.size() != 2)
        return nullptr;
    for (const ModbusKind &kind : modbusKinds)
        if (segments.at(1).compare(QLatin1String(kind.frame), Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

// A null device, a missing side or a missing element all end in a null element, so callers need to
// test only the result. The last step searches every depth below the side and takes the first
// match.
QDomElement modbusSettings(const QDomElement &device, const ModbusKind &kind)
{
    const QDomElement side = device.firstChildElement(QStringLiteral("Modbus"))
                                 .firstChildElement(kind.master ? QStringLiteral("Modbus_Master")
                                                                : QStringLiteral("Modbus_Slave"));
    return side.elementsByTagName(QLatin1String(kind.element)).item(0).toElement();
}

// Asks the PLC for its present frames, so after a removal it tells whether the side still has
// anything left.
bool sideHasFrames(const PLC_Project *plc, bool master)
{
    for (const ModbusKind &kind : modbusKinds)
        if (kind.master == master && plc->findSimpleFrame(QLatin1String(kind.frame)))
            return true;
    return false;
}

} // namespace

// The document is kept by reference, not copied; it must outlive this object and hold the restored
// project before a pass runs.
TreeMergePasses::TreeMergePasses(ProjectMag *project, const QDomDocument &document)
    : m_project(project), m_document(document)
{
}

// Recording a failure does not end anything: the calling pass goes on with its next entry, and the
// texts add up over all passes.
void TreeMergePasses::fail(const QString &text)
{
    qWarning().noquote() << "restore merge:" << text;
    m_failures.append(text);
}

// Judges the last segment alone and needs a PLC segment before it. "PLC1/Axis_0" qualifies,
// "Axis_0" by itself does not, and neither does "PLC1/Axis_0/Data", whose last segment is "Data".
bool TreeMergePasses::isHardwareSubmodulePath(const QString &framePath)
{
    const QStringList segments = treePathSegments(framePath);
    if (segments.size() < 2)
        return false;
    const QString last = segments.last();
    return last.startsWith(QLatin1String("Hsc"), Qt::CaseInsensitive)
           || last.startsWith(QLatin1String("Axis"), Qt::CaseInsensitive)
           || last.compare(QLatin1String("Interrupt Conig"), Qt::CaseInsensitive) == 0;
}

bool TreeMergePasses::isModbusFramePath(const QString &framePath)
{
    return modbusKindOf(framePath) != nullptr;
}

// The last segment is compared with the names of the open PLCs first, which also accepts a form
// such as "PLC1(X)" for "PLC1". Only when none fits is the name with its bracketed part cut off
// looked up.
PLC_Project *TreeMergePasses::findPlcByKeyPath(const QString &keyPath) const
{
    const QStringList segments = treePathSegments(keyPath);
    if (segments.isEmpty())
        return nullptr;
    for (PLC_Project *plc : m_project->plcs)
        if (segmentNamesPlc(segments.last(), plc->name.trimmed()))
            return plc;
    return m_project->findPlc(plcNameOfKeyPath(keyPath));
}

PLC_Project *TreeMergePasses::createPlc(const QString &name)
{
    const QDomElement device = findDeviceElement(m_document, name);
    if (device.isNull())
        return nullptr;
    const QString deviceName = device.attribute(QStringLiteral("name")).trimmed();
    // A device whose name is no plain name is left out, with the problem noted.
    PLC_Project *plc = m_project->loadPlc(device, deviceName.isEmpty() ? name : deviceName);
    // Remembered under the name the PLC really got, because the hardware pass compares with
    // plc->name.
    if (plc)
        m_readWhole.insert(plc->name);
    return plc;
}

// Returns null and leaves the old PLC in place when no new one can be built. For a short time both
// exist side by side, possibly under the same name.
PLC_Project *TreeMergePasses::rebuildPlc(PLC_Project *old, const QString &name)
{
    // The new PLC is read complete before the old one goes, and takes its place in the list.
    PLC_Project *rebuilt = createPlc(name);
    if (!rebuilt) {
        fail(QStringLiteral("PLC %1: not in the restored project file; the PLC was kept as it was").arg(name));
        return nullptr;
    }
    auto &plcs = m_project->plcs;
    // The old PLC must still be in the list here, since its position is where the new one goes:
    // [A, old, C, rebuilt] becomes [A, rebuilt, old, C], and only then is the old one removed.
    plcs.remove(rebuilt);
    plcs.insert(std::find(plcs.begin(), plcs.end(), old), rebuilt);
    m_project->removePlc(old);
    return rebuilt;
}

// Runs over the list twice. The first round handles the PLC entries; the second refreshes
// connection settings for PLCs that only have updated frames or shadows. The set "added" holds key
// paths and is the answer, while "synced" holds PLC names that the second round must not read
// again.
QSet<QString> TreeMergePasses::applyPlcOperations(const QJsonArray &operations,
                                                  const QHash<QString, quint64> &backupIds, bool backupHasIds)
{
    QSet<QString> added;
    QSet<QString> synced;
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        if (!operation.entry.startsWith(TreeKeyPrefix::plc) || operation.change.isEmpty())
            continue;
        const QString keyPath = normalizeTreePath(operation.entry.mid(TreeKeyPrefix::plc.size()));
        const QString name = plcNameOfKeyPath(keyPath);
        if (keyPath.isEmpty() || name.isEmpty())
            continue;
        PLC_Project *plc = findPlcByKeyPath(keyPath);
        if (operation.change == QLatin1String("delete")) {
            m_project->removePlc(plc);
        } else if (operation.change == QLatin1String("new")) {
            // A PLC that is already open is not touched by a "new" entry, nor reported among the
            // added ones.
            if (plc)
                continue;
            if (createPlc(name))
                added.insert(keyPath);
            else
                fail(QStringLiteral("PLC %1: could not be added from the restored project file").arg(name));
        } else if (!plc) {
            // An update for a PLC the project does not hold is treated like a new one.
            if (createPlc(name)) {
                added.insert(keyPath);
                synced.insert(name);
            } else {
                fail(QStringLiteral("PLC %1: could not be added from the restored project file").arg(name));
            }
        } else {
            // The object's address serves as its identity, the same number collectPlcObjectIds
            // writes. A PLC the backup has no id for yields 0, which matches no live object, so it
            // is rebuilt. If the backup carries no ids at all, the object counts as the same and
            // only plcNeedsRebuild decides.
            const quint64 identity = static_cast<quint64>(reinterpret_cast<quintptr>(plc));
            const QDomElement device = findDeviceElement(m_document, plc->name);
            const bool sameObject = !backupHasIds || backupIds.value(name, 0) == identity;
            // Only the same object without a device is reported here. A different object without a
            // device goes on to rebuildPlc, which reports the missing device itself and keeps the
            // PLC.
            if (sameObject && device.isNull()) {
                fail(QStringLiteral("PLC %1: no <device> in the restored project file").arg(name));
            } else if (!sameObject || plcNeedsRebuild(plc, device)) {
                if (rebuildPlc(plc, name))
                    added.insert(keyPath);
                // Set even when the rebuild failed, so that the second round does not apply
                // settings under this name to the PLC that was kept.
                synced.insert(name);
            } else {
                applyLabelAndCommentFromDevice(plc, device);
                applyConnectSettingsFromDevice(plc, device);
                synced.insert(plc->name);
            }
        }
    }
    // Frames and shadows updated by the later passes: their PLC's connection is read again, once.
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        if (operation.change != QLatin1String("update"))
            continue;
        QString framePath;
        if (operation.entry.startsWith(TreeKeyPrefix::frame))
            framePath = framePathOf(operation.entry);
        else if (operation.entry.startsWith(TreeKeyPrefix::shadow))
            framePath = normalizeTreePath(operation.entry.mid(TreeKeyPrefix::shadow.size()).section(QLatin1Char('|'), 0, 0));
        // Entries that are neither frame nor shadow leave the path empty, which gives an empty
        // name and is skipped below.
        const QString name = treePathSegments(framePath).value(0);
        // PLCs added by a "new" entry are not in "synced", so they are recognised through their
        // key path, ignoring case.
        const bool readWhole = std::any_of(added.begin(), added.end(), [&name](const QString &path) {
            return plcNameOfKeyPath(path).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (name.isEmpty() || synced.contains(name) || readWhole)
            continue;
        // Marked before the lookup: ten updated frames of one PLC lead to one lookup and at most
        // one reading of its settings.
        synced.insert(name);
        if (PLC_Project *plc = m_project->findPlc(name)) {
            const QDomElement device = findDeviceElement(m_document, plc->name);
            if (!device.isNull())
                applyConnectSettingsFromDevice(plc, device);
        }
    }
    return added;
}

// Finds the block manager whose branch contains the folder and gives the rest of the path through
// "relative". With a branch at "PLC1/Blocks", "PLC1/Blocks/Motors/Pumps" yields "Motors/Pumps".
// The branch itself has no owner, so it can be neither added nor deleted as a folder.
SubsManager *TreeMergePasses::folderOwner(const QString &folderPath, QString *relative) const
{
    QList<SubsManager *> managers{m_project->globalFBs, m_project->globalFCs};
    for (PLC_Project *plc : m_project->plcs)
        managers << plc->getFBs() << plc->getFCs();
    for (SubsManager *manager : managers) {
        if (!manager || !manager->branchItem())
            continue;
        const QString root = normalizeTreePath(ProjectTree::itemPath(manager->branchItem()));
        // The added slash keeps "PLC1/Blocks2/X" from being taken for a folder of "PLC1/Blocks".
        if (root.isEmpty() || !folderPath.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
            continue;
        *relative = folderPath.mid(root.size() + 1).trimmed();
        if (!relative->isEmpty())
            return manager;
    }
    return nullptr;
}

// Entries are collected first and carried out by depth, since the list's order is not relied on.
// Updates need no work here: a folder on both sides already exists.
void TreeMergePasses::applyFolderOperations(const QJsonArray &operations)
{
    QStringList created;
    QStringList removed;
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        const QString path = normalizeTreePath(operation.entry.mid(TreeKeyPrefix::folder.size()));
        if (!operation.entry.startsWith(TreeKeyPrefix::folder) || path.isEmpty())
            continue;
        if (operation.change == QLatin1String("new"))
            created.append(path);
        else if (operation.change == QLatin1String("delete"))
            removed.append(path);
    }
    // Parents must exist before their children and go after them. "P/B/M" has depth 3 and
    // "P/B/M/N" depth 4, so they are created in that order and removed in the reverse one.
    auto depth = [](const QString &path) { return treePathSegments(path).size(); };
    sortBy(created, depth, false);
    sortBy(removed, depth, true);
    QString relative;
    for (const QString &path : created)
        if (SubsManager *owner = folderOwner(path, &relative))
            owner->addFolder(relative);
    for (const QString &path : removed)
        if (SubsManager *owner = folderOwner(path, &relative))
            owner->deleteFolder(relative);
}

// One matching entry is enough to read the hardware configuration again for every PLC not read
// whole, whichever PLC the entry names and however many entries there are.
void TreeMergePasses::applyHardwareSubmoduleOperations(const QJsonArray &operations)
{
    const bool any = std::any_of(operations.begin(), operations.end(), [](const QJsonValue &value) {
        const TreeOperation operation = readTreeOperation(value);
        return operation.entry.startsWith(TreeKeyPrefix::frame) && !operation.change.isEmpty()
               && isHardwareSubmodulePath(framePathOf(operation.entry));
    });
    if (!any)
        return;
    // Axes, counters and the interrupt configuration come with the hardware configuration.
    for (PLC_Project *plc : m_project->plcs)
        if (!m_readWhole.contains(plc->name) && !reloadHardware(plc, m_document))
            fail(QStringLiteral("PLC %1: the hardware configuration could not be read again").arg(plc->name));
}

// Deletes, creates or refreshes the fixed Modbus frames. Paths that are not one of the four kinds,
// and PLCs that are not open, are passed over.
void TreeMergePasses::applyModbusFrameOperations(const QJsonArray &operations)
{
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        const QString path = framePathOf(operation.entry);
        const ModbusKind *kind = operation.entry.startsWith(TreeKeyPrefix::frame) ? modbusKindOf(path) : nullptr;
        PLC_Project *plc = kind ? m_project->findPlc(treePathSegments(path).value(0)) : nullptr;
        if (!plc || operation.change.isEmpty())
            continue;
        const QDomElement settings = modbusSettings(findDeviceElement(m_document, plc->name), *kind);
        Framebase *frame = plc->findSimpleFrame(QLatin1String(kind->frame));
        if (operation.change == QLatin1String("delete")) {
            if (ModbusNodeManager *manager = plc->modbusManager(kind->master)) {
                manager->removeNode(kind->tcp);
                // The last frame of a side takes its manager's node with it.
                if (!sideHasFrames(plc, kind->master))
                    manager->removeBranch();
            }
            continue;
        }
        // A "new" entry whose frame is already there skips the creation and is refreshed below,
        // just like an update.
        if (operation.change == QLatin1String("new") && !frame) {
            // A new side's manager comes first, without asking.
            ModbusNodeManager *manager = plc->modbusManager(kind->master);
            if (!manager)
                manager = plc->addModbus(kind->master, true);
            if (!manager || settings.isNull()) {
                fail(QStringLiteral("%1: could not be added from the restored project file").arg(path));
                continue;
            }
            manager->addNode(kind->tcp);
            frame = plc->findSimpleFrame(QLatin1String(kind->frame));
        }
        // A QDomElement is a handle, so this non-const copy still refers to the node inside the
        // document.
        QDomElement element = settings;
        // The frame can be null for an update of a frame the project lacks; nothing is created in
        // that case.
        if (frame && !element.isNull())
            FrameUiState::reloadFrameKeepingUiState(frame, element);
    }
}

// The first segment is tried as a PLC name. If that finds no PLC, each shadow manager is asked
// whether it knows the path, so a path that does not begin with a PLC name can still be resolved.
PLC_Project *TreeMergePasses::plcOwningShadowPath(const QString &shadowPath) const
{
    const QString path = normalizeTreePath(shadowPath);
    if (path.isEmpty())
        return nullptr;
    if (PLC_Project *plc = m_project->findPlc(treePathSegments(path).value(0)))
        return plc;
    for (PLC_Project *plc : m_project->plcs)
        if (plc->shadowManager() && plc->shadowManager()->findShadow(path))
            return plc;
    return nullptr;
}

void TreeMergePasses::applyShadowOperations(const QJsonArray &operations)
{
    // Creations wait until the deletions are done. Deletion goes by target program, so with "new
    // B|P" listed before "delete A|P" a shadow created at once would be taken away again.
    QList<QPair<QString, QString>> created;
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        if (!operation.entry.startsWith(TreeKeyPrefix::shadow))
            continue;
        const QString rest = operation.entry.mid(TreeKeyPrefix::shadow.size());
        const QString shadowPath = normalizeTreePath(rest.section(QLatin1Char('|'), 0, 0));
        // Everything after the first '|' belongs to the program path, even if it contains another
        // '|'.
        const QString program = normalizeTreePath(rest.section(QLatin1Char('|'), 1));
        if (shadowPath.isEmpty() || program.isEmpty()) {
            qWarning().noquote() << "applyMergedTreeShadowOperationsImpl: bad shadow entry" << operation.entry;
            continue;
        }
        if (operation.change == QLatin1String("new")) {
            created.append({shadowPath, program});
        } else if (operation.change == QLatin1String("delete")) {
            PLC_Project *owner = plcOwningShadowPath(shadowPath);
            // With an owner that has a shadow manager only that PLC is searched; otherwise the
            // target's shadows are removed from all PLCs that have one.
            for (PLC_Project *plc : m_project->plcs)
                if ((!owner || !owner->shadowManager() || plc == owner) && plc->shadowManager())
                    plc->shadowManager()->removeShadowsByTarget(program);
        }
    }
    for (const auto &[shadowPath, program] : created) {
        PLC_Project *plc = plcOwningShadowPath(shadowPath);
        ShadowManager *shadows = plc ? plc->ensureShadowManager() : nullptr;
        if (!shadows)
            continue;
        // Fetched again for each entry, so a shadow added a moment ago is seen and two entries for
        // one program do not produce two shadows.
        const QList<Shadow *> present = shadows->shadows();
        // A structured binding cannot be captured before C++20.
        const QString &target = program;
        const bool known = std::any_of(present.begin(), present.end(), [&target](const Shadow *shadow) {
            return shadow->referencedPath().trimmed().compare(target, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            shadows->addShadow(program);
    }
}

// Works in the order remove, add, reload. Frame entries of other kinds pass through here as well
// and drop out at the cast to ProgramEditorFrame; blocks of program type 1 are neither removed nor
// reloaded.
void TreeMergePasses::applyProgramEditorFrameOperations(const QJsonArray &operations)
{
    QStringList removed;
    QStringList reloaded;
    bool anyNew = false;
    for (const QJsonValue &value : operations) {
        const TreeOperation operation = readTreeOperation(value);
        const QString path = framePathOf(operation.entry);
        if (!operation.entry.startsWith(TreeKeyPrefix::frame) || path.isEmpty())
            continue;
        if (operation.change == QLatin1String("delete"))
            removed.append(path);
        else if (operation.change == QLatin1String("update"))
            reloaded.append(path);
        anyNew = anyNew || operation.change == QLatin1String("new");
    }
    // The number of slashes stands for the depth, so nested blocks are removed before what
    // contains them.
    sortBy(removed, [](const QString &path) { return path.count(QLatin1Char('/')); }, true);
    for (const QString &path : removed) {
        // Looked up by path at each turn instead of keeping pointers from before, as earlier
        // removals change what the project holds.
        auto *block = qobject_cast<ProgramEditorFrame *>(m_project->findFrameByFullPath(path));
        if (!block || block->programType() == 1)
            continue;
        // The path does not tell which manager holds the block, so each one is asked until a
        // removal succeeds.
        for (SubsManager *manager : ProjectTree::allBlockManagers(m_project))
            if (manager->blockList().contains(block) && manager->removeBlock(block))
                break;
    }
    // One call covers any number of new blocks, and it comes before the updates so that those are
    // looked up in the completed project.
    if (anyNew)
        reloadProgramBlocks(m_project, m_document);
    // Every block both sides hold is named: one whose files the restore left as it holds them is not read again.
    for (const QString &path : reloaded) {
        // The unchanged blocks are matched by pointer, so setUnchangedBlocks has to be called
        // before this pass and applies only to the very objects it was given.
        auto *block = qobject_cast<ProgramEditorFrame *>(m_project->findFrameByFullPath(path));
        if (block && block->programType() != 1 && !m_unchangedBlocks.contains(block))
            FrameUiState::reloadProgramEditorFrameKeepingUiState(block, m_project->folder);
    }
}
