/*
 * Implements the undo commands of the configuration widget. Most store state from before and after
 * an edit and hand the matching one to the widget or device, while the scene commands also move
 * devices on and off the scene. Commands that add or remove devices count themselves as holders,
 * so a device off the scene lives until its last holder is destroyed. Since QUndoStack::push()
 * calls redo() at once, commands for edits already made ask m_skip whether to pass over that call.
 */
#include "EipUndoCommands.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QTabWidget>
#include <QTimer>

namespace {
// QUndoCommand is not a QObject and has no tr() of its own, so the texts are looked up in the
// widget's translation context.
QString tr(const char *text) { return QCoreApplication::translate("EipConfigWidget", text); }

// One device can be held by several commands: deleted, undone and deleted again, it sits in the old command
// that the new push discards and in the new one, so only the last holder may delete it.
void hold(EipDeviceItem *d)
{
    if (d)
        ++d->undoHolders;
}

// The count drops for every non-null device, even one on a scene. At zero holders a device on a
// scene is left alone because the scene owns it; one off the scene has no other owner here and is
// deleted.
void release(EipDeviceItem *d)
{
    if (d && --d->undoHolders <= 0 && !d->scene())
        delete d;
}

// Also works for a device that is already off the scene. removeItem() passes ownership to the
// caller, so the device must be held by a command at this point.
void takeOffScene(EipDeviceItem *d)
{
    d->removeConnectorItems();
    if (d->scene())
        d->scene()->removeItem(d);
}
} // namespace

AddDeviceCommand::AddDeviceCommand(EipConfigWidget *widget, EipDeviceItem *device, QGraphicsScene *scene,
                                   QList<DevicePlacement> before, QList<DevicePlacement> after)
    : QUndoCommand(tr("Add Device")), m_widget(widget), m_device(device), m_scene(scene), m_before(std::move(before)),
      m_after(std::move(after))
{
    hold(device);
}

AddDeviceCommand::~AddDeviceCommand() { release(m_device); }

void AddDeviceCommand::redo()
{
    // A true result means this call changes nothing, as needed when the device is already placed
    // at the time of the push.
    if (m_skip.passRedo())
        return;
    if (!m_device || !m_scene || !m_widget)
        return;
    // A device already on a scene is not added a second time; the placements are applied in either
    // case.
    if (!m_device->scene())
        m_scene->addItem(m_device);
    m_widget->applyPlacements(m_after);
}

void AddDeviceCommand::undo()
{
    if (!m_device || !m_scene || !m_widget)
        return;
    takeOffScene(m_device);
    m_widget->applyPlacements(m_before);
}

MoveDeviceCommand::MoveDeviceCommand(EipConfigWidget *widget, QList<DevicePlacement> before, QList<DevicePlacement> after)
    : QUndoCommand(tr("Move Device")), m_widget(widget), m_before(std::move(before)), m_after(std::move(after))
{
}

void MoveDeviceCommand::redo()
{
    if (m_skip.passRedo())
        return;
    if (m_widget)
        m_widget->applyPlacements(m_after);
}

void MoveDeviceCommand::undo()
{
    if (m_widget)
        m_widget->applyPlacements(m_before);
}

// The devices are held from construction on, before redo() takes them off the scene. Only the
// earlier placements are passed in, as redo() works out the later ones itself.
DeleteDeviceCommand::DeleteDeviceCommand(EipConfigWidget *widget, const QList<EipDeviceItem *> &devices,
                                         QGraphicsScene *scene, QList<DevicePlacement> before)
    : QUndoCommand(tr("Delete Device(s)")), m_widget(widget), m_scene(scene), m_before(std::move(before))
{
    for (EipDeviceItem *d : devices) {
        m_devices.append(d);
        hold(d);
    }
}

DeleteDeviceCommand::~DeleteDeviceCommand()
{
    for (const QPointer<EipDeviceItem> &d : m_devices)
        release(d);
}

// There is no skip here, so pushing the command is what performs the deletion.
void DeleteDeviceCommand::redo()
{
    if (!m_scene)
        return;
    for (const QPointer<EipDeviceItem> &d : m_devices)
        if (d)
            takeOffScene(d);
    // Captured after the devices have left the scene, so no stored "after" list is needed.
    if (m_widget)
        m_widget->applyPlacements(m_widget->capturePlacements());
}

void DeleteDeviceCommand::undo()
{
    if (!m_widget || !m_scene)
        return;
    // Devices return to the scene before the old placements are applied. Entries whose device was
    // destroyed have become null and are passed over.
    for (const QPointer<EipDeviceItem> &d : m_devices)
        if (d && !d->scene())
            m_scene->addItem(d);
    m_widget->applyPlacements(m_before);
}

SetLanesCollapsedCommand::SetLanesCollapsedCommand(EipConfigWidget *widget, QByteArray before, QByteArray after,
                                                   const QString &text)
    : QUndoCommand(text), m_widget(widget), m_before(std::move(before)), m_after(std::move(after))
{
}

void SetLanesCollapsedCommand::redo()
{
    if (m_skip.passRedo())
        return;
    if (m_widget)
        m_widget->applyCollapsedFlags(m_after);
}

void SetLanesCollapsedCommand::undo()
{
    if (m_widget)
        m_widget->applyCollapsedFlags(m_before);
}

// Holds the removed devices so that undo() can hand them back to the widget together with the
// earlier layout.
DeleteBusLaneCommand::DeleteBusLaneCommand(EipConfigWidget *widget, LayoutState before, LayoutState after,
                                           const QList<EipDeviceItem *> &removed, const QString &text)
    : QUndoCommand(text), m_widget(widget), m_before(std::move(before)), m_after(std::move(after))
{
    for (EipDeviceItem *d : removed) {
        m_removed.append(d);
        hold(d);
    }
}

DeleteBusLaneCommand::~DeleteBusLaneCommand()
{
    for (EipDeviceItem *d : live())
        release(d);
}

// A QPointer turns null when its device is destroyed, so the result can be shorter than the list
// given to the constructor.
QList<EipDeviceItem *> DeleteBusLaneCommand::live() const
{
    QList<EipDeviceItem *> list;
    for (const QPointer<EipDeviceItem> &d : m_removed)
        if (d)
            list.append(d);
    return list;
}

void DeleteBusLaneCommand::redo()
{
    if (m_skip.passRedo())
        return;
    // Both directions pass the same devices; the last argument, true here and false in undo(),
    // tells the widget which way the change goes.
    if (m_widget)
        m_widget->applyLayoutState(m_after, live(), true);
}

void DeleteBusLaneCommand::undo()
{
    if (m_widget)
        m_widget->applyLayoutState(m_before, live(), false);
}

// Takes no hold on the device, so this command does not keep it alive. The tab and row indexes let
// undo and redo return the user to the place of the edit.
ChangeDeviceConfigCommand::ChangeDeviceConfigCommand(EipConfigWidget *widget, EipDeviceItem *device,
                                                     DeviceConfigSnapshot before, DeviceConfigSnapshot after,
                                                     int pageTabIndex, int connectionTabIndex, int connectionRow,
                                                     const QString &text)
    : QUndoCommand(text.isEmpty() ? tr("Change Device Properties") : text), m_widget(widget), m_device(device),
      m_before(std::move(before)), m_after(std::move(after)), m_pageTabIndex(pageTabIndex),
      m_connectionTabIndex(connectionTabIndex), m_connectionRow(connectionRow)
{
}

void ChangeDeviceConfigCommand::redo()
{
    if (m_skip.passRedo())
        return;
    apply(m_after);
}

void ChangeDeviceConfigCommand::undo() { apply(m_before); }

// Restores the device first, which works even without a widget. The pages are then refilled from
// the restored device with change recording suppressed, so that the refill is not taken for a new
// edit.
void ChangeDeviceConfigCommand::apply(const DeviceConfigSnapshot &snapshot)
{
    if (!m_device)
        return;
    m_device->applyConfigSnapshot(snapshot);
    if (!m_widget)
        return;
    m_widget->suppressChangeRecording = true;
    m_widget->showDeviceInPages(m_device);
    if (m_widget->pageArea)
        m_widget->pageArea->show();
    // The number of tabs may differ from when the command was made. Index 3 with only three tabs
    // is ignored and the current tab stays.
    if (m_widget->pageTabs && m_pageTabIndex >= 0 && m_pageTabIndex < m_widget->pageTabs->count())
        m_widget->pageTabs->setCurrentIndex(m_pageTabIndex);
    if (m_widget->connectionPage) {
        m_widget->connectionPage->setCurrentDataTab(m_connectionTabIndex);
        m_widget->connectionPage->selectConnectionRow(m_connectionRow);
    }
    QPointer<EipConfigWidget> widget = m_widget;
    // A zero timer fires once control is back in the event loop, so the flag stays set for the
    // rest of this call. Having the widget as context cancels the callback if the widget is
    // destroyed first.
    QTimer::singleShot(0, m_widget, [widget] {
        if (widget)
            widget->suppressChangeRecording = false;
    });
}

SetNotDownLoadToPlcCommand::SetNotDownLoadToPlcCommand(const QList<EipDeviceItem *> &devices, QList<bool> oldFlags,
                                                       bool newFlag, const QString &text)
    : QUndoCommand(text.isEmpty() ? tr("Ignore Download to PLC") : text), m_oldFlags(std::move(oldFlags)),
      m_newFlag(newFlag)
{
    // Must follow the order of oldFlags, because undo() pairs the two lists by index.
    for (EipDeviceItem *d : devices)
        m_devices.append(d);
}

void SetNotDownLoadToPlcCommand::redo()
{
    if (m_skip.passRedo())
        return;
    for (const QPointer<EipDeviceItem> &d : m_devices) {
        // Only devices whose flag really differs are changed and repainted.
        if (d && d->notDownLoadToPlc != m_newFlag) {
            d->notDownLoadToPlc = m_newFlag;
            d->update();
        }
    }
}

void SetNotDownLoadToPlcCommand::undo()
{
    // Destroyed devices leave a null entry, which keeps later indexes aligned with their flags. If
    // the lists differ in length, the shorter one sets the limit: three devices with two flags
    // restore the first two.
    for (int i = 0; i < qMin(m_devices.size(), m_oldFlags.size()); ++i) {
        EipDeviceItem *d = m_devices.at(i);
        if (d && d->notDownLoadToPlc != m_oldFlags.at(i)) {
            d->notDownLoadToPlc = m_oldFlags.at(i);
            d->update();
        }
    }
}

// Covers everything saved during one opening of the tool as a single undo step, using
// whole-session snapshots instead of separate add, move and delete commands.
ChangeVoRuzeSessionCommand::ChangeVoRuzeSessionCommand(EipConfigWidget *widget, VoRuzeSession before,
                                                       VoRuzeSession after)
    : QUndoCommand(tr("Edit VoRuze Configuration")), m_widget(widget), m_before(std::move(before)),
      m_after(std::move(after))
{
}

void ChangeVoRuzeSessionCommand::redo()
{
    // openVoRuzeForDevices() pushes this command after the saved modules are already in the scene,
    // so the redo() made by the push has nothing to restore.
    if (m_skip.passRedo())
        return;
    m_widget->restoreVoRuzeSession(m_after);
}

void ChangeVoRuzeSessionCommand::undo() { m_widget->restoreVoRuzeSession(m_before); }
