// Editing operations of the bus editor and the widget steps its undo commands replay.
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/editor/EipUndoCommands.h>
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/model/EipSnapshots.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>

#include <dunmeretool/ToolParameter.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QMenu>
#include <QTabWidget>
#include <QUndoStack>

#include <algorithm>

namespace {
// Orders devices by lane first and by slot within a lane.
bool lessByLaneSlot(const EipDeviceItem *a, const EipDeviceItem *b)
{
    return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
}
} // namespace

// The scene returns its selection in no particular order, so code that depends on positions has to
// sort the result, as copyToClipboard does.
QList<EipDeviceItem *> EipConfigWidget::selectedDevices() const
{
    QList<EipDeviceItem *> list;
    if (!scene)
        return list;
    for (QGraphicsItem *item : scene->selectedItems())
        if (auto *d = dynamic_cast<EipDeviceItem *>(item))
            list.append(d);
    return list;
}

// Deletes the lane's item and closes the gap in the numbering. Removing lane 1 of four moves
// devices on lanes 2 and 3 to 1 and 2. Devices on the removed lane keep their number, which would
// then name the next lane, so deleteBusLane first detaches them or takes them off the scene.
void EipConfigWidget::removeBusLaneAt(int laneIndex)
{
    if (laneIndex < 0 || laneIndex >= lanes.size())
        return;
    EipBusLaneItem *item = lanes.takeAt(laneIndex).item;
    if (item->scene())
        item->scene()->removeItem(item);
    delete item;
    for (EipDeviceItem *d : allDeviceItems())
        if (d->lane > laneIndex)
            --d->lane;
    // A lane item's index must equal its position in lanes, because the double click and the
    // context menu look the lane up by it.
    for (int i = 0; i < lanes.size(); ++i)
        lanes.at(i).item->index = i;
}

// Builds a device from a library entry, drops it at the slot nearest to what dropTargetAt reports
// for the position, and records the step. The new device ends up as the only selected item.
// Returns null without a scene.
EipDeviceItem *EipConfigWidget::addDeviceFromPayload(const EipTreeDropPayload &payload, const QPointF &scenePos)
{
    if (!scene)
        return nullptr;
    auto *device = new EipDeviceItem(payload.name.isEmpty() ? QStringLiteral("Device") : payload.name, nextDefaultIp());
    ++ipCounter;
    device->uniqueId = nextUniqueId++;
    device->setCatalogInfo(payload.moduleName.isEmpty() ? payload.name : payload.moduleName, payload.version,
                           payload.fixIO);
    if (!payload.edsPath.isEmpty()) {
        device->edsPath = payload.edsPath;
        device->loadEds();
    }
    // The device joins the scene before it is placed, and the placements are captured on both
    // sides of the move, so the command holds the layout before and after it.
    scene->addItem(device);
    device->plugin = plugin;
    attachDeviceItem(device);
    int lane = 0, slot = 0;
    dropTargetAt(scenePos, device, &lane, &slot);
    const QList<DevicePlacement> before = capturePlacements();
    moveDeviceToSlot(device, lane, slot);
    normalizeLanes();
    layoutBus();
    syncDeviceMapping(plugin, device, 0);
    // QUndoStack::push runs the command's redo at once, so that first redo meets a device which is
    // already in the scene and on its slot.
    undoStack->push(new AddDeviceCommand(this, device, scene, before, capturePlacements()));
    onDeviceMoved(scenePos.x() + 120);
    scene->clearSelection();
    device->setSelected(true);
    return device;
}

// Differs from addDeviceFromPayload in that the address comes from the caller, the EDS file must
// exist to be used, and the slot comes from findFirstFreeSlot instead of a drop position. Nothing
// is added while the bus has no lane.
EipDeviceItem *EipConfigWidget::addScannedDevice(const QString &name, const QString &ip, const QString &edsPath,
                                                 const QString &moduleName, const QString &version, bool fixIO)
{
    if (!scene || lanes.isEmpty())
        return nullptr;
    auto *device = new EipDeviceItem(name, ip);
    device->uniqueId = nextUniqueId++;
    device->setCatalogInfo(moduleName.isEmpty() ? name : moduleName, version, fixIO);
    if (!edsPath.isEmpty() && QFileInfo::exists(edsPath))
        device->setEdsFile(edsPath);
    scene->addItem(device);
    device->plugin = plugin;
    attachDeviceItem(device);
    int lane = 0, slot = 0;
    findFirstFreeSlot(lane, slot);
    const QList<DevicePlacement> before = capturePlacements();
    placeDevice(device, lane, slot);
    normalizeLanes();
    layoutBus();
    syncDeviceMapping(plugin, device, 0);
    undoStack->push(new AddDeviceCommand(this, device, scene, before, capturePlacements()));
    onDeviceMoved(device->pos().x() + 120);
    scene->clearSelection();
    device->setSelected(true);
    ++ipCounter;
    return device;
}

// Stores each device relative to the first one in lane and slot order. Devices at lane 1 slot 3
// and lane 2 slot 1 become offsets (0, 0) and (1, -2): lane offsets cannot be negative, slot
// offsets can. The address is not kept, so each pasted device gets a new one. An empty list leaves
// the clipboard empty.
void EipConfigWidget::copyToClipboard(const QList<EipDeviceItem *> &devices)
{
    clipboard.clear();
    if (devices.isEmpty())
        return;
    QList<EipDeviceItem *> sorted = devices;
    std::stable_sort(sorted.begin(), sorted.end(), lessByLaneSlot);
    const int baseLane = sorted.first()->lane, baseSlot = sorted.first()->slot;
    for (const EipDeviceItem *d : sorted)
        clipboard.append({d->name, d->edsPath, d->moduleName, d->version, d->fixIO, d->lane - baseLane,
                          d->slot - baseSlot});
}

void EipConfigWidget::onCopy()
{
    // An editor that takes the forwarded command has priority. Otherwise the command applies only
    // while the first root tab is in front, and the same test guards cut and paste.
    if (forwardEditCommand(QStringLiteral("copy")) || !scene || !rootTabs || rootTabs->currentIndex() != 0)
        return;
    const QList<EipDeviceItem *> devices = selectedDevices();
    // With nothing selected the earlier clipboard content survives.
    if (!devices.isEmpty())
        copyToClipboard(devices);
    updateActionStates();
}

void EipConfigWidget::onCut()
{
    if (forwardEditCommand(QStringLiteral("cut")) || !scene || !rootTabs || rootTabs->currentIndex() != 0)
        return;
    const QList<EipDeviceItem *> devices = selectedDevices();
    if (devices.isEmpty())
        return;
    // The clipboard holds copied values and no device pointers, so deleting the devices afterwards
    // does not affect it.
    copyToClipboard(devices);
    updateActionStates();
    deleteSelectedDevices(devices);
}

void EipConfigWidget::onPaste()
{
    if (forwardEditCommand(QStringLiteral("paste")) || !scene || !rootTabs || rootTabs->currentIndex() != 0
        || clipboard.isEmpty())
        return;
    // The paste starts at the slot of the first device in the selection, or behind the last device
    // of lane 0 when nothing is selected.
    const QList<EipDeviceItem *> selected = selectedDevices();
    if (!selected.isEmpty())
        pasteAtLaneSlot(selected.first()->lane, selected.first()->slot);
    else
        pasteAtLaneSlot(0, maxSlotOnLane(0) + 1);
}

void EipConfigWidget::pasteAtScenePos(QPointF scenePos)
{
    if (clipboard.isEmpty() || !scene)
        return;
    int lane = 0, slot = 0;
    dropTargetAt(scenePos, nullptr, &lane, &slot);
    pasteAtLaneSlot(lane, slot);
}

// Creates fresh devices from the clipboard with the first entry aimed at the given slot and the
// others at their offsets from it. The whole group moves right if an entry would otherwise land
// left of slot 0, which keeps the copied arrangement.
void EipConfigWidget::pasteAtLaneSlot(int lane, int slot)
{
    if (clipboard.isEmpty() || !scene)
        return;
    // Starting from 0 means smallest is never positive. For slot offsets 0 and -2 pasted at slot
    // 1, m is -1 and shift is 1, so the targets are slots 2 and 0.
    int smallest = 0;
    for (const ClipboardEntry &e : clipboard)
        smallest = qMin(smallest, e.slotOffset);
    const int m = qMin(slot, slot + smallest);
    const int shift = m < 0 ? -m : 0;
    const bool macro = clipboard.size() > 1;
    // Several devices become one undo step. A single device needs no macro, as its own command is
    // already one step.
    if (macro)
        undoStack->beginMacro(tr("Paste Devices"));
    QList<EipDeviceItem *> pasted;
    for (const ClipboardEntry &e : clipboard) {
        const int targetSlot = qMax(e.slotOffset + slot + shift, 0);
        const int targetLane = qMax(lane + e.laneOffset, 0);
        auto *d = new EipDeviceItem(e.name, nextDefaultIp());
        ++ipCounter;
        d->uniqueId = nextUniqueId++;
        d->setCatalogInfo(e.moduleName.trimmed().isEmpty() ? e.name : e.moduleName, e.version, e.fixIO);
        d->update();
        if (!e.edsPath.isEmpty()) {
            d->edsPath = e.edsPath;
            d->loadEds();
        }
        scene->addItem(d);
        d->plugin = plugin;
        attachDeviceItem(d);
        // Captured inside the loop, so each command's earlier state already contains the devices
        // pasted before it, and undoing them in reverse order matches.
        const QList<DevicePlacement> before = capturePlacements();
        moveDeviceToSlot(d, targetLane, targetSlot);
        normalizeLanes();
        layoutBus();
        syncDeviceMapping(plugin, d, 0);
        undoStack->push(new AddDeviceCommand(this, d, scene, before, capturePlacements()));
        pasted.append(d);
    }
    if (macro)
        undoStack->endMacro();
    // The bus is widened once, for the last pasted device.
    if (!pasted.isEmpty())
        onDeviceMoved(pasted.last()->pos().x() + 120);
    scene->clearSelection();
    for (EipDeviceItem *d : pasted)
        d->setSelected(true);
}

void EipConfigWidget::onDelete()
{
    if (scene && rootTabs && rootTabs->currentIndex() == 0)
        deleteSelectedDevices(selectedDevices());
}

void EipConfigWidget::deleteSelectedDevices(QList<EipDeviceItem *> devices)
{
    if (devices.isEmpty() || !scene)
        return;
    // Pages are closed and placements captured before the push, because push runs the command's
    // redo immediately and the old layout has to be on record by then.
    closeDevicePages(devices);
    const QList<DevicePlacement> before = capturePlacements();
    undoStack->push(new DeleteDeviceCommand(this, devices, scene, before));
    normalizeLanes();
    layoutBus();
}

// Removes a lane in one undo step. Devices are kept only when other lanes remain; on a single lane
// they are taken off even if keepDevices is set. The work is done here directly, and the command
// receives the layouts from before and after it.
void EipConfigWidget::deleteBusLane(int laneIndex, bool keepDevices)
{
    if (laneIndex < 0 || laneIndex >= lanes.size() || !undoStack)
        return;
    const QList<EipDeviceItem *> devs = devicesOnLane(laneIndex);
    const int count = lanes.size();
    const LayoutState before = captureLayoutState();
    QList<EipDeviceItem *> removed;
    QString text;
    if (count > 1 && !devs.isEmpty() && keepDevices) {
        text = tr("Delete Line (Keep Devices)");
        // Detached devices no longer count as being on any lane, so the search for target lanes
        // and the free slots below sees only the others, and removeBusLaneAt does not renumber
        // them.
        for (EipDeviceItem *d : devs) {
            d->lane = -1;
            d->slot = -1;
        }
        removeBusLaneAt(laneIndex);
        QList<int> targets;
        for (int i = 0; i < lanes.size(); ++i)
            if (!devicesOnLane(i).isEmpty())
                targets.append(i);
        // Lanes that already carry devices are preferred; only when all the others are empty do
        // they all become targets.
        if (targets.isEmpty())
            for (int i = 0; i < lanes.size(); ++i)
                targets.append(i);
        // The devices are dealt out in turn, each behind the last one of its lane. Five devices
        // and target lanes 0 and 2 give 0, 2, 0, 2, 0.
        for (int i = 0; i < devs.size(); ++i) {
            const int lane = targets.at(i % targets.size());
            ensureLaneCount(lane + 1);
            placeDevice(devs.at(i), lane, maxSlotOnLane(lane, devs.at(i)) + 1);
        }
        normalizeLanes();
        layoutBus();
    } else {
        if (devs.isEmpty())
            text = tr("Delete Line");
        else if (count > 1)
            text = tr("Delete Line (Remove Devices)");
        else
            text = tr("Delete All Devices and Line");
        if (!devs.isEmpty()) {
            closeDevicePages(devs);
            // These devices leave the scene but are not deleted. removeItem hands ownership back
            // to the caller, and the command is given the list so that undo has devices to bring
            // back.
            removed = devs;
            for (EipDeviceItem *d : devs) {
                d->removeConnectorItems();
                if (d->scene())
                    d->scene()->removeItem(d);
            }
        }
        // The last lane is never removed, only emptied.
        if (count > 1 && laneIndex < lanes.size())
            removeBusLaneAt(laneIndex);
        ensureLaneCount(1);
        normalizeLanes();
        layoutBus();
    }
    undoStack->push(new DeleteBusLaneCommand(this, before, captureLayoutState(), removed, text));
}

void EipConfigWidget::deleteConfiguration()
{
    if (!scene || !undoStack)
        return;
    const QList<EipDeviceItem *> devices = allDeviceItems();
    // A single lane without devices is already the empty configuration, so there is nothing to ask
    // or to record.
    if (devices.isEmpty() && lanes.size() == 1)
        return;
    if (ModernMessageBox::question(this, tr("Delete Configuration"),
                                   tr("Delete the whole EtherNet/IP configuration of this PLC?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const LayoutState before = captureLayoutState();
    closeDevicePages(devices);
    scene->clearSelection();
    // The devices stay alive in the command, so undo brings them back with their bindings and the
    // earlier steps of the history still find them.
    LayoutState empty;
    // One lane and no placements describe the empty bus. Applying this state with removing set
    // takes the devices off the scene and cuts the lanes down to one.
    empty.laneCount = 1;
    applyLayoutState(empty, devices, true);
    undoStack->push(new DeleteBusLaneCommand(this, before, captureLayoutState(), devices, tr("Delete Configuration")));
}

// Deals the devices out to the target lanes in turn, each behind the last device there. A negative
// lane or a null device uses up its turn: that device is left as it is and the next one continues
// with the following lane. No undo step is recorded here.
void EipConfigWidget::redistributeDevicesTopToBottom(QList<EipDeviceItem *> devices, QList<int> targetLanes)
{
    if (devices.isEmpty() || targetLanes.isEmpty())
        return;
    for (int i = 0; i < devices.size(); ++i) {
        const int lane = targetLanes.at(i % targetLanes.size());
        if (lane < 0 || !devices.at(i))
            continue;
        ensureLaneCount(lane + 1);
        placeDevice(devices.at(i), lane, maxSlotOnLane(lane, devices.at(i)) + 1);
    }
}

// One byte per lane in lane order, 1 for collapsed, in the form applyCollapsedFlags reads back.
QByteArray EipConfigWidget::collapsedFlags() const
{
    QByteArray flags;
    for (const LaneEntry &l : lanes)
        flags.append(char(l.collapsed ? 1 : 0));
    return flags;
}

void EipConfigWidget::onBusLaneDoubleClicked(EipBusLaneItem *lane)
{
    if (!lane || lane->index < 0 || lane->index >= lanes.size())
        return;
    const int k = lane->index;
    const QByteArray before = collapsedFlags();
    // An empty lane can be expanded but not collapsed. A double click on an empty, expanded lane
    // therefore does nothing and leaves no undo step.
    const bool hasDevices = !devicesOnLane(k).isEmpty();
    if (!hasDevices && !lanes.at(k).collapsed)
        return;
    lanes[k].collapsed = hasDevices ? !lanes.at(k).collapsed : false;
    layoutBus();
    // Only the byte of the clicked lane differs between the two states.
    QByteArray after = before;
    after[k] = char(lanes.at(k).collapsed ? 1 : 0);
    undoStack->push(new SetLanesCollapsedCommand(this, before, after,
                                                 lanes.at(k).collapsed ? tr("Collapse Line") : tr("Expand Line")));
}

void EipConfigWidget::setAllLanesCollapsed(bool collapsed)
{
    const QByteArray before = collapsedFlags();
    bool changed = false;
    for (int i = 0; i < lanes.size(); ++i) {
        // Empty lanes stay expanded even when everything is collapsed.
        const bool flag = collapsed && !devicesOnLane(i).isEmpty();
        if (lanes.at(i).collapsed != flag) {
            lanes[i].collapsed = flag;
            changed = true;
        }
    }
    if (!changed)
        return;
    layoutBus();
    undoStack->push(new SetLanesCollapsedCommand(this, before, collapsedFlags(),
                                                 collapsed ? tr("Collapse All") : tr("Expand All")));
}

void EipConfigWidget::setNotDownLoadToPlcForDevices(QList<EipDeviceItem *> devices, bool ignore)
{
    // Null entries go first because the loops dereference each device, and because old must match
    // devices index by index for undo.
    devices.removeAll(nullptr);
    if (devices.isEmpty())
        return;
    QList<bool> old;
    bool differs = false;
    for (EipDeviceItem *d : devices) {
        old.append(d->notDownLoadToPlc);
        differs = differs || d->notDownLoadToPlc != ignore;
    }
    // If every device already has the wanted value, no undo step is recorded.
    if (!differs)
        return;
    for (EipDeviceItem *d : devices) {
        if (d->notDownLoadToPlc != ignore) {
            d->notDownLoadToPlc = ignore;
            d->update();
        }
    }
    undoStack->push(new SetNotDownLoadToPlcCommand(devices, old, ignore, tr("Ignore Download to PLC")));
}

// Called while a drag ends: moves the device to the slot under the proposed position and returns
// the exact point of that slot. Slot 2 gives x = 480, and y lies 90 below the lane's line.
QPointF EipConfigWidget::snapDevicePosition(EipDeviceItem *device, const QPointF &proposedPos)
{
    // The layout must be saved before lanes are added or devices move, because
    // onDeviceMovedByMouse uses it as the state to undo to. snapPending tells that handler that
    // the saved layout belongs to this drag.
    dragStartPlacements = capturePlacements();
    snapPending = true;
    int lane = 0, slot = 0;
    dropTargetAt(proposedPos, device, &lane, &slot);
    if (lane >= lanes.size())
        ensureLaneCount(lane + 1);
    // Over a collapsed lane the dragged device keeps its place instead of jumping to another lane.
    if (isLaneCollapsed(lane) || isLaneCollapsed(laneIndexAtY(proposedPos.y()))) {
        if (!device)
            return proposedPos;
        return QPointF(device->slot * 180 + 120, laneY(device->lane) + 90);
    }
    if (device)
        moveDeviceToSlot(device, lane, slot);
    else
        busRightX = qMax<double>(busRightX, qMax(slot, 0) * 180 + 320);
    return QPointF(slot * 180 + 120, laneY(lane) + 90);
}

// Turns a finished mouse move into an undo step. It compares placements, not coordinates, so the
// two positions passed in are not used.
void EipConfigWidget::onDeviceMovedByMouse(EipDeviceItem *item, QPointF, QPointF)
{
    if (!item)
        return;
    QList<DevicePlacement> before;
    if (snapPending) {
        before = dragStartPlacements;
        snapPending = false;
    } else {
        // Without a saved layout the earlier state is rebuilt: the current placements, with the
        // moved device set back to the lane and slot it had at the press.
        before = capturePlacements();
        for (DevicePlacement &p : before)
            if (p.device == item) {
                p.lane = item->pressLane;
                p.slot = item->pressSlot;
            }
    }
    const QList<DevicePlacement> after = capturePlacements();
    // A drop that leaves all placements as they were adds no undo step, though the tidying below
    // still runs.
    if (!placementsEqual(before, after))
        undoStack->push(new MoveDeviceCommand(this, before, after));
    normalizeLanes();
    layoutBus();
    // A device dropped onto a collapsed lane is hidden together with its connector line and
    // marker. One without a valid lane stays visible.
    const bool shown = item->lane < 0 || item->lane >= lanes.size() || !lanes.at(item->lane).collapsed;
    item->setOpacity(1);
    item->setVisible(shown);
    if (item->connectorLine)
        item->connectorLine->setVisible(shown);
    if (item->junctionMarker)
        item->junctionMarker->setVisible(shown);
}

// Widens the bus, and never narrows it, so that it reaches at least 100 beyond newX. With the bus
// at 1000 and newX at 1100, the edge moves to 1200 unless the devices need more, and the scene
// becomes at least 1400 wide.
void EipConfigWidget::onDeviceMoved(double newX)
{
    const double target = qMax<double>(requiredBusRightX(), newX + 100);
    if (busRightX >= target)
        return;
    busRightX = target;
    layoutBus();
    if (scene && scene->sceneRect().width() < busRightX + 200) {
        QRectF r = scene->sceneRect();
        r.setWidth(busRightX + 200);
        scene->setSceneRect(r);
    }
}

void EipConfigWidget::onBusRightEdgeDragged(double newRightX)
{
    // Dragging the edge may also shorten the bus, but no further than requiredBusRightX allows.
    busRightX = qMax<double>(newRightX, requiredBusRightX());
    layoutBus();
}

void EipConfigWidget::onCanvasContextMenu(const QPoint &viewportPos)
{
    if (!view || !scene)
        return;
    const QPointF scenePos = view->mapToScene(viewportPos);
    EipDeviceItem *device = nullptr;
    EipBusLaneItem *lane = nullptr;
    // The items come topmost first, so the first hit of each kind wins. If a device and a lane are
    // both under the cursor, the device menu is shown.
    for (QGraphicsItem *item : scene->items(scenePos, Qt::ContainsItemShape, Qt::DescendingOrder)) {
        if (!device)
            device = dynamic_cast<EipDeviceItem *>(item);
        if (!lane)
            lane = dynamic_cast<EipBusLaneItem *>(item);
    }
    QMenu menu(view);
    menu.setObjectName(QStringLiteral("blackmenu"));
    std::function<void()> chosenAction;
    // Choosing an entry only stores its function. It runs after the menu has closed, so commands
    // that delete devices or lanes do not run inside the menu's own event loop.
    auto add = [&](const QString &text, std::function<void()> run, bool enabled = true) {
        QAction *a = menu.addAction(text);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, &menu, [&chosenAction, run] { chosenAction = run; });
        return a;
    };
    if (device) {
        // A right click on an unselected device makes it the sole selection. On a selected one the
        // group is kept, and the commands apply to all of it.
        if (!device->isSelected()) {
            scene->clearSelection();
            device->setSelected(true);
        }
        QList<EipDeviceItem *> devices = selectedDevices();
        if (devices.isEmpty())
            devices.append(device);
        add(tr("Copy"), [this] { onCopy(); });
        add(tr("Cut"), [this] { onCut(); });
        add(tr("Paste"), [this, device] { pasteAtLaneSlot(device->lane, device->slot); }, !clipboard.isEmpty());
        add(tr("Delete"), [this, devices] { deleteSelectedDevices(devices); });
        menu.addSeparator();
        // One excluded device is enough to show the mark. With one of three excluded, choosing the
        // entry clears the mark and so includes all three in the download again.
        bool anyExcluded = false;
        for (EipDeviceItem *d : devices)
            anyExcluded = anyExcluded || d->notDownLoadToPlc;
        QAction *ignore = add(tr("Ignore Download to PLC"), {});
        ignore->setCheckable(true);
        ignore->setChecked(anyExcluded);
        // This second connection runs after the one made in add, since Qt calls slots in the order
        // they were connected. It therefore replaces the empty function stored there with one that
        // knows the new check state.
        connect(ignore, &QAction::triggered, &menu, [&chosenAction, this, devices](bool checked) {
            chosenAction = [this, devices, checked] { setNotDownLoadToPlcForDevices(devices, checked); };
        });
        menu.addSeparator();
        add(tr("Configuration Tool"), [this, device] { openVoRuzeForDevices(device); },
            isVoRuzeDeviceInList(eipToolKey(device), eipToolFolder()));
        menu.addSeparator();
        add(tr("Add to Current AI"),
            [this, device] {
                const QList<EipDeviceItem *> group = selectedDeviceRefItems(device);
                sendDeviceRefsToAi(deviceRefsOf(group), group.isEmpty() ? device : group.first(), false);
            },
            !deviceRefText(device).isEmpty());
    } else if (lane) {
        // The index is captured by value, so the stored function does not depend on the lane item.
        const int k = lane->index;
        const bool hasDevices = !devicesOnLane(k).isEmpty();
        const int count = lanes.size();
        if (!clipboard.isEmpty()) {
            add(tr("Paste"), [this, scenePos] { pasteAtScenePos(scenePos); });
            menu.addSeparator();
        }
        if (count > 1 && hasDevices) {
            add(tr("Delete Line (Keep Devices)"), [this, k] { deleteBusLane(k, true); });
            add(tr("Delete Line (Remove Devices)"), [this, k] { deleteBusLane(k, false); });
        } else if (hasDevices) {
            add(tr("Delete All Devices and Line"), [this, k] { deleteBusLane(k, false); });
        } else {
            add(tr("Delete Line"), [this, k] { deleteBusLane(k, false); });
        }
        menu.addSeparator();
        add(tr("Collapse All"), [this] { setAllLanesCollapsed(true); });
        add(tr("Expand All"), [this] { setAllLanesCollapsed(false); });
    } else {
        if (clipboard.isEmpty())
            return;
        add(tr("Paste"), [this, scenePos] { pasteAtScenePos(scenePos); });
    }
    menu.exec(view->viewport()->mapToGlobal(viewportPos));
    if (chosenAction)
        chosenAction();
}

// ---- undo support ----

void EipConfigWidget::applyPlacements(const QList<DevicePlacement> &placements)
{
    // Devices that are off the scene or have no valid place are passed over, so a recorded layout
    // can still be applied when some of its devices have since been removed.
    for (const DevicePlacement &p : placements)
        if (p.device && p.device->scene() && p.lane >= 0 && p.slot >= 0)
            placeDevice(p.device, p.lane, p.slot);
    normalizeLanes();
    layoutBus();
}

void EipConfigWidget::applyCollapsedFlags(const QByteArray &flags)
{
    const int n = qMin(lanes.size(), flags.size());
    // Lanes beyond the recorded flags are expanded, and an empty lane is never collapsed, whatever
    // its flag says.
    for (int i = 0; i < lanes.size(); ++i)
        lanes[i].collapsed = i < n && flags.at(i) != 0 && !devicesOnLane(i).isEmpty();
    layoutBus();
}

// Adds or removes lanes at the end until n remain, with at least one. Unlike removeBusLaneAt it
// does not touch the devices' lane numbers, so a caller that shrinks the bus has to place the
// devices itself, as applyLayoutState does.
void EipConfigWidget::setLaneCount(int n)
{
    n = qMax(n, 1);
    ensureLaneCount(n);
    while (lanes.size() > n) {
        EipBusLaneItem *item = lanes.takeLast().item;
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    for (int i = 0; i < lanes.size(); ++i)
        lanes.at(i).item->index = i;
}

// Restores a recorded layout in a fixed order: first which devices are in the scene, then the
// number of lanes, then the collapsed flags, and last the placements. The lanes must exist before
// devices are placed on them. normalizeLanes is not called, so the lane count is the recorded one.
void EipConfigWidget::applyLayoutState(const LayoutState &state, const QList<EipDeviceItem *> &devices, bool removing)
{
    if (!scene)
        return;
    for (EipDeviceItem *d : devices) {
        if (removing) {
            d->removeConnectorItems();
            if (d->scene())
                d->scene()->removeItem(d);
        } else if (!d->scene()) {
            scene->addItem(d);
        }
    }
    // Devices named in the placements come back into the scene even if the caller did not list
    // them, since the placement loop below skips those outside it.
    for (const DevicePlacement &p : state.placements)
        if (p.device && !p.device->scene())
            scene->addItem(p.device);
    setLaneCount(state.laneCount);
    for (int i = 0; i < lanes.size(); ++i)
        lanes[i].collapsed = i < state.collapsed.size() && state.collapsed.at(i);
    for (const DevicePlacement &p : state.placements)
        if (p.device && p.device->scene() && p.lane >= 0 && p.slot >= 0)
            placeDevice(p.device, p.lane, p.slot);
    layoutBus();
}

// Runs the edit between two snapshots of the device and records the difference as one undo step.
// While suppressChangeRecording is set it returns before the edit, so the edit is not run either.
void EipConfigWidget::recordDeviceChange(EipDeviceItem *device, std::function<void()> edit, const QString &text)
{
    if (!device || !edit || !undoStack || suppressChangeRecording)
        return;
    // The open tab and row are read before the edit, which might change them, and go to the
    // command with the two snapshots. A row of -1 stands for no connection page.
    const int pageTab = pageTabs ? pageTabs->currentIndex() : 0;
    const int connectionTab = connectionPage ? connectionPage->currentDataTab() : 0;
    const int connectionRow = connectionPage ? connectionPage->currentConnectionRow() : -1;
    const DeviceConfigSnapshot before = eipCaptureDeviceConfig(device);
    edit();
    const DeviceConfigSnapshot after = eipCaptureDeviceConfig(device);
    // An edit that leaves the snapshot unchanged adds nothing to the undo history.
    if (before == after)
        return;
    undoStack->push(new ChangeDeviceConfigCommand(this, device, before, after, pageTab, connectionTab, connectionRow,
                                                  text.isEmpty() ? tr("Change Device Properties") : text));
}
