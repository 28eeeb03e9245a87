/*
 * Builds the in-memory project, owns its PLCs, HMI devices and block managers, and answers lookups
 * over them by name or path. Blocks come from four places: the global managers, each PLC's
 * managers, blocks added from outside (m_blocks) and catalogue blocks made on demand. Lookups
 * differ in which places they search and in what order, and those for a single block return the
 * first match. Block types travel as numbers, which globalManager maps to managers. The three
 * constructors meet in createGlobalManagers. An import points the folder member elsewhere for its
 * duration, because loading reads files through it.
 */
#include "ProjectMag.h"

#include "HmiDevice.h"
#include "IdePlcServices.h"
#include "ModbusNodeManager.h"
#include <plcmodel/InstructionCatalogue.h>
#include "PLC_Project.h"
#include "ProjectTree.h"
#include "ShadowManager.h"
#include "StandInFrame.h"
#include "SubsManager.h"
#include "UserTypeFrame.h"

#include <plcmodel/BuildMessage.h>
#include <app/DigestHelpers.h>
#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <frames/FolderContentFrame.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/userfunbase.h>
#include <plcmodel/PLCFun.h>

#include <QApplication>
#include <QDebug>
#include <QJsonObject>
#include <QRegularExpression>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPushButton>

namespace {
// The live project models that hold the installed instruction catalogue.
int &catalogueOwners()
{
    // One count for the whole process, starting at 0. The window constructor raises it and the
    // destructor lowers it, so the two must stay paired.
    static int owners = 0;
    return owners;
}
} // namespace

// Leaves m_ownsCatalogue false, so the destructor touches neither the owner count nor the
// catalogue.
ProjectMag::ProjectMag()
{
    createGlobalManagers();
}

// With false passed on, structForm and enumForm stay null, and refreshUserTypes() without
// arguments then returns an empty list.
ProjectMag::ProjectMag(WithoutFrames)
{
    createGlobalManagers(false);
}

ProjectMag::ProjectMag(QWidget *window)
    : mainWindow(window)
{
    installIdePlcServices();
    // The catalogue is shared by every model made so: a model opened while another is still
    // open neither loads it twice nor loses it when the other goes.
    if (catalogueOwners()++ == 0) {
        // The post-increment compares the old count: the first model sees 0 and loads, a second
        // one sees 1 and skips this. Load problems are logged and do not stop construction.
        const QStringList problems = loadInstalledCatalogue();
        for (const QString &problem : problems)
            qWarning().noquote() << problem;
    }
    // Records that this object raised the count, so that its destructor lowers it exactly once.
    m_ownsCatalogue = true;
    createGlobalManagers();
    PLC_Project::setUploadImporter(&importUploadedFiles);
}

namespace {
ProjectMag::UserTypeFormFactory &userTypeFormFactory()
{
    // A function-local static exists from its first use, so a factory may be installed before any
    // project is made. The reference lets the setter and createUserTypeForms share one object.
    static ProjectMag::UserTypeFormFactory factory;
    return factory;
}
} // namespace

void ProjectMag::setUserTypeFormFactory(UserTypeFormFactory factory)
{
    // Takes effect for projects constructed afterwards; forms that already exist are not replaced.
    userTypeFormFactory() = std::move(factory);
}

void ProjectMag::createUserTypeForms()
{
    // Frames are widgets: a container used by compilers and tools without a GUI has none.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (int mode : {0, 1}) {
        Framebase *form = userTypeFormFactory() ? userTypeFormFactory()(this, mode) : nullptr;
        if (!form) {
            const QString name = mode == 0 ? QStringLiteral("UserStructForm") : QStringLiteral("UserEnumForm");
            form = new StandInFrame(nullptr, name, name);
            form->setFolderPath(QStringLiteral("GLOBAL"));
        }
        (mode == 0 ? structForm : enumForm) = form;
    }
}

void registerProgramBlockCommands();

void ProjectMag::createGlobalManagers(bool withFrames)
{
    registerProgramBlockCommands();
    if (withFrames)
        createUserTypeForms();
    // The second argument is the block type number, the same one globalManager accepts: 2
    // subprograms, 3 function blocks, 4 functions, 5 interrupts.
    globalSubs = new SubsManager(this, 2);
    globalFBs = new SubsManager(this, 3);
    globalFCs = new SubsManager(this, 4);
    globalInterrupts = new SubsManager(this, 5);
}

ProjectMag::~ProjectMag()
{
    // Comes first so that a folder write still running on a worker has ended before the project's
    // members are torn down.
    waitForHeldSave();
    delete globalSubs;
    delete globalFBs;
    delete globalFCs;
    delete globalInterrupts;
    // Code that runs while the rest is deleted finds null here instead of a dangling pointer;
    // programFrames, for one, skips null managers.
    globalSubs = globalFBs = globalFCs = globalInterrupts = nullptr;
    // The frames' pages refresh the types while they go; nothing may listen then.
    typeRefreshEnabled = false;
    delete enumForm;
    delete structForm;
    enumForm = structForm = nullptr;
    innerFunctionBlocks.clear();
    innerFunctions.clear();
    // removePlc takes the entry out of the list, so each pass shortens it until the loop ends.
    // Iterating over the list here would continue from an erased node.
    while (!hmiDevices.empty())
        removeHmiDevice(hmiDevices.front());
    while (!plcs.empty())
        removePlc(plcs.front());
    delete m_keptElements;
    // The short circuit keeps models that never loaded the catalogue from lowering the count. With
    // two owners, the first to go brings it from 2 to 1 and the catalogue stays; the second brings
    // it to 0 and clears it.
    if (m_ownsCatalogue && --catalogueOwners() == 0)
        InstructionCatalogue::clear();
}

userfunbase *ProjectMag::addBlock(std::unique_ptr<userfunbase> block)
{
    // Ownership moves into the block table; the pointer returned is for use, not for deletion.
    return m_blocks.addBlock(std::move(block));
}

void ProjectMag::setFolder(const QString &path)
{
    // Keeps the folder ending in exactly the slash it needs for appending relative names:
    // "/work/Demo" and "/work/Demo/" both become "/work/Demo/".
    folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void ProjectMag::folderMoved(const QString &path)
{
    // Needs the old folder as well as the new one, so it must run before setFolder overwrites the
    // member.
    m_knownFiles->moved(folder, path);
    setFolder(path);
    // The folder renamed is the project's still, with its mark, whether the mark went along or was lost.
    if (m_folderMark)
        m_folderMark->path = QDir::cleanPath(folder);
    // Runs after the folder and the stored mark's path have changed, so the mark is taken at the
    // new place.
    markFolder();
    m_inventory.folderMoved(folder);
    QList<Framebase *> contents;
    for (PLC_Project *plc : plcs)
        contents.append(plc->hmiFrame());
    for (HmiDevice *device : hmiDevices)
        contents.append(device->frame);
    // The cast passes over null frames and those that show no folder content. qAsConst keeps the
    // loop from detaching the list.
    for (Framebase *frame : qAsConst(contents)) {
        if (auto *content = dynamic_cast<FolderContentFrame *>(frame))
            content->contentFolderMoved(folder);
    }
}

QString ProjectMag::projectName() const
{
    // Skipping empty parts drops the one after the trailing slash: "d:/Temp Project/" splits into
    // "d:" and "Temp Project", and the last is the name.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

PLC_Project *ProjectMag::addPlc(const QString &name, const QString &family, const QString &type, int productCode)
{
    auto *plc = new PLC_Project(this, name, family, type, productCode);
    // The names are gathered at each call, so later additions and removals show, and the PLC's own
    // name is among them. Capturing this holds because the project deletes its PLCs before it is
    // gone itself.
    plc->projectPlcNames = [this] { return plcNames(); };
    plcs.push_back(plc);
    return plc;
}

void ProjectMag::appendHmiDevice(HmiDevice *device)
{
    // The project owns the device from here on: removeHmiDevice or the destructor deletes it. A
    // null device is ignored.
    if (device)
        hmiDevices.push_back(device);
}

// Works from the outside in: end the connection, close the frames, take the tree branch away, then
// unlist and delete. The earlier steps all ask the PLC for its parts, so the delete must stay
// last, and callers must drop their pointers to it.
void ProjectMag::removePlc(PLC_Project *plc)
{
    if (!plc)
        return;
    // A PLC that goes (closed project, deleted PLC) leaves no simulation of its own running.
    if (plc->online)
        plc->onPLCCloseConnest();
    if (FrameHost *host = FrameHost::of(mainWindow)) {
        for (Framebase *frame : plc->frames())
            host->closeFrame(frame);
        for (ProgramEditorFrame *block : plc->programBlockFrames())
            host->closeFrame(block);
    }
    if (ProjectTree *tree = plc->projectTree()) {
        // The Modbus branches are their managers' to delete with the PLC, not the tree's.
        for (const bool master : {true, false})
            if (ModbusNodeManager *manager = plc->modbusManager(master))
                manager->detachFromTree(tree);
        for (QTreeWidgetItem *item : ProjectTree::plcItems(tree)) {
            if (ProjectTree::itemPlc(item) == plc) {
                // The item is taken out of the tree before it is deleted, and the loop stops at
                // this first match.
                ProjectTree::removeItem(tree, item);
                delete item;
                break;
            }
        }
    }
    plcs.remove(plc);
    delete plc;
}

void ProjectMag::removeHmiDevice(HmiDevice *device)
{
    if (!device)
        return;
    hmiDevices.remove(device);
    delete device;
}

void ProjectMag::refreshShadows()
{
    for (PLC_Project *plc : plcs) {
        if (plc->shadowManager())
            plc->shadowManager()->refresh();
    }
}

// Compares the name exactly, letter case included, unlike findHmiDevice. With duplicate names the
// first in project order is returned.
PLC_Project *ProjectMag::findPlc(const QString &name) const
{
    for (PLC_Project *plc : plcs) {
        if (plc->name == name)
            return plc;
    }
    return nullptr;
}

QStringList ProjectMag::plcNames() const
{
    QStringList names;
    for (PLC_Project *plc : plcs)
        names.append(plc->name);
    return names;
}

HmiDevice *ProjectMag::findHmiDevice(const QString &name) const
{
    const QString wanted = name.trimmed();
    // A blank request ends here; otherwise it would match a device that has no name yet.
    if (wanted.isEmpty())
        return nullptr;
    for (HmiDevice *device : hmiDevices) {
        if (device->name.compare(wanted, Qt::CaseInsensitive) == 0)
            return device;
    }
    return nullptr;
}

QStringList ProjectMag::hmiDeviceNames() const
{
    QStringList names;
    for (HmiDevice *device : hmiDevices) {
        if (!device->name.isEmpty())
            names.append(device->name);
    }
    return names;
}

// Gives null for a number outside 2 to 5. blockPathsOfType and blocksOfType use the result
// unchecked, so they must be called with a type that has a manager.
SubsManager *ProjectMag::globalManager(int blockType) const
{
    switch (blockType) {
    case 2: return globalSubs;
    case 3: return globalFBs;
    case 4: return globalFCs;
    case 5: return globalInterrupts;
    default: return nullptr;
    }
}

QList<SubsManager *> ProjectMag::allManagers() const
{
    // Global managers come before those of the PLCs, and managerForPath returns the first that
    // fits, so this order decides between equal prefixes.
    QList<SubsManager *> managers{globalSubs, globalFBs, globalFCs, globalInterrupts};
    for (PLC_Project *plc : plcs)
        managers << plc->getSubPrograms() << plc->getFBs() << plc->getFCs() << plc->getInterrupts();
    return managers;
}

// The main programs are added separately because no manager lists them; a PLC without a main frame
// is skipped.
QList<ProgramEditorFrame *> ProjectMag::programFrames() const
{
    QList<ProgramEditorFrame *> frames;
    for (PLC_Project *plc : plcs) {
        if (plc->mainFrame())
            frames.append(plc->mainFrame());
    }
    for (SubsManager *manager : allManagers()) {
        if (manager)
            frames += manager->blockList();
    }
    return frames;
}

int ProjectMag::replaceCallPaths(const QString &oldPath, const QString &newPath) const
{
    int count = 0;
    // Equal paths would change nothing, so no frame is visited and the count is 0.
    if (oldPath == newPath)
        return 0;
    for (ProgramEditorFrame *frame : programFrames())
        count += frame->replaceCallPath(oldPath, newPath);
    return count;
}

SubsManager *ProjectMag::managerForPath(const QString &path) const
{
    // The slash added to both sides makes the prefix match whole path segments. For a prefix
    // "A/FB", the paths "A/FB" and "a/fb/Pump" fit, while "A/FBx/Pump" does not.
    const QString text = path.toLower() + QLatin1Char('/');
    for (SubsManager *manager : allManagers()) {
        if (text.startsWith(manager->pathPrefix().toLower() + QLatin1Char('/')))
            return manager;
    }
    return nullptr;
}

SubsManager *ProjectMag::managerForFolder(const QString &folderPath) const
{
    return managerForPath(folderPath);
}

// Searches the global managers, then catalogue blocks already made, then each PLC, and last the
// blocks added from outside. It creates nothing; findBuildBlock does that for catalogue paths.
userfunbase *ProjectMag::findProgramBlock(const QString &path) const
{
    for (SubsManager *manager : {globalFBs, globalFCs, globalSubs, globalInterrupts}) {
        if (ProgramEditorFrame *block = manager->findBlockByPath(path))
            return block;
    }
    for (const auto *list : {&innerFunctionBlocks, &innerFunctions}) {
        for (const auto &block : *list) {
            if (block->fullPath() == path)
                return block.get();
        }
    }
    for (PLC_Project *plc : plcs) {
        for (SubsManager *manager : {plc->getFBs(), plc->getFCs(), plc->getSubPrograms(), plc->getInterrupts()}) {
            if (ProgramEditorFrame *block = manager->findBlockByPath(path))
                return block;
        }
    }
    return m_blocks.findByPath(path);
}

userfunbase *ProjectMag::findBlock(const QString &name, int type, bool alsoByPath) const
{
    if (userfunbase *block = m_blocks.findByName(name, type))
        return block;
    // Any type other than 3 is treated as a function; the two callers pass 3 and 4. The list is
    // built once and serves both the name pass and the path pass.
    const QList<userfunbase *> managed = type == 3 ? functionBlockDefs() : functionDefs();
    for (userfunbase *block : managed) {
        if (block->name().compare(name, Qt::CaseInsensitive) == 0)
            return block;
    }
    // The path pass begins after every name has been tried, so a block whose name fits wins over
    // one whose path fits.
    if (!alsoByPath)
        return nullptr;
    if (userfunbase *block = m_blocks.findByPath(name, type))
        return block;
    for (userfunbase *block : managed) {
        if (block->fullPath().compare(name, Qt::CaseInsensitive) == 0)
            return block;
    }
    return nullptr;
}

userfunbase *ProjectMag::findFunctionBlock(const QString &name, bool alsoByPath) const
{
    return findBlock(name, 3, alsoByPath);
}

userfunbase *ProjectMag::findFunction(const QString &key, bool alsoByPath) const
{
    return findBlock(key, 4, alsoByPath);
}

QStringList ProjectMag::blockPathsOfType(const QString &name, int type, PLC *plc) const
{
    if (type != 3 && type != 4)
        return {};
    // A null plc means every PLC. Giving one narrows the PLC blocks, but the global blocks are
    // added in either case.
    QStringList paths = m_blocks.blockPathsOfType(name, type, plc);
    for (PLC_Project *candidate : plcs) {
        if (plc && candidate != plc)
            continue;
        paths += (type == 3 ? candidate->getFBs() : candidate->getFCs())->pathsOfName(name);
    }
    paths += globalManager(type)->pathsOfName(name);
    return paths;
}

void ProjectMag::blockNamesOfType(QStringList &names, const QString &name, int type, PLC *plc) const
{
    // Appends to the caller's list without clearing it or removing duplicates.
    names += blockPathsOfType(name, type, plc);
}

QStringList ProjectMag::fbFcPathsByName(const QString &name, PLC *plc) const
{
    // Collects function blocks and functions together, in the order outside blocks, PLC blocks,
    // global blocks.
    QStringList paths = m_blocks.blockPathsOfType(name, 3, plc) + m_blocks.blockPathsOfType(name, 4, plc);
    for (PLC_Project *candidate : plcs) {
        if (plc && candidate != plc)
            continue;
        paths += candidate->getFBs()->pathsOfName(name);
        paths += candidate->getFCs()->pathsOfName(name);
    }
    paths += globalFBs->pathsOfName(name);
    paths += globalFCs->pathsOfName(name);
    return paths;
}

// Accepts 3 or 4. The result holds managed blocks, global ones first; blocks added from outside
// and catalogue blocks are not in it.
QList<userfunbase *> ProjectMag::blocksOfType(int type) const
{
    QList<userfunbase *> list;
    for (ProgramEditorFrame *block : globalManager(type)->blockList())
        list.append(block);
    for (PLC_Project *plc : plcs) {
        for (ProgramEditorFrame *block : (type == 3 ? plc->getFBs() : plc->getFCs())->blockList())
            list.append(block);
    }
    return list;
}

QList<userfunbase *> ProjectMag::functionBlockDefs() const
{
    return blocksOfType(3);
}

QList<userfunbase *> ProjectMag::functionDefs() const
{
    return blocksOfType(4);
}

// Asks the PLCs first, then the global managers, then the HMI devices; null means none of them
// knows the path.
Framebase *ProjectMag::findFrameByFullPath(const QString &path) const
{
    for (PLC_Project *plc : plcs) {
        if (Framebase *frame = plc->findFrameByFullPath(path))
            return frame;
    }
    for (SubsManager *manager : {globalFBs, globalFCs, globalSubs, globalInterrupts}) {
        if (ProgramEditorFrame *block = manager->findBlockByPath(path))
            return block;
    }
    for (HmiDevice *device : hmiDevices) {
        if (Framebase *frame = device->findFrame(path))
            return frame;
    }
    return nullptr;
}

userfunbase *ProjectMag::blockForInstruction(const PLCFun *definition, bool functionBlock, qint32 overloadCode)
{
    if (!definition)
        return nullptr;
    // Code 0 means no overload was asked for. A code the definition does not know also leaves this
    // empty, and the definition's own name is used.
    const std::optional<InstructionOverload> overload =
        overloadCode ? definition->findOverload(overloadCode) : std::nullopt;
    const QString name = overload ? overload->name : definition->name();
    auto &list = functionBlock ? innerFunctionBlocks : innerFunctions;
    // The name is the cache key, so each overload name gets one block, shared by later requests.
    // Function blocks and functions have separate lists, so equal names do not collide.
    for (const auto &block : list) {
        if (block->name() == name)
            return block.get();
    }
    const int type = functionBlock ? 3 : 4;
    auto block =
        std::make_unique<userfunbase>(name, QStringLiteral("INNER/") + QLatin1String(functionBlock ? "FB" : "FC"), type);
    block->setVariables(catalogueBlockVariables(*definition, overloadCode));
    // The move leaves the local pointer null, so the result is read back from the list. The block
    // itself stays put when the vector grows, because the vector holds pointers.
    list.push_back(std::move(block));
    return list.back().get();
}

userfunbase *ProjectMag::findBuildBlock(const QString &path)
{
    if (userfunbase *block = findProgramBlock(path))
        return block;
    const QStringList parts = path.split(QLatin1Char('/'));
    // "INNER/FB/TON" gives three parts and passes; "INNER/FB" gives two and a name containing a
    // slash gives four, and both yield null. The comparison is case-sensitive.
    if (parts.size() != 3 || parts[0] != QLatin1String("INNER")
        || (parts[1] != QLatin1String("FB") && parts[1] != QLatin1String("FC")))
        return nullptr;
    const bool functionBlock = parts[1] == QLatin1String("FB");
    return blockForInstruction(
        findInstruction(parts[2], functionBlock ? InstructionFamily::FunctionBlock : InstructionFamily::Function),
        functionBlock);
}

void ProjectMag::setPeerExchangeConfig(const PeerExchangeConfig &config)
{
    m_peerExchange = config;
    // The stations follow from the PLC names, so they are matched again after the settings are
    // replaced. The changed flag is not set here; that is markPeerExchangeChanged's part.
    refreshPeerExchangeStations();
}

void ProjectMag::refreshPeerExchangeStations()
{
    syncPeerExchangeStations(&m_peerExchange, plcNames());
}

// The view holds plain pointers and callbacks into this project, so it must not outlive it. Its
// PLC list is a snapshot, to be made anew after a PLC is added or removed.
PeerExchangeProject ProjectMag::peerExchangeProject()
{
    PeerExchangeProject view;
    for (PLC_Project *plc : plcs)
        view.plcs.append(plc);
    view.settings = &m_peerExchange;
    view.markModified = [this] { markPeerExchangeChanged(); };
    view.store = [this](const PeerExchangeConfig &config) { setPeerExchangeConfig(config); };
    return view;
}

bool ProjectMag::takePeerExchangeChanged()
{
    const bool changed = peerExchangeChanged;
    // Reading the flag also clears it, so a second call without a new change returns false.
    peerExchangeChanged = false;
    return changed;
}

QStringList ProjectMag::refreshUserTypes(TypeDefinitionMap &entries)
{
    // An empty list is returned here as well as on full success, so it does not prove that the
    // types were registered.
    if (!typeRefreshEnabled)
        return {};
    const QStringList failed = registerTypeDefinitions(entries);
    // Sent even when some types failed, since the others may have changed.
    emit Global::instance()->sigBroadcastMsg(BroadcastUserTypesChanged, QVariant());
    return failed;
}

QStringList ProjectMag::refreshUserTypes()
{
    auto *structs = qobject_cast<UserTypeFrame *>(structForm);
    auto *enums = qobject_cast<UserTypeFrame *>(enumForm);
    if (!typeRefreshEnabled || !structs || !enums)
        return {};
    // Structures and enumerations go into one map and are registered together; both frames then
    // receive the whole list of failures.
    TypeDefinitionMap entries;
    structs->collectTypeDefinitions(entries);
    enums->collectTypeDefinitions(entries);
    const QStringList failed = refreshUserTypes(entries);
    structs->markFailedTypes(failed);
    enums->markFailedTypes(failed);
    return failed;
}

bool ProjectMag::buildAll()
{
    bool all = true;
    for (PLC_Project *plc : plcs) {
        // An empty result from convert means success. A failure does not stop the loop, so the
        // remaining PLCs are still built; with no PLCs the answer is true.
        if (!plc->convert().isEmpty()) {
            all = false;
            continue;
        }
        reportBuildError(plc->name, QString(), tr("build success, no error!"));
    }
    return all;
}

void ProjectMag::importPlcConfiguration(const QString &importFolder)
{
    QString source = QDir::fromNativeSeparators(importFolder);
    // The slash goes because "/PRJ/Project.xml" is appended next. An unreadable file returns
    // before the project's folder is touched.
    if (source.endsWith(QLatin1Char('/')))
        source.chop(1);
    QDomDocument document;
    if (readProjectXml(source + QStringLiteral("/PRJ/Project.xml"), document) != ProjectXmlRead::Read)
        return;
    // Everything loaded below reads its files from the import folder.
    struct FolderRestore
    {
        ProjectMag *project;
        QString kept;
        ~FolderRestore() { project->setFolder(kept); }
    } restore{this, folder};
    // From here every return, the cancel below included, puts the former folder back through the
    // destructor of restore.
    setFolder(source);
    // Drops earlier problems so that the message at the end names those of this import.
    m_readProblems.clear();

    const QDomElement root = document.documentElement();
    for (QDomElement device = root.firstChildElement(QStringLiteral("device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("device"))) {
        const QString name = device.attribute(QStringLiteral("name"));
        PLC_Project *existing = nullptr;
        for (PLC_Project *plc : plcs) {
            if (plc->name == name)
                existing = plc;
        }
        if (!existing)
            continue;
        ModernMessageBox box(ModernMessageBox::Question, nullptr, QStringLiteral("Info"),
                             QStringLiteral("The exported PLC configuration conflicts with the                     "
                                            "current PLC name.Do you want to overwrite the current configuration?"));
        QPushButton *overwrite = box.addButton(QStringLiteral("Overwrite"), QDialogButtonBox::AcceptRole);
        QPushButton *rename = box.addButton(QStringLiteral("Rename Save"), QDialogButtonBox::RejectRole);
        box.addButton(QStringLiteral("Canncel"), QDialogButtonBox::NoRole);
        box.setDefaultButton(overwrite);
        box.exec();
        if (box.clickedButton() == overwrite) {
            // The old PLC goes first, which frees its name for the one loaded next; existing is
            // dangling after this call.
            removePlc(existing);
            loadPlc(device, name);
        } else if (box.clickedButton() == rename) {
            const QString newName = uniqueName(plcNames(), name);
            // The device's folder takes the new name too, so that folder and PLC name agree when
            // loadPlc reads. This renames inside the import folder itself.
            QDir(source).rename(name, newName);
            loadPlc(device, newName);
        } else {
            // Ends the whole import: later devices and the global elements are not read, while
            // PLCs already replaced or added by earlier answers stay.
            return;
        }
    }
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        readGlobalElement(child);
    showReadProblems();
}
