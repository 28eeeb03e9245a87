/*
 * Keeps the child frames of a hardware configuration: pulse axes, counters and one interrupt page,
 * with their tree nodes, menus and pins. The member lists own the truth while no tree is attached;
 * once a group node exists, its children decide which axes or counters are listed, and in what
 * order. A new or pasted frame is added, moved to free pins, committed and then checked against
 * the others. Single removal asks about references first, then resets the channel, drops the
 * variable and node, and closes the frame last. Menus are built afresh on each request, and a null
 * menu means there is nothing to offer.
 */
#include "Hardwareconfig.h"

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <hardware/doc/HardwarePins.h>
#include <hardware/proposal/HardwareDialogOps.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <hardware/tree/SpecialFunctions.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These formats tell a copied axis from a copied counter; the paste entries of the menus and
// pasteSubFrame test the same two, so an entry is offered for what the paste will accept.
const char *const kAxisMime = "HSPulseForm";
const char *const kCounterMime = "HSCForm";
const char *const kHardwareIcon = ":/ambrel/images/hardware.png";
const char *const kPulseIcon = ":/ambrel/images/pulse.png";

bool clipboardOffers(const char *format)
{
    // The clipboard may have no data object at all, hence the null test.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(QLatin1String(format));
}

// "Axis3" with prefix "Axis" gives 3. A rest that is no number, as in "AxisX" or plain "Axis",
// gives 0. A name without the prefix is read whole, so "7" gives 7. The add methods subtract one
// for the channel index: 3 becomes 2, and 0 becomes -1.
int numberAfter(const QString &name, const QString &prefix)
{
    QString rest = name;
    if (rest.startsWith(prefix))
        rest = rest.mid(prefix.size());
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? number : 0;
}

// A style sheet set again polishes the widget again: the check runs after every edit.
void setStyleSheetOnce(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// Null when the PLC has no project yet; callers test the result and then skip the host's part.
FrameHost *hostOf(PLC_Project *plc)
{
    return plc && plc->project ? FrameHost::of(plc->project->mainWindow) : nullptr;
}

} // namespace

void Hardwareconfig::attachTreeItem(QTreeWidgetItem *item)
{
    // Every tree build hands over a node of its own and deletes the old node with its group and
    // interrupt nodes: those pointers are stale, even when the new node took the old one's address.
    pulseGroupItem = nullptr;
    counterGroupItem = nullptr;
    interruptItem = nullptr;
    // Must be set before the ensure calls below: without a hardware node they only raise their
    // flag and build nothing.
    hardwareItem = item;
    if (!item)
        return;
    // Frames read before the tree existed get their items now.
    if (!m_axes.isEmpty() || m_pulseGroup) {
        // The group flag alone is enough to get here, so a group that was made without any axis
        // still shows as an empty node.
        ensurePulseGroupItem();
        for (HSPulseForm *axis : m_axes) {
            if (!itemOf(axis))
                pulseGroupItem->addChild(newFrameItem(axis, kPulseIcon, &Hardwareconfig::pulseItemMenu));
        }
        sortGroup(pulseGroupItem);
    }
    // Built after the pulse group, which leaves the counters below the axes.
    if (!m_counters.isEmpty() || m_counterGroup) {
        ensureCounterGroupItem();
        for (HSCForm *counter : m_counters) {
            if (!itemOf(counter))
                counterGroupItem->addChild(newFrameItem(counter, kPulseIcon, &Hardwareconfig::counterItemMenu));
        }
        sortGroup(counterGroupItem);
    }
    if (m_interrupt && !interruptItem) {
        interruptItem = newFrameItem(m_interrupt, kHardwareIcon, &Hardwareconfig::interruptItemMenu);
        interruptItem->setText(0, m_interrupt->title());
        hardwareItem->addChild(interruptItem);
    }
}

// With a group node the result follows the sorted tree and holds just the frames that have a node;
// without one it is m_axes in order of creation. The list is a copy, so a caller may remove axes
// while walking it.
QList<HSPulseForm *> Hardwareconfig::axisFrames() const
{
    QList<HSPulseForm *> list;
    if (pulseGroupItem) {
        for (int i = 0; i < pulseGroupItem->childCount(); ++i) {
            treeItemData *data = ProjectTree::itemData(pulseGroupItem->child(i));
            if (auto *axis = data ? qobject_cast<HSPulseForm *>(data->frame) : nullptr)
                list.append(axis);
        }
        return list;
    }
    return m_axes;
}

// Same rule as axisFrames(): the group's nodes if there is a group, otherwise m_counters, and
// again a copy.
QList<HSCForm *> Hardwareconfig::counterFrames() const
{
    QList<HSCForm *> list;
    if (counterGroupItem) {
        for (int i = 0; i < counterGroupItem->childCount(); ++i) {
            treeItemData *data = ProjectTree::itemData(counterGroupItem->child(i));
            if (auto *counter = data ? qobject_cast<HSCForm *>(data->frame) : nullptr)
                list.append(counter);
        }
        return list;
    }
    return m_counters;
}

InterruptConfigForm *Hardwareconfig::interruptFrame() const
{
    return m_interrupt;
}

// Returns a node without a parent; the caller must insert it into the tree. The menu callback
// holds this object and the member pointer, so the node must not be clicked after this frame is
// gone.
QTreeWidgetItem *Hardwareconfig::newFrameItem(Framebase *frame, const char *icon, void (Hardwareconfig::*menu)())
{
    auto *item = new QTreeWidgetItem;
    ProjectTree::setTreeItem(item, frame->name(), new treeItemData(5, [this, menu] { (this->*menu)(); }, frame, m_plc),
                             QLatin1String(icon));
    return item;
}

// Searches the two groups only, so the interrupt page is not found here. Null is a normal answer:
// without a tree no frame has a node, and attachTreeItem uses it to see which nodes to make.
QTreeWidgetItem *Hardwareconfig::itemOf(const Framebase *frame) const
{
    for (QTreeWidgetItem *group : {pulseGroupItem, counterGroupItem}) {
        for (int i = 0; group && i < group->childCount(); ++i) {
            treeItemData *data = ProjectTree::itemData(group->child(i));
            if (data && data->frame == frame)
                return group->child(i);
        }
    }
    return nullptr;
}

void Hardwareconfig::sortGroup(QTreeWidgetItem *group)
{
    if (!group)
        return;
    // Compares text, not numbers: a node reading Axis10 comes before one reading Axis2. Lists that
    // axisFrames() takes from the tree have this order too.
    group->sortChildren(0, Qt::AscendingOrder);
    group->setExpanded(true);
}

// The flag is raised even when there is no tree, so that attachTreeItem builds the group later.
// Once the node exists a further call changes nothing.
void Hardwareconfig::ensurePulseGroupItem()
{
    m_pulseGroup = true;
    if (pulseGroupItem || !hardwareItem)
        return;
    pulseGroupItem = new QTreeWidgetItem;
    ProjectTree::setTreeItem(pulseGroupItem, tr("High Pulse Output"),
                             new treeItemData(6, [this] { pulseGroupMenu(); }, nullptr, m_plc), QLatin1String(kHardwareIcon));
    // The counter group may have been made first; the pulse group is then put in its place and
    // pushes it down, so pulse output stands above pulse input whichever came first.
    const int counterIndex = counterGroupItem ? hardwareItem->indexOfChild(counterGroupItem) : -1;
    if (counterIndex >= 0)
        hardwareItem->insertChild(counterIndex, pulseGroupItem);
    else
        hardwareItem->addChild(pulseGroupItem);
}

void Hardwareconfig::ensureCounterGroupItem()
{
    m_counterGroup = true;
    if (counterGroupItem || !hardwareItem)
        return;
    counterGroupItem = new QTreeWidgetItem;
    ProjectTree::setTreeItem(counterGroupItem, tr("High Pulse Input"),
                             new treeItemData(6, [this] { counterGroupMenu(); }, nullptr, m_plc), QLatin1String(kHardwareIcon));
    // Appending is enough here, since the pulse group looks for this node and places itself in
    // front of it.
    hardwareItem->addChild(counterGroupItem);
}

// Takes the pointer by reference so that the member itself becomes null; the ensure methods would
// otherwise take the deleted node for a live one. Deleting a group also deletes its child nodes,
// so no pointer to one of them may be used afterwards.
void Hardwareconfig::detachGroup(QTreeWidgetItem *&group)
{
    if (!group)
        return;
    if (group->parent())
        group->parent()->removeChild(group);
    delete group;
    group = nullptr;
}

// The folder path is set first, so the project registers a frame that already knows where it
// belongs.
void Hardwareconfig::fileSubFrame(Framebase *frame)
{
    frame->setFolderPath(fullPath(true));
    if (m_plc)
        m_plc->registerFrame(frame);
}

// The order matters: the host closes the page while the frame is still registered and whole, then
// the project forgets it. deleteLater puts the destruction off until control is back in the event
// loop, so a signal or menu handler of the frame that is still running can finish.
void Hardwareconfig::closeSubFrame(Framebase *frame)
{
    if (FrameHost *host = hostOf(m_plc))
        host->closeFrame(frame);
    if (m_plc)
        m_plc->unregisterFrame(frame);
    frame->deleteLater();
}

// Makes the frame, its reference variable and, if there is a tree, its node. It neither picks free
// pins nor checks them; the callers in this file that make a new or pasted axis do so afterwards.
// For "Axis3" the variable gets number 3 and the form index 2.
HSPulseForm *Hardwareconfig::addHighPulseConfig(const QString &strName, const QString &strLabel)
{
    const int n = numberAfter(strName, QStringLiteral("Axis"));
    auto *frame = new HSPulseForm(m_plc, strName, n - 1);
    fileSubFrame(frame);
    ensurePulseGroupItem();
    if (SpecialFunctions::isFrameLabel(strLabel))
        frame->setRemark(strLabel);
    // Comes after the remark is set, because the variable takes the frame's remark as it stands
    // now.
    createAxisRefVar(m_plc, strName, frame->remark(), n);
    m_axes.append(frame);
    // Without a tree the group is still null. The axis then waits in m_axes until attachTreeItem
    // gives it a node.
    if (pulseGroupItem) {
        pulseGroupItem->addChild(newFrameItem(frame, kPulseIcon, &Hardwareconfig::pulseItemMenu));
        sortGroup(pulseGroupItem);
    }
    // Connected last, so signals the frame sent while it was being set up start no pin check.
    connect(frame, &HSPulseForm::sigOnUpdateCombox, this, &Hardwareconfig::runPinCheck);
    return frame;
}

// The counter's twin of addHighPulseConfig: "Hsc2" gives the variable number 2 and the form index
// 1, and pins are again left to the caller.
HSCForm *Hardwareconfig::addHSConfig(const QString &strName, const QString &strLabel)
{
    const int n = numberAfter(strName, QStringLiteral("Hsc"));
    auto *frame = new HSCForm(m_plc, strName, n - 1);
    ensureCounterGroupItem();
    fileSubFrame(frame);
    if (SpecialFunctions::isFrameLabel(strLabel))
        frame->setRemark(strLabel);
    createHscRefVar(m_plc, strName, frame->remark(), n);
    m_counters.append(frame);
    if (counterGroupItem) {
        counterGroupItem->addChild(newFrameItem(frame, kPulseIcon, &Hardwareconfig::counterItemMenu));
        sortGroup(counterGroupItem);
    }
    connect(frame, &HSCForm::sigOnUpdateCombox, this, &Hardwareconfig::runPinCheck);
    return frame;
}

// Fills gaps before it grows: with Axis1 and Axis3 taken the result is Axis2. The loop ends
// because the taken list is finite. Since the number in the name also sets the channel index, the
// lowest free name means the lowest free channel.
QString Hardwareconfig::firstFreeName(const QString &prefix, const QStringList &taken) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

void Hardwareconfig::refreshAxisPages()
{
    for (HSPulseForm *axis : axisFrames())
        axis->reloadPages();
}

// Expects isActNewHighPulseConfigEnable() to hold; the group menu tests it before it offers the
// entry, and no limit is tested here. Without a tree node nothing is made.
void Hardwareconfig::newHighPulseConfigTriggered(bool)
{
    if (!hardwareItem)
        return;
    QStringList taken;
    for (HSPulseForm *axis : axisFrames())
        taken << axis->name();
    HSPulseForm *frame = addHighPulseConfig(firstFreeName(QStringLiteral("Axis"), taken), QString());
    // moveToFreePins blocks the selectors' signals, so the frame does not hear of the move by
    // itself. commitChange must therefore follow it, and the pin check comes after both to judge
    // the final pins.
    moveToFreePins(frame->pinCombos());
    frame->commitChange(true);
    checkPinUsage();
    refreshAxisPages();
}

// Same steps as for a new axis, with startFromPage() in the place of commitChange(). The axis
// pages are reloaded as well, although no axis was added.
void Hardwareconfig::newHscConfigTriggered(bool)
{
    if (!hardwareItem)
        return;
    QStringList taken;
    for (HSCForm *counter : counterFrames())
        taken << counter->name();
    HSCForm *frame = addHSConfig(firstFreeName(QStringLiteral("Hsc"), taken), QString());
    moveToFreePins(frame->pinCombos());
    frame->startFromPage();
    checkPinUsage();
    refreshAxisPages();
}

// There is at most one interrupt page: a second call returns the existing one unchanged. Without a
// tree only the frame is made, and attachTreeItem adds the node later.
InterruptConfigForm *Hardwareconfig::newInterrupt()
{
    if (m_interrupt)
        return m_interrupt;
    m_interrupt = new InterruptConfigForm(m_plc);
    fileSubFrame(m_interrupt);
    if (hardwareItem) {
        interruptItem = newFrameItem(m_interrupt, kHardwareIcon, &Hardwareconfig::interruptItemMenu);
        interruptItem->setText(0, m_interrupt->title());
        hardwareItem->addChild(interruptItem);
    }
    return m_interrupt;
}

// -1 stands for a CPU module without this page or without data on it. It differs from a count of
// 0, though both leave no room for a new frame.
int Hardwareconfig::groupChannelCount(const char *group) const
{
    menubase *page = m_cpuModule->findMenu(QLatin1String(group));
    return page && page->data ? page->data->channelCount : -1;
}

// With a limit of 4, three axes allow another and four do not. An unknown limit of -1 refuses, and
// so does monitoring, during which the set of frames must not change.
bool Hardwareconfig::isActNewHighPulseConfigEnable()
{
    if (m_monitoring)
        return false;
    const int limit = groupChannelCount("Pulse_config");
    return limit >= 0 && axisFrames().size() < limit;
}

bool Hardwareconfig::isActNewHscConfigEnable()
{
    if (m_monitoring)
        return false;
    const int limit = groupChannelCount("pulsecount_config");
    return limit >= 0 && counterFrames().size() < limit;
}

void Hardwareconfig::resetChannel(const char *group, int channel)
{
    resetGroupChannel(m_cpuModule->findMenu(QLatin1String(group)), channel);
}

// A reference variable that programs still use must stay, and with it the frame.
bool Hardwareconfig::refusesRemoval(const QString &typeName, const QString &varName) const
{
    // A variable that is not found does not stand in the way, so a frame whose variable is already
    // gone can still be removed.
    if (!m_plc)
        return false;
    const PLC_VAR_PTR var = m_plc->lookupVar(varName, findTypeByName(typeName));
    return var && !var->references().empty();
}

// Removes one axis or counter; the kind supplies whatever differs between the two. It returns
// false with a reason in errOut and nothing changed, or true with errOut empty. errOut may be
// null.
bool Hardwareconfig::removeSubFrame(const SubFrameKind &kind, Framebase *frame, int channel, QString *errOut)
{
    if (errOut)
        errOut->clear();
    QTreeWidgetItem *item = frame ? itemOf(frame) : nullptr;
    // The frame must be in this kind's list. If a tree is attached it must also have a node
    // directly under this kind's group, so an axis passed with the counter kind is turned away.
    // Without a tree the list alone decides.
    if (!frame || !m_plc || !kind.contains(frame) || (hardwareItem && (!item || item->parent() != *kind.group))) {
        if (errOut)
            *errOut = kind.notFound;
        return false;
    }
    // Asked before anything changes: a refused removal keeps the frame as it was.
    if (refusesRemoval(QLatin1String(kind.refType), frame->name())) {
        if (errOut)
            *errOut = kind.referenced;
        return false;
    }
    // From here on nothing can refuse any more. The channel, the variable and the list entry go
    // while the frame is still whole, since its name is needed to find the variable.
    resetChannel(kind.groupName, channel);
    m_plc->removeVar(m_plc->lookupVar(frame->name(), findTypeByName(QLatin1String(kind.refType))));
    kind.forget(frame);
    if (item) {
        (*kind.group)->removeChild(item);
        delete item;
        // The last node takes its group with it. Lowering the flag as well keeps attachTreeItem
        // from bringing the empty group back at the next tree build.
        if ((*kind.group)->childCount() == 0) {
            detachGroup(*kind.group);
            *kind.groupFlag = false;
        }
    } else if (kind.empty()) {
        *kind.groupFlag = false;
    }
    // Left until the node is gone, because the node's data points to the frame.
    closeSubFrame(frame);
    // The removed frame's pins are free now, so red marks it caused on other pages have to be
    // cleared.
    checkPinUsage();
    return true;
}

// Hands out the addresses of the members, so removeSubFrame changes the real group pointer and
// flag. The page and type names appear again in removeAllPulseAndCounterFrames and have to match
// there.
Hardwareconfig::SubFrameKind Hardwareconfig::axisKind()
{
    return {&pulseGroupItem, &m_pulseGroup, "Pulse_config", "AXIS_REF", tr("Axis form not found"),
            tr("Deletion failed : the axis is still being referenced"),
            [this](Framebase *f) { return m_axes.contains(static_cast<HSPulseForm *>(f)); },
            [this](Framebase *f) { m_axes.removeAll(static_cast<HSPulseForm *>(f)); }, [this] { return m_axes.isEmpty(); }};
}

Hardwareconfig::SubFrameKind Hardwareconfig::counterKind()
{
    return {&counterGroupItem, &m_counterGroup, "pulsecount_config", "HSC_REF", tr("HSC form not found"),
            tr("Deletion failed : the hsc is still being referenced"),
            [this](Framebase *f) { return m_counters.contains(static_cast<HSCForm *>(f)); },
            [this](Framebase *f) { m_counters.removeAll(static_cast<HSCForm *>(f)); }, [this] { return m_counters.isEmpty(); }};
}

// The -1 for a null frame reaches no channel: removeSubFrame rejects null before it resets
// anything.
bool Hardwareconfig::removeHighPulseFormSilently(HSPulseForm *frame, QString *errOut)
{
    return removeSubFrame(axisKind(), frame, frame ? frame->axisIndex() : -1, errOut);
}

bool Hardwareconfig::removeHscFormSilently(HSCForm *frame, QString *errOut)
{
    return removeSubFrame(counterKind(), frame, frame ? frame->channelIndex() : -1, errOut);
}

// Clears both kinds in one go, except while monitoring. Unlike removeSubFrame it does not ask
// refusesRemoval, so variables that programs still refer to are removed too.
void Hardwareconfig::removeAllPulseAndCounterFrames()
{
    if (m_monitoring)
        return;
    // The loop runs over a copy of the list, so taking axes out of the tree and out of m_axes does
    // not disturb it.
    for (HSPulseForm *axis : axisFrames()) {
        resetChannel("Pulse_config", axis->axisIndex());
        if (m_plc)
            m_plc->removeVar(m_plc->lookupVar(axis->name(), findTypeByName(QStringLiteral("AXIS_REF"))));
        // The destructor of a tree item takes it out of its parent, and deleting null does
        // nothing, so an axis without a node needs no test.
        delete itemOf(axis);
        m_axes.removeAll(axis);
        closeSubFrame(axis);
    }
    detachGroup(pulseGroupItem);
    m_pulseGroup = false;
    for (HSCForm *counter : counterFrames()) {
        resetChannel("pulsecount_config", counter->channelIndex());
        if (m_plc)
            m_plc->removeVar(m_plc->lookupVar(counter->name(), findTypeByName(QStringLiteral("HSC_REF"))));
        delete itemOf(counter);
        m_counters.removeAll(counter);
        closeSubFrame(counter);
    }
    detachGroup(counterGroupItem);
    m_counterGroup = false;
    // One check at the end is enough, since none of the frames that shared pins remain.
    checkPinUsage();
}

void Hardwareconfig::removeInterruptFrame()
{
    if (!m_interrupt)
        return;
    InterruptConfigForm *frame = m_interrupt;
    // Cleared before the page is closed, so interruptFrame() already answers null to anything that
    // runs during the closing.
    m_interrupt = nullptr;
    if (interruptItem) {
        if (interruptItem->parent())
            interruptItem->parent()->removeChild(interruptItem);
        delete interruptItem;
        interruptItem = nullptr;
    }
    closeSubFrame(frame);
}

// Lets go of every child frame and node but leaves channels and reference variables as they are,
// which sets it apart from the remove methods. With deleteFrames false the pages are closed while
// the frames stay alive and registered; this object forgets them either way. Nothing happens if no
// tree node is attached.
void Hardwareconfig::clearHardwareItems(bool deleteFrames)
{
    if (!hardwareItem)
        return;
    // Collected from the member lists rather than the tree, so frames that have no node are
    // included.
    QList<Framebase *> frames;
    for (HSPulseForm *axis : m_axes)
        frames << axis;
    for (HSCForm *counter : m_counters)
        frames << counter;
    if (m_interrupt)
        frames << m_interrupt;
    FrameHost *host = hostOf(m_plc);
    for (Framebase *frame : frames) {
        if (host)
            host->closeFrame(frame);
        if (deleteFrames) {
            if (m_plc)
                m_plc->unregisterFrame(frame);
            frame->deleteLater();
        }
    }
    m_axes.clear();
    m_counters.clear();
    m_interrupt = nullptr;
    // The frames are handled by now; this deletes the group nodes along with the nodes of the axes
    // and counters below them.
    detachGroup(pulseGroupItem);
    detachGroup(counterGroupItem);
    if (interruptItem) {
        hardwareItem->removeChild(interruptItem);
        delete interruptItem;
        interruptItem = nullptr;
    }
    m_pulseGroup = m_counterGroup = false;
}

// An explicitly set m_menuItem wins over the tree's current item. The result is null when neither
// exists, for example without a host, and callers pass it on to ProjectTree::itemData before
// testing the data.
QTreeWidgetItem *Hardwareconfig::menuItem() const
{
    if (m_menuItem)
        return m_menuItem;
    FrameHost *host = hostOf(m_plc);
    QTreeWidget *tree = host ? host->deviceTree() : nullptr;
    return tree ? tree->currentItem() : nullptr;
}

void Hardwareconfig::pasteSubFrame()
{
    if (!hardwareItem)
        return;
    // Needs both the right format and a free channel. If either fails the counter branch is tried,
    // and if that fails too the paste does nothing and gives no message.
    if (clipboardOffers(kAxisMime) && isActNewHighPulseConfigEnable()) {
        QStringList taken;
        for (HSPulseForm *axis : axisFrames())
            taken << axis->name();
        HSPulseForm *frame = addHighPulseConfig(firstFreeName(QStringLiteral("Axis"), taken), QString());
        // The copy's settings, on free pins as a new axis takes them: the copy's own are its source's.
        frame->paste();
        moveToFreePins(frame->pinCombos());
        frame->commitChange(true);
        checkPinUsage();
        refreshAxisPages();
    } else if (clipboardOffers(kCounterMime) && isActNewHscConfigEnable()) {
        QStringList taken;
        for (HSCForm *counter : counterFrames())
            taken << counter->name();
        HSCForm *frame = addHSConfig(firstFreeName(QStringLiteral("Hsc"), taken), QString());
        // The pasted settings bring their pins along, so the move has to come after the paste;
        // startFromPage() then works on the pins that were finally chosen.
        frame->paste();
        moveToFreePins(frame->pinCombos());
        frame->startFromPage();
        checkPinUsage();
        refreshAxisPages();
    }
}

void Hardwareconfig::deleteCurrentSubFrame(bool axis)
{
    const QMessageBox::StandardButton answer =
        ModernMessageBox::question(dialogParent(), tr("Confirm deletion"), tr("Are you sure you want to delete?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The item is looked up after the question is answered, so the deletion applies to the item
    // that is current at that moment.
    treeItemData *data = ProjectTree::itemData(menuItem());
    Framebase *current = data ? data->frame : nullptr;
    QString error;
    // Stays true when the current item is not of the requested kind: both casts give null, nothing
    // is removed and no message appears.
    bool removed = true;
    if (auto *pulse = axis ? qobject_cast<HSPulseForm *>(current) : nullptr)
        removed = removeHighPulseFormSilently(pulse, &error);
    else if (auto *counter = axis ? nullptr : qobject_cast<HSCForm *>(current))
        removed = removeHscFormSilently(counter, &error);
    if (!removed && !error.isEmpty())
        ModernMessageBox::information(this, tr("Information"), error, QMessageBox::Ok);
}

void Hardwareconfig::deleteHighPulseForm(bool)
{
    deleteCurrentSubFrame(true);
}

void Hardwareconfig::deleteHscForm(bool)
{
    deleteCurrentSubFrame(false);
}

// Lets the user tick axes in a dialog, confirms once and removes the ticked ones one by one. An
// axis that cannot be removed is reported at the end and does not stop the rest.
void Hardwareconfig::batchDeleteHighPulseForms(bool)
{
    if (m_monitoring || !pulseGroupItem || !m_plc)
        return;
    // This snapshot ties the dialog to the frames: row i of the list widget is axes.at(i). The
    // rows must therefore not be sorted or filtered.
    const QList<HSPulseForm *> axes = axisFrames();
    if (axes.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("batchDeleteDialog"));
    dialog.setWindowTitle(tr("Batch Delete"));
    dialog.setMinimumSize(400, 350);
    dialog.setWindowIcon(QIcon(QLatin1String(kHardwareIcon)));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(tr("Select All"), &dialog);
    auto *none = new QPushButton(tr("Deselect All"), &dialog);
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    layout->addLayout(row);
    auto *list = new QListWidget(&dialog);
    // The check boxes alone make the choice; a highlighted row would suggest a second kind of
    // selection.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (HSPulseForm *axis : axes) {
        const QString path = axis->fullPath(true);
        auto *entry = new QListWidgetItem(path, list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so this is needed even for the
        // unticked start.
        entry->setCheckState(Qt::Unchecked);
        const QString label = axis->remark().trimmed();
        entry->setToolTip(label.isEmpty() ? path : tr("Path: %1\nDescription: %2").arg(path, label));
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    const auto checkAll = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, &dialog, [checkAll] { checkAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, &dialog, [checkAll] { checkAll(Qt::Unchecked); });
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Rows are turned back into frames by index. The frames are gathered first and removed later,
    // so the removals cannot shift the rows being read.
    QList<HSPulseForm *> chosen;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            chosen << axes.at(i);
    }
    if (chosen.isEmpty())
        return;
    if (ModernMessageBox::question(dialogParent(), tr("Batch Delete"), tr("Do you really want to delete %1 selected items?").arg(chosen.size()),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    QStringList failures;
    for (HSPulseForm *axis : chosen) {
        // Read before the removal, because the message needs the path and a removed frame should
        // no longer be asked.
        const QString path = axis->fullPath(true);
        QString error;
        if (!removeHighPulseFormSilently(axis, &error))
            failures << (error.isEmpty() ? path : QStringLiteral("%1: %2").arg(path, error));
    }
    if (!failures.isEmpty())
        ModernMessageBox::information(this, tr("Information"), tr("Some axes could not be deleted:\n%1").arg(failures.join(QLatin1Char('\n'))),
                                      QMessageBox::Ok);
}

QWidget *Hardwareconfig::dialogParent()
{
    // A question asked from the project tree while the frame is not on screen stands over the window in use.
    QWidget *active = QApplication::activeWindow();
    // An invisible frame with no active window still serves as the parent, so the result is not
    // null.
    return isVisible() || !active ? static_cast<QWidget *>(this) : active;
}

// Takes ownership of the menu. exec() blocks until the menu is closed, so it can be deleted right
// after. Null is accepted and shows nothing, which is how the create methods say there is no menu.
void Hardwareconfig::execMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

QMenu *Hardwareconfig::createPulseGroupMenu()
{
    if (m_monitoring)
        return nullptr;
    // a means a channel is free, b that an axis can also be pasted into it, c that there are axes
    // to delete. With a limit of 2 and two axes, a and b are false and c is true, so the menu
    // holds Batch Delete alone and no separator.
    const bool a = isActNewHighPulseConfigEnable();
    const bool b = a && clipboardOffers(kAxisMime);
    const bool c = pulseGroupItem && pulseGroupItem->childCount() > 0;
    if (!a && !b && !c)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    if (a)
        menu->addAction(tr("New high speed pulse output config"), this, [this] { newHighPulseConfigTriggered(false); });
    if (b)
        menu->addAction(tr("Paste"), this, &Hardwareconfig::pasteSubFrame);
    if (c) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        menu->addAction(tr("Batch Delete"), this, [this] { batchDeleteHighPulseForms(false); });
    }
    return menu;
}

// Has no batch entry, so once all channels are in use there is nothing left to offer and the
// result is null.
QMenu *Hardwareconfig::createCounterGroupMenu()
{
    if (m_monitoring || !isActNewHscConfigEnable())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    menu->addAction(tr("New high speed pulse input config"), this, [this] { newHscConfigTriggered(false); });
    if (clipboardOffers(kCounterMime))
        menu->addAction(tr("Paste"), this, &Hardwareconfig::pasteSubFrame);
    return menu;
}

namespace {

// Shared by the axis and counter menus. The tree may be null, in which case the entries appear but
// do nothing. With owner as the context object, the connections end when the owner is destroyed.
void addLabelEntries(QMenu *menu, PLC_Project *plc, Hardwareconfig *owner)
{
    menu->addSeparator();
    const bool remarks = Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool();
    FrameHost *host = plc && plc->project ? FrameHost::of(plc->project->mainWindow) : nullptr;
    auto *tree = host ? qobject_cast<ProjectTree *>(host->deviceTree()) : nullptr;
    QAction *show = menu->addAction(QObject::tr("Show Label"), owner, [tree] {
        if (tree)
            tree->toggleNameRemark();
    });
    // The tick shows that labels are visible. Modify Label is offered in that state only, so a
    // label cannot be edited while it is hidden.
    if (remarks)
        show->setIcon(QIcon(QStringLiteral(":/ambrel/images/tick.png")));
    if (remarks) {
        // The tree's own rename edits the frame's remark; a plain editItem would
        // refuse the read-only node.
        menu->addAction(QObject::tr("Modify Label"), owner, [tree] {
            if (tree)
                tree->startRename();
        });
    }
}

} // namespace

// Builds the menu of one axis or counter node, with the flag choosing the kind for Delete and
// Paste. Null while monitoring.
QMenu *Hardwareconfig::createSubFrameItemMenu(bool axis)
{
    if (m_monitoring)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    menu->addAction(tr("Delete"), this, [this, axis] { deleteCurrentSubFrame(axis); });
    // Evaluated when an entry is triggered, not when the menu is built, so Print and Copy act on
    // the item that is current then and do nothing if it has no frame.
    const auto current = [this]() -> Framebase * {
        treeItemData *data = ProjectTree::itemData(menuItem());
        return data ? data->frame : nullptr;
    };
    menu->addAction(tr("Print"), this, [current] {
        if (Framebase *frame = current())
            frame->print();
    });
    menu->addAction(tr("Copy"), this, [current] {
        if (Framebase *frame = current())
            frame->copy();
    });
    // Paste is offered for the node's own kind only: an axis on the clipboard gives no entry on a
    // counter node, and a full group gives none either.
    if (clipboardOffers(axis ? kAxisMime : kCounterMime) && (axis ? isActNewHighPulseConfigEnable() : isActNewHscConfigEnable()))
        menu->addAction(tr("Paste"), this, &Hardwareconfig::pasteSubFrame);
    addLabelEntries(menu, m_plc, this);
    return menu;
}

QMenu *Hardwareconfig::createPulseItemMenu()
{
    return createSubFrameItemMenu(true);
}

QMenu *Hardwareconfig::createCounterItemMenu()
{
    return createSubFrameItemMenu(false);
}

// There is only one interrupt page, so Copy and Paste are left out. Its removal has no channel to
// reset and no reference check, and so cannot be refused.
QMenu *Hardwareconfig::createInterruptItemMenu()
{
    if (m_monitoring)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    menu->addAction(tr("Delete"), this, [this] {
        if (ModernMessageBox::question(dialogParent(), tr("Confirm deletion"), tr("Are you sure you want to delete?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            removeInterruptFrame();
    });
    menu->addAction(tr("Print"), this, [this] {
        if (m_interrupt)
            m_interrupt->print();
    });
    return menu;
}

void Hardwareconfig::pulseGroupMenu() { execMenu(createPulseGroupMenu()); }
void Hardwareconfig::counterGroupMenu() { execMenu(createCounterGroupMenu()); }
// This and the other item menus take no arguments and return nothing, because newFrameItem stores
// them as plain member pointers.
void Hardwareconfig::pulseItemMenu() { execMenu(createPulseItemMenu()); }
void Hardwareconfig::counterItemMenu() { execMenu(createCounterItemMenu()); }
void Hardwareconfig::interruptItemMenu() { execMenu(createInterruptItemMenu()); }

// Runs checkPins(), colours included, and keys its findings by frame. The map is sorted by
// pointer, so use checkPins() where axes must come before counters. A frame without warnings has
// no entry.
QMap<Framebase *, QStringList> Hardwareconfig::checkPinUsage()
{
    QMap<Framebase *, QStringList> warnings;
    for (const auto &[frame, texts] : checkPins())
        warnings.insert(frame, texts);
    return warnings;
}

// Turns the pages into plain data for pinConflicts(). If shown is given it is filled in step:
// users[u] belongs to shown[u], and selector s of one to selector s of the other. Every frame adds
// an entry, even one without selectors, or the indexes would drift apart.
std::vector<PinUser> Hardwareconfig::pinUsers(std::vector<PinBoxes> *shown) const
{
    std::vector<PinUser> users;
    const auto add = [&](Framebase *frame, const QList<QComboBox *> &combos) {
        PinUser user{frame->name(), {}};
        PinBoxes boxes{frame, {}, {}};
        for (QComboBox *combo : combos) {
            if (!combo || !isPinField(combo->objectName()))
                continue;
            // Empty selectors are kept in this list so that checkPins() can still reset their
            // colour.
            boxes.all.append(combo);
            // A selector that offers no pin takes no part.
            if (combo->count() == 0)
                continue;
            boxes.selectors.append(combo);
            user.selectors.push_back({combo->objectName(), combo->currentIndex() >= 0, combo->currentData().toInt(),
                                      combo->currentText(), pinParameterName(combo->toolTip(), combo->objectName())});
        }
        users.push_back(std::move(user));
        if (shown)
            shown->push_back(std::move(boxes));
    };
    for (HSPulseForm *axis : axisFrames())
        add(axis, axis->pinCombos());
    for (HSCForm *counter : counterFrames())
        add(counter, counter->pinCombos());
    return users;
}

// Colours the pin selectors of all axes and counters and returns the warnings, axes first. It
// works on the current choices and keeps no state, so it can be run again after any change.
std::vector<std::pair<Framebase *, QStringList>> Hardwareconfig::checkPins()
{
    std::vector<PinBoxes> shown;
    const std::vector<PinUser> users = pinUsers(&shown);
    const PinConflicts found = pinConflicts(users);
    // Each list shows in red the pins another selector of its group holds.
    for (const QStringList &roles : pinRoleGroups()) {
        // Gathered anew for each role group, so a pin number used in two different groups is not
        // marked as taken by this step.
        std::vector<std::pair<const QComboBox *, int>> held;
        for (size_t u = 0; u < users.size(); ++u) {
            for (size_t s = 0; s < users[u].selectors.size(); ++s) {
                const PinSelector &selector = users[u].selectors[s];
                if (selector.chosen && roles.contains(selector.field))
                    held.emplace_back(shown[u].selectors.at(int(s)), selector.pin);
            }
        }
        for (const PinBoxes &boxes : shown) {
            for (QComboBox *box : boxes.selectors) {
                if (!roles.contains(box->objectName()))
                    continue;
                for (int i = 0; i < box->count(); ++i) {
                    const int pin = box->itemData(i).toInt();
                    // If box A holds pin 3, the entry for pin 3 turns red in box B but stays black
                    // in A, unless a third box holds it too. The entry for no pin stays black
                    // however many boxes choose it.
                    const bool taken = !isNoPin(pin, box->itemText(i))
                                       && std::any_of(held.cbegin(), held.cend(), [box, pin](const auto &other) {
                                              return other.first != box && other.second == pin;
                                          });
                    const QColor colour(taken ? Qt::red : Qt::black);
                    // Written only on a difference, so an unchanged list sends no change signals.
                    // An entry never coloured before has an invalid colour, which differs from
                    // black, and is set the first time.
                    if (box->itemData(i, Qt::ForegroundRole).value<QColor>() != colour)
                        box->setItemData(i, colour, Qt::ForegroundRole);
                }
            }
        }
    }
    std::vector<std::pair<Framebase *, QStringList>> findings;
    for (size_t u = 0; u < users.size(); ++u) {
        // The list entries are done; this part colours the closed box itself, red if its current
        // choice is in conflict.
        QSet<QComboBox *> conflicting;
        for (size_t s = 0; s < users[u].selectors.size(); ++s) {
            if (found.conflicting[u][s])
                conflicting.insert(shown[u].selectors.at(int(s)));
        }
        // Goes over all boxes and not just those in conflict, so a box whose conflict is resolved
        // turns black again.
        for (QComboBox *box : qAsConst(shown[u].all))
            setStyleSheetOnce(box, conflicting.contains(box) ? QStringLiteral("QComboBox {color: red}")
                                                             : QStringLiteral("QComboBox {color: black}"));
        if (!found.warnings[u].isEmpty())
            findings.emplace_back(shown[u].frame, found.warnings[u]);
    }
    return findings;
}

// Moves the given selectors off pins that others in the same role group hold; selectors of other
// frames are left alone. The new frame must already be listed, so that its own selectors are
// weighed against each other as well. Pin 0 counts as no pin throughout.
void Hardwareconfig::moveToFreePins(const QList<QComboBox *> &fresh)
{
    QList<QComboBox *> others;
    for (HSPulseForm *axis : axisFrames())
        others += axis->pinCombos();
    for (HSCForm *counter : counterFrames())
        others += counter->pinCombos();
    // A direction or enable output that moves keeps off the pins a pulse output can take, where it can: those
    // few are what the next axes need.
    QSet<int> pulsePins;
    // Only the given selectors are searched. A counter without a pulse_out selector leaves the set
    // empty, and each of its selectors then takes the first free pin.
    for (QComboBox *box : fresh) {
        if (box->objectName() == QLatin1String("pulse_out")) {
            for (int i = 0; i < box->count(); ++i)
                pulsePins.insert(box->itemData(i).toInt());
        }
    }
    for (QComboBox *box : fresh) {
        const auto group = std::find_if(pinRoleGroups().cbegin(), pinRoleGroups().cend(),
                                        [box](const QStringList &roles) { return roles.contains(box->objectName()); });
        // A selector outside the role groups, or one with no pin chosen, has nothing to move. An
        // empty selector also reads as 0 and is skipped.
        if (group == pinRoleGroups().cend() || box->currentData().toInt() == 0)
            continue;
        // Rebuilt for each selector, because one moved a step earlier now holds a different pin
        // that the next must avoid.
        QSet<int> taken;
        for (QComboBox *other : qAsConst(others)) {
            if (other != box && group->contains(other->objectName()) && other->currentData().toInt() != 0)
                taken.insert(other->currentData().toInt());
        }
        // A pin nobody else holds is kept, so a selector moves only when it has to.
        if (!taken.contains(box->currentData().toInt()))
            continue;
        const bool pulse = box->objectName() == QLatin1String("pulse_out");
        int chosen = -1;
        for (int i = 0; i < box->count(); ++i) {
            const int pin = box->itemData(i).toInt();
            if (pin == 0 || taken.contains(pin))
                continue;
            // Remembers the first free pin as a fallback and goes on looking for a better one. Say
            // a direction output offers 1, 2, 3 and 4, pin 1 is taken and pulses can use 1 and 2:
            // pin 2 is remembered, then pin 3 wins. If it offered only 1 and 2, it would end on 2.
            // A pulse output stops at the first free pin.
            if (chosen < 0)
                chosen = i;
            if (pulse || !pulsePins.contains(pin)) {
                chosen = i;
                break;
            }
        }
        // With no free pin the selector stays where it is, and the check that the callers run
        // afterwards shows the conflict.
        if (chosen >= 0) {
            // Blocked so that the page does not react to each single move; the callers commit once
            // all selectors are placed.
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(chosen);
        }
    }
}
