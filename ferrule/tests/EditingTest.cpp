/*
 * Edits a bus through the widget's own members, without showing a window, and checks after each
 * edit where the devices sit and what the undo stack holds. A test starts with a new widget from
 * SetUp(), and the table-driven ones build another for each case, so counters, lanes and history
 * start fresh. The helpers turn a lane and slot into the scene point of a drop and read the result
 * back as "name@slot" strings. Since undo commands keep removed devices alive, several tests
 * follow a device through undo, redo and the push that finally deletes it.
 */
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/model/EipSnapshots.h>
#include <ferrule/pages/EipDevicePages.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPointer>
#include <QTabWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Editing : public ::testing::Test
{
public:
    void SetUp() override { widget = std::make_unique<EipConfigWidget>(); }
    // Adds at the place findFirstFreeSlot() reports, so repeated calls fill the bus without naming
    // positions. With no name given, the widget supplies "Device".
    EipDeviceItem *drop(const QString &name = QString())
    {
        int lane = 0, slot = 0;
        widget->findFirstFreeSlot(lane, slot);
        EipTreeDropPayload payload;
        payload.name = name;
        return widget->addDeviceFromPayload(payload, QPointF(slot * 180 + 120, widget->laneY(lane) + 90));
    }
    EipDeviceItem *dropAt(int lane, int slot, const QString &name)
    {
        EipTreeDropPayload payload;
        payload.name = name;
        // Slot n lies at x = n * 180 + 120, and a device 90 below its lane's line: slot 2 gives x
        // = 480.
        return widget->addDeviceFromPayload(payload, QPointF(slot * 180 + 120, widget->laneY(lane) + 90));
    }
    QString place(EipDeviceItem *d) const { return QStringLiteral("%1:%2").arg(d->lane).arg(d->slot); }
    // Reads a lane as "name@slot" entries, so a single comparison covers which devices are there,
    // their order and any gap between them.
    QStringList names(int lane) const
    {
        QStringList list;
        for (EipDeviceItem *d : widget->devicesOnLane(lane))
            list.append(QStringLiteral("%1@%2").arg(d->name).arg(d->slot));
        return list;
    }
    QUndoStack *stack() const { return widget->undoStack; }
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(Editing, CountersNumberNewDevices)
{
    EipDeviceItem *a = drop();
    EipDeviceItem *b = drop();
    EXPECT_EQ(a->name, "Device");
    EXPECT_EQ(a->ip, "192.168.0.10");
    EXPECT_EQ(a->uniqueId, 0);
    EXPECT_EQ(b->ip, "192.168.0.11");
    EXPECT_EQ(b->uniqueId, 1);
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(0), "Add Device");
    // Neither undoing an add nor deleting a device gives a number back. With b undone and a
    // deleted, the bus is empty, yet the next device gets .12 and id 2.
    stack()->undo();
    widget->deleteSelectedDevices({a});
    EipDeviceItem *c = drop();
    EXPECT_EQ(c->ip, "192.168.0.12");
    EXPECT_EQ(c->uniqueId, 2);

    // A scanned device keeps the address it was found with but still uses up a number: it takes id
    // 3, and the next drop gets .14 instead of .13.
    EipDeviceItem *scanned = widget->addScannedDevice("scan", "10.0.0.5", QString(), QString(), QString(), false);
    EXPECT_EQ(scanned->ip, "10.0.0.5");
    EXPECT_EQ(scanned->uniqueId, 3);
    EXPECT_EQ(drop()->ip, "192.168.0.14");
}

TEST_F(Editing, CopyAndPaste)
{
    for (int lane = 0; lane < 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            dropAt(lane, slot, QStringLiteral("L%1S%2").arg(lane).arg(slot));
    // Only the two copies are wanted on an empty bus of the same shape.
    widget->copyToClipboard({widget->deviceAt(2, 0), widget->deviceAt(1, 2)});
    ASSERT_EQ(widget->clipboard.size(), 2);
    // Offsets count from the first entry, and entries are ordered by lane, not as passed in. L1S2
    // comes first, so L2S0 is 2 - 1 = 1 lane down and 0 - 2 = -2 slots across.
    EXPECT_EQ(widget->clipboard.at(1).laneOffset, 1);
    EXPECT_EQ(widget->clipboard.at(1).slotOffset, -2);
    const QList<ClipboardEntry> copies = widget->clipboard;
    // The copies are kept aside and put back afterwards, so the paste does not depend on what
    // clearing the bus does to the clipboard.
    widget->clearBus();
    widget->clipboard = copies;
    const int before = stack()->count();
    // L1S2 aims at slot 1, which would put L2S0 at 1 - 2 = -1. The whole group moves right by one
    // instead, giving slots 2 and 0 with the distance between them kept.
    widget->pasteAtLaneSlot(0, 1);
    EXPECT_EQ(names(0), QStringList{"L1S2@2"});
    EXPECT_EQ(names(1), QStringList{"L2S0@0"});
    // Two devices make a single step, so one undo empties the bus again.
    ASSERT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(before), "Paste Devices");
    stack()->undo();
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());

    // One entry: one plain "Add Device".
    widget->clipboard = copies.mid(0, 1);
    widget->pasteAtLaneSlot(0, 0);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Add Device");

    // Pasting onto a selected device inserts before it.
    EipDeviceItem *target = widget->deviceAt(0, 0);
    // The target has to be the only selected device, because the selection decides where onPaste()
    // inserts.
    widget->scene->clearSelection();
    target->setSelected(true);
    widget->onPaste();
    EXPECT_EQ(target->slot, 1);
    EXPECT_EQ(widget->deviceAt(0, 0)->name, "L1S2");
    EXPECT_TRUE(widget->deviceAt(0, 0)->isSelected());
}

TEST_F(Editing, DeletingLanes)
{
    // One deletion and its expected outcome. after runs twice, following the deletion and again
    // following undo and redo, so it may check the bus but not change it.
    struct Case
    {
        const char *what;
        std::function<void(Editing &)> setUp;
        int lane;
        bool keep;
        const char *text;
        std::function<void(Editing &)> after;
    };
    const Case cases[] = {
        {"the only, empty lane", [](Editing &) {}, 0, false, "Delete Line",
         [](Editing &t) { EXPECT_EQ(t.widget->lanes.size(), 1); }},
        {"an empty lane between used ones",
         [](Editing &t) {
             t.dropAt(0, 0, "a");
             t.dropAt(1, 0, "b");
             t.dropAt(2, 0, "c");
             // Moving b up to lane 0 leaves lane 1 empty between two used lanes. Deleting it pulls
             // c from lane 2 up to lane 1.
             t.widget->moveDeviceToSlot(t.widget->deviceAt(1, 0), 0, 1);
         },
         1, true, "Delete Line",
         [](Editing &t) {
             EXPECT_EQ(t.names(1), QStringList{"c@0"});
             EXPECT_EQ(t.widget->lanes.size(), 3);
         }},
        {"the only lane with devices",
         [](Editing &t) {
             t.dropAt(0, 0, "a");
             // With a single lane there is nowhere to move the device, so keep = true still
             // removes it, and the undo text says so.
             t.widget->setLaneCount(1);
         },
         0, true,
         "Delete All Devices and Line",
         [](Editing &t) {
             EXPECT_TRUE(t.widget->allDeviceItems().isEmpty());
             EXPECT_EQ(t.widget->lanes.size(), 1);
         }},
        {"removing the devices of a lane",
         [](Editing &t) {
             t.dropAt(0, 0, "a");
             t.dropAt(1, 0, "b");
         },
         0, false, "Delete Line (Remove Devices)",
         [](Editing &t) {
             EXPECT_EQ(t.names(0), QStringList{"b@0"});
             EXPECT_EQ(t.widget->allDeviceItems().size(), 1);
         }},
        {"keeping three devices spreads them over the two used lanes",
         [](Editing &t) {
             t.dropAt(0, 0, "u");
             t.dropAt(1, 0, "x");
             t.dropAt(1, 1, "y");
             t.dropAt(1, 2, "z");
             t.dropAt(2, 0, "w");
         },
         1, true, "Delete Line (Keep Devices)",
         [](Editing &t) {
             // The kept devices are dealt out in turn to the remaining used lanes: x to u's lane,
             // y to w's, z to u's again. They go behind the devices already there, and w's lane
             // moves up from 2 to 1.
             EXPECT_EQ(t.names(0), (QStringList{"u@0", "x@1", "z@2"}));
             EXPECT_EQ(t.names(1), (QStringList{"w@0", "y@1"}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        widget = std::make_unique<EipConfigWidget>();
        c.setUp(*this);
        // Taken after setUp and before the deletion: this is the state a single undo has to
        // restore, both in lane count and in the place of the devices on lanes 0 to 2.
        const LayoutState before = widget->captureLayoutState();
        const QStringList lanesBefore = QStringList() << names(0).join(',') << names(1).join(',') << names(2).join(',');
        widget->deleteBusLane(c.lane, c.keep);
        ASSERT_GT(stack()->count(), 0);
        EXPECT_EQ(stack()->text(stack()->count() - 1), c.text);
        c.after(*this);
        stack()->undo();
        EXPECT_EQ(widget->lanes.size(), before.laneCount);
        EXPECT_EQ(QStringList() << names(0).join(',') << names(1).join(',') << names(2).join(','), lanesBefore);
        // Redo has to reach the same result as the first run, not merely delete the lane again.
        stack()->redo();
        c.after(*this);
    }
}

TEST_F(Editing, CollapsingAndExcluding)
{
    EipDeviceItem *a = dropAt(0, 0, "a");
    EipDeviceItem *b = dropAt(0, 1, "b");
    EipDeviceItem *c = dropAt(0, 2, "c");
    widget->setAllLanesCollapsed(true);
    EXPECT_TRUE(widget->lanes.at(0).collapsed);
    // Lane 1 is the empty one below the devices. "Collapse All" leaves empty lanes expanded.
    EXPECT_FALSE(widget->lanes.at(1).collapsed);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Collapse All");
    const int count = stack()->count();
    // The lane is collapsed already, so the second call changes nothing and must not leave an
    // empty step in the history.
    widget->setAllLanesCollapsed(true);
    EXPECT_EQ(stack()->count(), count);

    // A drop onto a collapsed lane changes no placement and records nothing.
    const QPointF onCollapsed(300, widget->laneY(0) + 90);
    // x = 300 is the place of slot 1, so on an expanded lane this drop would aim at another slot
    // than a's own. The position is snapped first and the finished move reported second.
    widget->snapDevicePosition(a, onCollapsed);
    widget->onDeviceMovedByMouse(a, QPointF(), QPointF());
    EXPECT_EQ(stack()->count(), count);

    widget->onBusLaneDoubleClicked(widget->lanes.at(0).item);
    EXPECT_FALSE(widget->lanes.at(0).collapsed);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Expand Line");
    const int afterExpand = stack()->count();
    widget->onBusLaneDoubleClicked(widget->lanes.at(1).item);
    EXPECT_EQ(stack()->count(), afterExpand) << "an empty expanded lane does nothing";

    // Set directly, outside the history, so the three devices start with mixed values: only b is
    // excluded.
    b->notDownLoadToPlc = true;
    widget->setNotDownLoadToPlcForDevices({a, b, c}, false);
    EXPECT_FALSE(b->notDownLoadToPlc);
    widget->setNotDownLoadToPlcForDevices({a, b, c}, true);
    EXPECT_TRUE(a->notDownLoadToPlc && b->notDownLoadToPlc && c->notDownLoadToPlc);
    stack()->undo();
    EXPECT_FALSE(a->notDownLoadToPlc || b->notDownLoadToPlc || c->notDownLoadToPlc);
    // Each step remembers the old value of each device. The first undo returns all three to false,
    // the second gives true back to b alone.
    stack()->undo();
    EXPECT_TRUE(b->notDownLoadToPlc);
    EXPECT_FALSE(a->notDownLoadToPlc || c->notDownLoadToPlc);
}

TEST_F(Editing, UndoKeepsTheObjectsAndTheLimit)
{
    // A QPointer turns null when its object is deleted, which lets the test tell a device taken
    // off the scene from one that is gone.
    QPointer<EipDeviceItem> a = drop("a");
    const int id = a->uniqueId;
    stack()->undo();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->scene());
    stack()->redo();
    ASSERT_TRUE(a);
    // Redo puts the same object back with its old id. Other commands may hold pointers to it, so a
    // recreated copy would not do.
    EXPECT_EQ(a->scene(), widget->scene);
    EXPECT_EQ(a->uniqueId, id);
    stack()->undo();
    drop("b");
    EXPECT_FALSE(a) << "a new push after the undo deletes the undone device";

    // This is b: with a undone, slot 0 of lane 0 was the first free one.
    EipDeviceItem *m = widget->deviceAt(0, 0);
    dropAt(0, 1, "c");
    // Two moves of one device in a row stay two steps, so it takes two undos to get from slot 2
    // over slot 3 back to slot 0.
    for (int slot : {3, 2}) {
        widget->snapDevicePosition(m, QPointF(slot * 180 + 130, widget->laneY(0) + 90));
        widget->onDeviceMovedByMouse(m, QPointF(), QPointF());
    }
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Move Device");
    EXPECT_EQ(stack()->text(stack()->count() - 2), "Move Device");
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(m->slot, 0);

    // The flag alternates, starting with true, so each of the 101 calls is a real change and
    // pushes a step. The stack then drops its oldest entries and stays at 100.
    for (int i = 0; i < 101; ++i)
        widget->setNotDownLoadToPlcForDevices({m}, i % 2 == 0);
    EXPECT_EQ(stack()->count(), 100);
}

// Deleting, undoing and deleting again hands the same device from the discarded command to the new one.
TEST_F(Editing, ADeviceDeletedAgainAfterAnUndoComesBackWithTheNextUndo)
{
    // Two ways to take the device off the bus. The loops below try all four pairs, since either
    // kind of command can be the one discarded or the one taking over.
    const struct
    {
        const char *what;
        std::function<void(EipDeviceItem *)> remove;
    } cases[] = {
        {"delete devices", [this](EipDeviceItem *d) { widget->deleteSelectedDevices({d}); }},
        {"delete the lane", [this](EipDeviceItem *) { widget->deleteBusLane(0, false); }},
    };
    for (const auto &again : cases) {
        for (const auto &first : cases) {
            SCOPED_TRACE(std::string(first.what) + ", then " + again.what);
            widget = std::make_unique<EipConfigWidget>();
            QPointer<EipDeviceItem> d = drop("kept");
            // Added directly to the device, so that the check further down shows it comes back
            // with its contents.
            d->userConnections.append(EipConnection());
            first.remove(d);
            stack()->undo();
            // This push discards the undone first removal. Both commands refer to the same device,
            // so the discarded one must not delete what the new one now holds.
            again.remove(d);
            ASSERT_TRUE(d) << "the device outlives the discarded command";
            EXPECT_FALSE(d->scene());
            stack()->undo();
            ASSERT_TRUE(d);
            EXPECT_EQ(d->scene(), widget->scene);
            EXPECT_EQ(d->userConnections.size(), 1);
            stack()->redo();
            stack()->undo();
            stack()->undo();  // the add
            // Add and removal are both undone here, so this push discards the two together and
            // nothing is left that could restore the device.
            drop("other");
            EXPECT_FALSE(d) << "gone once no command can bring it back";
        }
    }
}

TEST_F(Editing, PageEditsAreUndoneOnTheirPage)
{
    EipDeviceItem *d = drop("a");
    d->userConnections.append(EipConnection()); // a row for the connection page to keep current
    // Tab 2, data tab 1 and row 0 are the place the step has to remember, so they are chosen
    // before the edit is recorded.
    widget->pageTabs->setCurrentIndex(2);
    widget->connectionPage->setDevice(d);
    widget->connectionPage->setCurrentDataTab(1);
    widget->connectionPage->selectConnectionRow(0);
    const int count = stack()->count();
    // Recording is switched on again from the event loop. The limit of 20 rounds makes a flag that
    // stays set fail at the assertion below instead of hanging the test.
    for (int i = 0; i < 20 && widget->suppressChangeRecording; ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(widget->suppressChangeRecording);
    widget->generalPage->changeRecorder(d, [d] { d->ip = "10.1.1.1"; }, "Change Device Properties");
    ASSERT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(stack()->text(count), "Change Device Properties");
    widget->generalPage->changeRecorder(d, [d] { d->name = "renamed"; }, "Change Device Properties");
    EXPECT_EQ(stack()->count(), count + 1) << "a name is no device setting";

    // Moves away from the place of the edit, otherwise the checks after the undo would pass
    // without anything being restored.
    widget->pageTabs->setCurrentIndex(0);
    widget->connectionPage->setCurrentDataTab(0);
    stack()->undo();
    EXPECT_EQ(d->ip, "192.168.0.10");
    EXPECT_EQ(widget->pageTabs->currentIndex(), 2);
    EXPECT_EQ(widget->connectionPage->currentDataTab(), 1);
    EXPECT_EQ(widget->connectionPage->currentConnectionRow(), 0);
    EXPECT_TRUE(widget->suppressChangeRecording);
    // The undo refills the pages, and recording stays off until the event loop has run. An edit
    // arriving meanwhile must reach neither the device nor the stack.
    widget->generalPage->changeRecorder(d, [d] { d->ip = "10.9.9.9"; }, "x");
    EXPECT_EQ(d->ip, "192.168.0.10") << "dropped while the pages are being filled";
    EXPECT_EQ(stack()->count(), count + 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget->suppressChangeRecording);
}

} // namespace
