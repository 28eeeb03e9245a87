/*
 * Builds one PLC of the project with its frames, block managers and debugger, and takes them down
 * again. The registration list holds the frames to delete, while lookups compare the path each
 * frame shows at that moment and then fall back to the block managers and shadows. Interrupt ids
 * and names are shared between the interrupt blocks and the shadows, so those searches walk both.
 * Optional parts come from registered commands or frame factories, which must be in place before a
 * PLC is constructed to affect its frames.
 */
#include "PLC_Project.h"

#include "ModbusNodeManager.h"
#include "ProjectMag.h"
#include "ShadowManager.h"
#include "SubsManager.h"
#include "StandInFrame.h"

#include "FBVarMonitorForm.h"
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/HmiFrameCommands.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/PLC_PlCConnectService.h>
#include <online/link/PLCConnect.h>
#include <variables/const/DefineVar_Form.h>

#include <QDomDocument>
#include <QHash>
#include <QPushButton>

#include <utility>

namespace {

// Being a function-local static, the table is created on first use, so a factory can be registered
// during static initialisation too.
QHash<QString, PLC_Project::FrameFactory> &standardFrameFactories()
{
    static QHash<QString, PLC_Project::FrameFactory> factories;
    return factories;
}



} // namespace

bool PLC_Project::modbusFactoryInstalled()
{
    return IdeCommands::makeModbusManager.isRegistered();
}

ModbusNodeManager *PLC_Project::addModbus(bool master, bool open)
{
    // A reference to the member pointer, so the assignment below stores the new manager in the
    // project and later calls reuse it.
    ModbusNodeManager *&manager = master ? m_modbusMaster : m_modbusSlave;
    if (!manager && IdeCommands::makeModbusManager.isRegistered())
        manager = IdeCommands::makeModbusManager(this, master);
    // Null comes back when no manager exists and no command can make one. An opening project
    // leaves here too, without the question.
    if (!manager || open)
        return manager;
    ModernMessageBox box(ModernMessageBox::Question, nullptr, tr("Modbus Type"),
                         tr("Please select the Modbus type you want to use:"));
    QPushButton *tcp = box.addButton(tr("MODBUS TCP"), QDialogButtonBox::ActionRole);
    QPushButton *com = box.addButton(tr("MODBUS COM"), QDialogButtonBox::ActionRole);
    box.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    box.exec();
    // Only the two type buttons add a node, with true for TCP and false for COM. After any other
    // outcome the manager made above stays, without a new node, and modbusAdded is still emitted.
    if (box.clickedButton() == tcp || box.clickedButton() == com)
        manager->addNode(box.clickedButton() == tcp);
    emit modbusAdded(master);
    return manager;
}

// Only drops the pointer and deletes nothing. The next addModbus for that side then makes a fresh
// manager.
void PLC_Project::forgetModbusManager(ModbusNodeManager *manager)
{
    if (m_modbusMaster == manager)
        m_modbusMaster = nullptr;
    if (m_modbusSlave == manager)
        m_modbusSlave = nullptr;
}

void PLC_Project::Addmodbusmaster_triggered()
{
    addModbus(true, false);
}

void PLC_Project::Addmodbusslave_triggered()
{
    addModbus(false, false);
}

void PLC_Project::setStandardFrameFactory(const QString &frameName, FrameFactory factory)
{
    if (factory)
        standardFrameFactories().insert(frameName, std::move(factory));
    else
        standardFrameFactories().remove(frameName);
}

PLC_Project::PLC_Project(ProjectMag *owner, const QString &plcName, const QString &familyText,
                         const QString &typeText, int code)
    : PLC(owner, familyText, typeText, code)
{
    // Set before the frames are made, because the main frame's folder path below is taken from it.
    name = plcName;
    qRegisterMetaType<Framebase *>();
    if (IdeCommands::makePlcDebugger.isRegistered())
        m_debugger.reset(IdeCommands::makePlcDebugger(this));
    // Classes of later parts of the IDE take the places of these plain frames.
    addStandardFrame(QStringLiteral("Hardwareconfig"), tr("Hardware configuration"));
    if (supportsHmi) {
        if (IdeCommands::makePlcHmiFrame.isRegistered()) {
            m_hmiFrame = IdeCommands::makePlcHmiFrame(this);
            registerFrame(m_hmiFrame);
        } else {
            m_hmiFrame = addStandardFrame(QStringLiteral("HMI"), tr("HMI"));
        }
    }

    m_mainFrame = new ProgramEditorFrame(this, owner, 1);
    m_mainFrame->setLanguage(0);
    m_mainFrame->initializeEditor();
    // A new program starts from the editor's empty form; an opened project replaces it.
    m_mainFrame->resetContent();
    // Name and folder come before registerFrame, which compares the frame's full path with those
    // already registered.
    m_mainFrame->setNameAndTitle(QStringLiteral("Main"), QStringLiteral("Main"));
    m_mainFrame->setFolderPath(name);
    registerFrame(m_mainFrame);

    m_ilFrame = new ILShowForm(this);
    registerFrame(m_ilFrame);
    addStandardFrame(QStringLiteral("User variable"), tr("User variables"));
    addStandardFrame(QStringLiteral("Program variable"), tr("Program variable"));
    registerFrame(new DefineVar_Form(this));
    addStandardFrame(QStringLiteral("Var monitor"), tr("Monitor Variables"));
    addStandardFrame(QStringLiteral("Remote Variables"), tr("Remote Variables"));

    // The second argument is the block type that blockManager() maps back to the same manager: 2
    // SUB, 3 FB, 4 FC, 5 IRQC.
    m_subPrograms = new SubsManager(this, 2);
    m_fbs = new SubsManager(this, 3);
    m_fcs = new SubsManager(this, 4);
    m_interrupts = new SubsManager(this, 5);
    attachProgramEditorFrameDebug(m_mainFrame);
}

PLC_Project::~PLC_Project()
{
    // The session is closed first, while the links, frames and managers it may use still exist.
    if (online)
        closeconnect();
    // The manager goes before the frames it refers to.
    m_debugger.reset();
    // The active link is not owned, so it is closed and forgotten but not deleted. This precedes
    // the deletion of link, as both pointers may name the same object.
    if (activeLink) {
        activeLink->close();
        activeLink = nullptr;
    }
    delete link;
    link = nullptr;
    clearPasswordCaches();

    // The list is emptied before the loop, so a frame that unregisters itself while being deleted
    // does not change the list being walked, and lookups meet no deleted frame.
    const QList<Framebase *> frames = std::exchange(m_registrationOrder, {});
    for (Framebase *frame : frames) {
        frame->releaseResources();
        delete frame;
    }
    m_mainFrame = nullptr;
    m_ilFrame = nullptr;
    m_hmiFrame = nullptr;
    delete m_subPrograms;
    delete m_fbs;
    delete m_fcs;
    delete m_interrupts;
    delete m_shadowManager;
    delete m_mapService;
    delete m_connectService;
    delete m_keptModbus;
}

Framebase *PLC_Project::addStandardFrame(const QString &frameName, const QString &title)
{
    const FrameFactory factory = standardFrameFactories().value(frameName);
    Framebase *frame = factory ? factory(this) : nullptr;
    if (!frame)
        frame = new StandInFrame(this, frameName, title);
    registerFrame(frame);
    return frame;
}

// A frame that enters the list is deleted by the destructor unless it is unregistered first.
// frameAdded is emitted for a non-null frame even when the list did not change.
void PLC_Project::registerFrame(Framebase *frame)
{
    if (!frame)
        return;
    // A path already taken keeps its frame; the caller keeps the new one.
    if (!m_registrationOrder.contains(frame) && !registeredFrameAt(frame->fullPath(true)))
        m_registrationOrder.append(frame);
    emit frameAdded(frame);
}

// Does not delete the frame; from here on its deletion is up to the caller.
void PLC_Project::unregisterFrame(Framebase *frame)
{
    m_registrationOrder.removeAll(frame);
}

// Built anew on each call because paths can change. emplace keeps the first entry, so if two
// frames have come to show the same path, the one registered earlier wins.
std::map<QString, Framebase *, CaseInsensitiveLess> PLC_Project::framesByPath() const
{
    std::map<QString, Framebase *, CaseInsensitiveLess> byPath;
    for (Framebase *frame : m_registrationOrder)
        byPath.emplace(frame->fullPath(true), frame);
    return byPath;
}

Framebase *PLC_Project::registeredFrameAt(const QString &path) const
{
    for (Framebase *frame : m_registrationOrder) {
        if (frame->fullPath(true).compare(path, Qt::CaseInsensitive) == 0)
            return frame;
    }
    return nullptr;
}

// Sorted by path without regard to case, and one frame per path; registrationOrder() gives the
// full list.
QList<Framebase *> PLC_Project::frames() const
{
    QList<Framebase *> list;
    for (const auto &entry : framesByPath())
        list.append(entry.second);
    return list;
}

Framebase *PLC_Project::findFrameByFullPath(const QString &path) const
{
    if (Framebase *registered = registeredFrameAt(path))
        return registered;
    // The managers are null until the end of the constructor, hence the check for a lookup made
    // before then.
    for (SubsManager *manager : {m_subPrograms, m_fbs, m_fcs, m_interrupts}) {
        if (ProgramEditorFrame *block = manager ? manager->findBlockByPath(path) : nullptr)
            return block;
    }
    if (m_shadowManager)
        return m_shadowManager->findShadow(path);
    return nullptr;
}

// With the PLC named "PLC1", "Var monitor" is looked up as "PLC1/Var monitor".
Framebase *PLC_Project::findSimpleFrame(const QString &frameName) const
{
    return findFrameByFullPath(name + QLatin1Char('/') + frameName);
}

FBVarMonitorForm *PLC_Project::fbMonitorFrame(const QString &monitorName)
{
    if (monitorName.isEmpty())
        return nullptr;
    // If the path belongs to a frame of another class, the cast gives null and no monitor is made.
    if (Framebase *present = findSimpleFrame(monitorName))
        return qobject_cast<FBVarMonitorForm *>(present);
    auto *frame = new FBVarMonitorForm(monitorName, this);
    registerFrame(frame);
    addFbMonitorNode(frame);
    return frame;
}

// Made on first demand, together with its single connection to the interrupt manager. The const
// queries below test for null instead of calling this.
ShadowManager *PLC_Project::ensureShadowManager()
{
    if (!m_shadowManager) {
        m_shadowManager = new ShadowManager(this);
        connect(m_interrupts, &SubsManager::sigAddShadow, m_shadowManager, &ShadowManager::sltAddShadow);
    }
    return m_shadowManager;
}

QList<Framebase *> PLC_Project::getInqrFrames() const
{
    QList<Framebase *> list;
    for (ProgramEditorFrame *block : m_interrupts->blockList())
        list.append(block);
    if (m_shadowManager) {
        for (Shadow *shadow : m_shadowManager->shadows())
            list.append(shadow);
    }
    return list;
}

// Same order as getInqrFrames, blocks before shadows, so an index fits both lists.
QStringList PLC_Project::getInqrNames() const
{
    QStringList names;
    for (Framebase *frame : getInqrFrames())
        names.append(frame->name());
    return names;
}

// The comparison is case-sensitive, and a block wins over a shadow of the same name. 0xFFFF means
// not found.
quint16 PLC_Project::irqIdOfName(const QString &irqName) const
{
    for (ProgramEditorFrame *block : m_interrupts->blockList()) {
        if (block->name() == irqName)
            return quint16(block->irqId);
    }
    if (m_shadowManager) {
        for (Shadow *shadow : m_shadowManager->shadows()) {
            if (shadow->name() == irqName)
                return quint16(shadow->irqId());
        }
    }
    return 0xFFFF;
}

QString PLC_Project::irqNameOfId(quint16 id) const
{
    for (ProgramEditorFrame *block : m_interrupts->blockList()) {
        // Both sides are compared as 16 bits, so a stored -1 matches 0xFFFF.
        if (quint16(block->irqId) == id)
            return block->name();
    }
    if (m_shadowManager) {
        for (Shadow *shadow : m_shadowManager->shadows()) {
            if (quint16(shadow->irqId()) == id)
                return shadow->name();
        }
    }
    return QString();
}

short PLC_Project::makeIrqID()
{
    QList<int> used;
    for (ProgramEditorFrame *block : m_interrupts->blockList())
        used.append(block->irqId);
    if (m_shadowManager) {
        for (Shadow *shadow : m_shadowManager->shadows())
            used.append(shadow->irqId());
    }
    // Takes the lowest free id, filling gaps: with beginId and beginId + 2 in use, the result is
    // beginId + 1. maxId itself can still be given out.
    int candidate = beginId;
    while (candidate <= maxId && used.contains(candidate))
        ++candidate;
    // With the range used up the result is -1 as a short, the same 16 bits as the 0xFFFF of
    // irqIdOfName.
    return candidate > maxId ? short(0xFFFF) : short(candidate);
}

ProgramEditorFrame *PLC_Project::addinterruptsubld(const QString &)
{
    return nullptr;
}

void PLC_Project::attachProgramEditorFrameDebug(ProgramEditorFrame *frame)
{
    // Editors placed directly inside a function-block monitor are left out, so their signals do
    // not reach this PLC's debug slots. The class is tested by name and only on the immediate
    // parent.
    if (!frame || (frame->parentWidget() && frame->parentWidget()->inherits("FBVarMonitorForm")))
        return;
    // UniqueConnection lets the same frame be attached again without its slots running twice. It
    // works only with member function slots, not with lambdas.
    connect(frame, &ProgramEditorFrame::breakpointsChanged, this, &PLC_Project::onProgramEditorBreakpointsChanged,
            Qt::UniqueConnection);
    connect(frame, &ProgramEditorFrame::debugStepOverRequested, this, &PLC_Project::onProgramEditorStepOver,
            Qt::UniqueConnection);
    connect(frame, &ProgramEditorFrame::debugStepRunRequested, this, &PLC_Project::onProgramEditorStepRun,
            Qt::UniqueConnection);
    connect(frame, &ProgramEditorFrame::debugStepIntoRequested, this, &PLC_Project::onProgramEditorStepInto,
            Qt::UniqueConnection);
    connect(frame, &ProgramEditorFrame::debugStepOutRequested, this, &PLC_Project::onProgramEditorStepOut,
            Qt::UniqueConnection);
}
