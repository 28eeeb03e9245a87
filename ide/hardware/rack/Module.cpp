/*
 * Keeps a main module's right and left sub-modules in two lists, in step with the row of frames
 * the diagram shows. The constructor fills the row with empty slots around the main module;
 * installing, removing and clearing then change a list and swap the frame at the matching
 * position. Two families have no diagram: there the main module becomes the parent of its
 * sub-modules, and replaced frames are deleted directly. The order of the right list also decides
 * how the parameter block is joined and split.
 */
#include "Module.h"

#include "ModHardForm.h"
#include "ShowModuleForm.h"
#include "SubModule.h"

#include <QLabel>

#include <algorithm>

Module::Module(const QString &name, const QString &family) : ModuleFrame(name, family)
{
    buildRack();
}

Module::~Module()
{
    const QList<SubModule *> modules = m_right + m_left;
    m_right.clear();
    m_left.clear();
    if (m_diagram && m_diagram->isBeingDestroyed())
        return; // the diagram deletes every frame of its row, this one among them
    qDeleteAll(modules);
    if (m_diagram) {
        // The main module sits in the diagram's row, so it leaves its parent first; otherwise
        // deleting the diagram would delete this object a second time.
        setParent(nullptr);
        delete m_diagram;
        m_diagram = nullptr;
    }
}

void Module::buildRack()
{
    if (family != QLatin1String("SVY") && family != QLatin1String("ORB_A"))
        m_diagram = new ShowModuleForm;
    kind = 0;
    const int frameHeight = height();
    setFrameHeight(frameHeight);
    if (!m_diagram)
        return;
    // With maxLeftSlots 2 the row begins with slots -2 and -1, then the main module as 0, then 1
    // up to maxSlots. placeInDiagram relies on this order.
    for (int i = 0; i < maxLeftSlots; ++i)
        m_diagram->addModuleFrame(newEmptySlot(i - maxLeftSlots, frameHeight));
    header()->setVisible(true);
    pictureLabel()->setVisible(true);
    m_diagram->addModuleFrame(this);
    setSlotNumber(0);
    for (int slot = 1; slot <= maxSlots; ++slot)
        m_diagram->addModuleFrame(newEmptySlot(slot, frameHeight));
}

ModuleFrame *Module::newEmptySlot(int slot, int frameHeight)
{
    auto *frame = new ModuleFrame;
    frame->setSlotNumber(slot);
    frame->setFrameHeight(frameHeight);
    return frame;
}

void Module::placeInDiagram(ModuleFrame *frame, int slot)
{
    if (slot == 0 || !m_diagram)
        return;
    // Row positions start at 0: with two left slots, slot -2 is position 0 and slot 1 is position
    // 3.
    const int position = slot + maxLeftSlots;
    if (position < 0)
        return;
    m_diagram->replaceModuleFrameAt(position, frame);
}

SubModule *Module::install(QList<SubModule *> &list, const QString &name, const QString &family, int slot)
{
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->slotNumber() != slot) {
            ++it;
            continue;
        }
        SubModule *old = *it;
        it = list.erase(it);
        if (!m_diagram)
            delete old; // without a diagram nothing else replaces it
    }
    auto *module = new SubModule(name, family);
    module->setSlotNumber(slot);
    module->parentModule = this;
    placeInDiagram(module, slot);
    if (!m_diagram)
        module->setParent(this);
    module->setPageTabWidget(pageTabWidget());
    // Kept in slot order: the order of the physical bus, of the files and of the parameter block.
    const bool left = slot < 0;
    // Both lists run away from the main module, left slots downwards and right ones upwards: with
    // -1 and -3 present, -2 goes in before -3.
    const auto at = std::find_if(list.begin(), list.end(), [slot, left](const SubModule *other) {
        return left ? other->slotNumber() < slot : other->slotNumber() > slot;
    });
    list.insert(at, module);
    module->setFrameHeight(baseHeight());
    return module;
}

SubModule *Module::installSubModule(const QString &name, const QString &family, int slot)
{
    if (slot < 0)
        return installLeftSubModule(name, family, slot);
    if (slot == 0 || slot > maxSlots)
        return nullptr;
    return install(m_right, name, family, slot);
}

SubModule *Module::installLeftSubModule(const QString &name, const QString &family, int slot)
{
    if (maxLeftSlots < 1 || slot < -maxLeftSlots || slot > -1)
        return nullptr;
    return install(m_left, name, family, slot);
}

ModuleFrame *Module::removeSubModule(ModuleFrame *frame)
{
    if (!frame)
        return nullptr;
    QList<SubModule *> &list = frame->slotNumber() < 0 ? m_left : m_right;
    const auto it = std::find(list.begin(), list.end(), frame);
    if (it == list.end())
        return nullptr;
    // Read before the frame goes: without a diagram it is deleted below, and its replacement needs
    // the number.
    const int slot = frame->slotNumber();
    list.erase(it);
    ModuleFrame *empty = newEmptySlot(slot, baseHeight());
    if (m_diagram) {
        placeInDiagram(empty, slot);
    } else {
        delete frame;
        empty->setParent(this);
    }
    empty->select();
    return empty;
}

void Module::clearSubModules()
{
    const QList<SubModule *> modules = m_right + m_left;
    m_right.clear();
    m_left.clear();
    for (SubModule *module : modules) {
        if (m_diagram)
            placeInDiagram(newEmptySlot(module->slotNumber(), baseHeight()), module->slotNumber());
        else
            delete module;
    }
}

ModuleFrame *Module::frameAtSlot(int slot) const
{
    for (SubModule *module : slot < 0 ? m_left : m_right) {
        if (module->slotNumber() == slot)
            return module;
    }
    // Empty slots and slot 0 are in neither list, so they can be found only through the diagram,
    // by object name.
    if (!m_diagram)
        return nullptr;
    return qobject_cast<ModuleFrame *>(m_diagram->findModuleFrame(QStringLiteral("moduleFrame_%1").arg(slot)));
}

ModuleFrame *Module::frameAt(const QPoint &point) const
{
    return m_diagram ? qobject_cast<ModuleFrame *>(m_diagram->moduleFrameAt(point)) : nullptr;
}

// The main module's bytes come first, then those of the right sub-modules in list order. Left ones
// are not part of the block; writeConfigElement stores theirs separately.
QByteArray Module::collectParameterBlock() const
{
    QByteArray block = parameterBytes();
    for (const SubModule *module : m_right)
        block.append(module->parameterBytes());
    return block;
}

void Module::applyParameterBlock(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    // The main module gets the whole block and returns where the next share starts. If that is 4
    // and the first two sub-modules have lengths 2 and 3, they get bytes 4 to 5 and 6 to 8. The
    // sub-modules must therefore be installed beforehand.
    int position = applyParameterBytes(block);
    for (SubModule *module : qAsConst(m_right)) {
        module->applyParameterBytes(block.mid(position, module->parameterLength));
        position += module->parameterLength;
    }
}

void Module::setRackDiagnosisMode(bool on)
{
    setDiagnosisMode(on);
    for (SubModule *module : qAsConst(m_right))
        module->setDiagnosisMode(on);
}
