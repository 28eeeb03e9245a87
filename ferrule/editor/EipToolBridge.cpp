/*
 * Exchanges the configured devices with the device tool and takes its results back into the scene.
 * Opening and downloading both sort the devices by lane and slot and copy them into a
 * ToolParameter. When the tool saves, modulesSaved reaches applyVoRuzeModulesSaved(), which
 * updates, adds and removes devices to match the saved list. Opening takes a session snapshot
 * before and after the tool call and pushes one undo command if they differ.
 */
#include "EipConfigWidget.h"

#include <ferrule/editor/EipUndoCommands.h>
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/model/EipSnapshots.h>
#include <ferrule/pages/EipIoMapping.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QGraphicsScene>
#include <QUndoStack>

#include <algorithm>

namespace {

// Sorts a copy, so the caller's list keeps its order. Lane decides first and slot only breaks
// ties: lane 0 slot 5 comes before lane 1 slot 0. Devices equal in both keep their incoming order.
QList<EipDeviceItem *> byLaneAndSlot(QList<EipDeviceItem *> devices)
{
    std::stable_sort(devices.begin(), devices.end(), [](const EipDeviceItem *a, const EipDeviceItem *b) {
        return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
    });
    return devices;
}

} // namespace

// The same key is sent to the tool and compared with m.type when modules come back, so both
// directions must use this function. A module name of only spaces counts as empty and falls back
// to the device name.
QString eipToolKey(const EipDeviceItem *device)
{
    const QString module = device->moduleName.trimmed();
    return module.isEmpty() ? device->name : module;
}

QString eipToolFolder() { return eipApplicationFolder() + QStringLiteral("/plugins/Tessor_Data/"); }

// Rebuilds the module list in the order of devices. openVoRuzeForDevices() relies on this, because
// its active index is a position in that same list.
void eipFillToolParameter(ToolParameter &parameter, const QList<EipDeviceItem *> &devices, int language)
{
    parameter.language = language;
    parameter.folder = eipToolFolder();
    parameter.hostMode = 1;
    parameter.modules.clear();
    for (const EipDeviceItem *d : devices)
        parameter.modules.append({eipToolKey(d), QString::number(d->uniqueId), d->ip, d->doReroDadidi});
}

// Prefers a selected device item, skipping other selected graphics items. Without one it takes the
// first device in lane order, or null when there are no devices.
void EipConfigWidget::onOpenVoRuze()
{
    if (scene) {
        for (QGraphicsItem *item : scene->selectedItems())
            if (auto *d = dynamic_cast<EipDeviceItem *>(item)) {
                openVoRuzeForDevices(d);
                return;
            }
    }
    const QList<EipDeviceItem *> devices = byLaneAndSlot(allDeviceItems());
    openVoRuzeForDevices(devices.isEmpty() ? nullptr : devices.first());
}

void EipConfigWidget::openVoRuzeForDevices(EipDeviceItem *activeDevice)
{
    const QList<EipDeviceItem *> devices = byLaneAndSlot(allDeviceItems());
    // indexOf() gives -1 for a null or unknown device, and qMax turns that into 0.
    const int activeIndex = qMax(0, devices.indexOf(activeDevice));
    const VoRuzeSession before = eipCaptureVoRuzeSession(devices);
    {
        ToolParameter parameter;
        eipFillToolParameter(parameter, devices, toolLanguage);
        // With a direct connection the slot runs inside the signal emission, so a save made during
        // the tool call has changed the scene before the second snapshot is taken.
        connect(&parameter, &ToolParameter::modulesSaved, this, &EipConfigWidget::applyVoRuzeModulesSaved,
                Qt::DirectConnection);
        showOrvikTool(parameter, activeIndex);
    }
    if (!undoStack)
        return;
    // The device list is collected again because a save may have added or deleted devices, leaving
    // pointers in the first list dangling.
    const VoRuzeSession after = eipCaptureVoRuzeSession(byLaneAndSlot(allDeviceItems()));
    if (!(after == before))
        undoStack->push(new ChangeVoRuzeSessionCommand(this, before, after));
}

void EipConfigWidget::applyVoRuzeModulesSaved(QList<ModuleParameter> modules)
{
    if (!scene)
        return;
    suppressChangeRecording = true;
    const QList<EipDeviceItem *> current = allDeviceItems();
    QList<EipDeviceItem *> matched;
    // Each device can be matched once, so several modules of one type pair with different devices.
    // With type A at addresses 1 and 2, saved modules A at 1 and A at 5 match the first device
    // exactly, then the second by type alone, and that one's address becomes 5.
    auto find = [&](const ModuleParameter &m, bool byAddress) -> EipDeviceItem * {
        for (EipDeviceItem *d : current)
            if (!matched.contains(d) && eipToolKey(d) == m.type && (!byAddress || d->ip == m.ip))
                return d;
        return nullptr;
    };
    for (const ModuleParameter &m : modules) {
        EipDeviceItem *d = find(m, true);
        if (!d)
            d = find(m, false);
        if (d) {
            matched.append(d);
            if (d->ip != m.ip) {
                d->ip = m.ip;
                d->update();
            }
            d->doReroDadidi = m.data;
            continue;
        }
        // No unmatched device has this type, so the module becomes a new device with its own
        // unique id.
        d = new EipDeviceItem(m.type, m.ip);
        d->uniqueId = nextUniqueId++;
        d->setCatalogInfo(m.type, QString(), false);
        d->doReroDadidi = m.data;
        scene->addItem(d);
        d->plugin = plugin;
        attachDeviceItem(d);
        int lane = 0, slot = 0;
        findFirstFreeSlot(lane, slot);
        // Negative results are clamped to 0. Lanes count from zero, so placing in lane 2 needs a
        // lane count of 3.
        lane = qMax(lane, 0);
        ensureLaneCount(lane + 1);
        placeDevice(d, lane, qMax(slot, 0));
        ++ipCounter;
        matched.append(d);
        syncDeviceMapping(plugin, d, 0);
    }
    const QString folder = eipToolFolder();
    // current was taken before the loop above, so newly added devices are not examined here.
    // Unmatched devices that isVoRuzeDeviceInList() does not recognise stay on the bus.
    for (EipDeviceItem *d : current) {
        if (matched.contains(d) || !isVoRuzeDeviceInList(eipToolKey(d), folder))
            continue;
        // Pages and bindings are let go while the device still exists. removeItem() then hands
        // ownership back from the scene, which is why the delete follows.
        closeDevicePages({d});
        releaseDeviceBindings(plugin, d);
        d->removeConnectorItems();
        scene->removeItem(d);
        delete d;
        if (ipCounter > 0)
            --ipCounter;
    }
    normalizeLanes();
    layoutBus();
    suppressChangeRecording = false;
}

// Result 0 ends without a message. Otherwise the warning names the devices found in the tool's
// list, and nothing is shown if there are none.
void EipConfigWidget::downloadAttachedDevices()
{
    const QList<EipDeviceItem *> devices = byLaneAndSlot(allDeviceItems());
    ToolParameter parameter;
    eipFillToolParameter(parameter, devices, toolLanguage);
    const int result = downloadOrvikTool(parameter);
    if (result == 0)
        return;
    // The tool reports a coupler list it could not download only by its result.
    QStringList couplers;
    for (const EipDeviceItem *d : devices)
        if (isVoRuzeDeviceInList(eipToolKey(d), parameter.folder))
            couplers.append(QStringLiteral("%1 (%2)").arg(d->name, d->ip));
    if (couplers.isEmpty())
        return;
    ModernMessageBox::warning(this, tr("Download"),
                              tr("The configurations of these couplers were not downloaded (device tool result %1): %2")
                                  .arg(result)
                                  .arg(couplers.join(QStringLiteral(", "))),
                              QMessageBox::Ok);
}
