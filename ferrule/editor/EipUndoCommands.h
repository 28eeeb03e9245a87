/*
 * Lets edits on the EtherNet/IP canvas be undone and redone through Qt's undo framework. A command
 * is built from state captured around its edit, and undo() and redo() then move between those
 * captured states instead of working out a reverse edit. QUndoStack::push() calls redo() at once,
 * which matters for an edit already made before the push; all but the delete-device command hold a
 * skip marker that starts in its firstRedo() state for that call.
 */
#pragma once

#include <ferrule/editor/EipCanvasItems.h>
#include <ferrule/model/EipSnapshots.h>
#include <foundation/undo/UndoStepSkip.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QUndoCommand>

class EipConfigWidget;
class EipDeviceItem;
class QGraphicsScene;

// Every command keeps the whole before and after state of what its edit touched.
class AddDeviceCommand : public QUndoCommand
{
public:
    AddDeviceCommand(EipConfigWidget *widget, EipDeviceItem *device, QGraphicsScene *scene,
                     QList<DevicePlacement> before, QList<DevicePlacement> after);
    ~AddDeviceCommand() override;
    void undo() override;
    void redo() override;
private:
    QPointer<EipConfigWidget> m_widget;
    // A QPointer turns null when the item is destroyed elsewhere, and a command can sit on the
    // stack long after that, so test it before each use.
    QPointer<EipDeviceItem> m_device;
    QGraphicsScene *m_scene;
    QList<DevicePlacement> m_before, m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class MoveDeviceCommand : public QUndoCommand
{
public:
    MoveDeviceCommand(EipConfigWidget *widget, QList<DevicePlacement> before, QList<DevicePlacement> after);
    void undo() override;
    void redo() override;
private:
    QPointer<EipConfigWidget> m_widget;
    QList<DevicePlacement> m_before, m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class DeleteDeviceCommand : public QUndoCommand
{
public:
    DeleteDeviceCommand(EipConfigWidget *widget, const QList<EipDeviceItem *> &devices, QGraphicsScene *scene,
                        QList<DevicePlacement> before);
    ~DeleteDeviceCommand() override;
    void undo() override;
    void redo() override;
private:
    QPointer<EipConfigWidget> m_widget;
    QList<QPointer<EipDeviceItem>> m_devices;
    QGraphicsScene *m_scene;
    // There is no matching after list, and no skip marker either: the devices and their earlier
    // placements are the whole record of this edit.
    QList<DevicePlacement> m_before;
};

class SetLanesCollapsedCommand : public QUndoCommand
{
public:
    SetLanesCollapsedCommand(EipConfigWidget *widget, QByteArray before, QByteArray after, const QString &text);
    void undo() override;
    void redo() override;
private:
    QPointer<EipConfigWidget> m_widget;
    QByteArray m_before, m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class DeleteBusLaneCommand : public QUndoCommand
{
public:
    DeleteBusLaneCommand(EipConfigWidget *widget, LayoutState before, LayoutState after,
                         const QList<EipDeviceItem *> &removed, const QString &text);
    ~DeleteBusLaneCommand() override;
    void undo() override;
    void redo() override;
private:
    // Gives plain pointers for one use. Don't keep the result between calls, because entries of
    // m_removed can turn null while the command waits on the stack.
    QList<EipDeviceItem *> live() const;
    QPointer<EipConfigWidget> m_widget;
    LayoutState m_before, m_after;
    QList<QPointer<EipDeviceItem>> m_removed;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class ChangeDeviceConfigCommand : public QUndoCommand
{
public:
    ChangeDeviceConfigCommand(EipConfigWidget *widget, EipDeviceItem *device, DeviceConfigSnapshot before,
                              DeviceConfigSnapshot after, int pageTabIndex, int connectionTabIndex, int connectionRow,
                              const QString &text);
    void undo() override;
    void redo() override;
private:
    void apply(const DeviceConfigSnapshot &snapshot);
    QPointer<EipConfigWidget> m_widget;
    QPointer<EipDeviceItem> m_device;
    DeviceConfigSnapshot m_before, m_after;
    int m_pageTabIndex, m_connectionTabIndex, m_connectionRow;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class SetNotDownLoadToPlcCommand : public QUndoCommand
{
public:
    SetNotDownLoadToPlcCommand(const QList<EipDeviceItem *> &devices, QList<bool> oldFlags, bool newFlag,
                               const QString &text);
    void undo() override;
    void redo() override;
private:
    QList<QPointer<EipDeviceItem>> m_devices;
    // The old values need a list because a selection can be mixed: flags of true, false, true set
    // to true can be restored only from the three old values, while redo needs just the single
    // m_newFlag.
    QList<bool> m_oldFlags;
    bool m_newFlag;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class ChangeVoRuzeSessionCommand : public QUndoCommand
{
public:
    ChangeVoRuzeSessionCommand(EipConfigWidget *widget, VoRuzeSession before, VoRuzeSession after);
    void undo() override;
    void redo() override;
private:
    EipConfigWidget *m_widget;
    VoRuzeSession m_before, m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
