/*
 * Takes one device through the editor's whole life: an EDS import, two ways of placing it, a move,
 * undo and redo, saving, and loading into a second editor with its own map service. The state is
 * flattened to text with busOf and bindingTable after the edits, and later stages must reproduce
 * those texts. The editors share the simulated PLC and the saved folder but no map service, so the
 * loaded addresses can come only from the files.
 */
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList bindingTable(const PLC_MapService &service)
{
    QStringList rows;
    for (const FieldbusMapAllocatedBinding &b : service.bindings())
        rows.append(QStringLiteral("%1 %2 %3").arg(b.pluginId, b.bindingKey, b.address));
    return rows;
}

// One line per device, lane by lane, such as "0:1 name ip #id 1 [0:I:0=D5002..D5003]". The unique
// id is part of it, so a device recreated under a new id counts as a difference.
QStringList busOf(const EipConfigWidget &w)
{
    QStringList rows;
    for (int lane = 0; lane < w.lanes.size(); ++lane)
        for (EipDeviceItem *d : w.devicesOnLane(lane)) {
            QStringList mapping;
            for (auto it = d->ioPlcMapping.cbegin(); it != d->ioPlcMapping.cend(); ++it)
                mapping.append(it.key() + "=" + it.value());
            // Sorted so that the order in which the container yields its entries doesn't count.
            mapping.sort();
            rows.append(QStringLiteral("%1:%2 %3 %4 #%5 %6 [%7]")
                            .arg(d->lane)
                            .arg(d->slot)
                            .arg(d->name, d->ip)
                            .arg(d->uniqueId)
                            .arg(d->userConnections.size())
                            .arg(mapping.join(',')));
        }
    return rows;
}

// From an imported EDS file to a saved bus that a fresh editor and a fresh map service read back.
TEST(EipEditorRoad, ImportPlaceEditUndoSaveAndLoad)
{
    QTemporaryDir temp;
    // Points the application folder into the temporary directory before the import, so that the
    // test doesn't work on a real installation's folder.
    setEipApplicationFolder(temp.filePath("app"));
    Qv110Plc qv110;
    PLC_MapService service(qv110.plc.get());
    auto widget = std::make_unique<EipConfigWidget>();
    widget->mapService = &service;

    QString path;
    ASSERT_TRUE(widget->importEdsFile(QStringLiteral(FERRULE_FIXTURES "/pump.eds"), &path));
    QTreeWidgetItem *vendor = widget->deviceTree->findItems("Acme", Qt::MatchExactly).value(0);
    ASSERT_TRUE(vendor);
    widget->onDeviceTreeItemDoubleClicked(vendor->child(0), 0);
    EipDeviceItem *pump = widget->deviceAt(0, 0);
    ASSERT_TRUE(pump);
    ASSERT_EQ(pump->userConnections.size(), 1);
    EXPECT_EQ(pump->userConnections.first().name, "Exclusive Owner");
    // The output takes two registers from D5000 and the input goes on right behind them at D5002,
    // so the two ranges don't overlap.
    EXPECT_EQ(pump->ioPlcMapping.value("0:O:0"), "D5000..D5001");
    EXPECT_EQ(pump->ioPlcMapping.value("0:I:0"), "D5002..D5003");

    EipTreeDropPayload payload = payloadFromTreeItem(vendor->child(0));
    EipDeviceItem *second = widget->addDeviceFromPayload(payload, QPointF(500, 500));
    EXPECT_EQ(second->lane, 1);
    widget->snapDevicePosition(second, QPointF(320, widget->laneY(0) + 90));
    // Snapping alone only places the item. This call stands for the mouse release that ends a
    // drag, and it makes the move one undo step.
    widget->onDeviceMovedByMouse(second, QPointF(), QPointF());
    // Packs both numbers into one check: 1 means lane 0, slot 1, right behind the pump.
    EXPECT_EQ(second->lane * 10 + second->slot, 1);
    widget->onBusLaneDoubleClicked(widget->lanes.at(0).item);
    widget->onBusLaneDoubleClicked(widget->lanes.at(0).item);
    const QStringList edited = busOf(*widget);
    const int steps = widget->undoStack->count();
    // Two placements, one move and two double clicks on the lane, one step each.
    EXPECT_EQ(steps, 5);
    while (widget->undoStack->canUndo())
        widget->undoStack->undo();
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    while (widget->undoStack->canRedo())
        widget->undoStack->redo();
    // Redo must bring back ids and addresses too, not just the devices, because busOf includes
    // them.
    EXPECT_EQ(busOf(*widget), edited);

    const QString frame = temp.filePath("project/PLC_1/EIP_1");
    widget->saveToFold(frame);
    const QStringList firstTable = bindingTable(service);

    PLC_MapService fresh(qv110.plc.get());
    EipConfigWidget loaded;
    // Set before loading, so that the loaded devices can book their addresses in the fresh
    // service.
    loaded.mapService = &fresh;
    loaded.loadFromFold(frame);
    EXPECT_EQ(busOf(loaded), edited);
    EXPECT_EQ(bindingTable(fresh), firstTable);
    loaded.clearBus();
    EXPECT_TRUE(fresh.bindings().isEmpty()) << "devices give their addresses back when they go";

    widget.reset();
    // The folder setting is global and the temporary directory is about to vanish, so it is reset
    // for the tests that follow.
    setEipApplicationFolder(QString());
}

} // namespace
