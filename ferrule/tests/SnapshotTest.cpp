/*
 * Exercises how the editor's device model is replaced as a whole: from an XML target, from one
 * device's captured configuration and from a captured session of several devices. The tests fill a
 * fresh widget through the fixture, change it, apply the stored state and then compare the
 * devices, the id and address counters and the undo stack with what the state described. Devices
 * are found again by uniqueId wherever a restore may have replaced the objects.
 */
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/model/EipSnapshots.h>

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Malformed device XML is reported here but does not stop the caller, which then goes on with
// whatever document resulted. An empty argument is well formed and means a target without devices.
QDomDocument target(const QByteArray &devices)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent("<EipConfig><Devices>" + devices + "</Devices></EipConfig>"));
    return doc;
}

class Snapshots : public ::testing::Test
{
protected:
    void SetUp() override { widget = std::make_unique<EipConfigWidget>(); }
    // The id is written straight into the device and nextUniqueId is left alone, so a test can
    // create gaps or even duplicates. All devices get the same address.
    EipDeviceItem *add(int id, int lane, int slot)
    {
        auto *d = new EipDeviceItem(QStringLiteral("dev%1").arg(id), "192.168.0.10");
        d->uniqueId = id;
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        widget->placeDevice(d, lane, slot);
        widget->normalizeLanes();
        return d;
    }
    EipDeviceItem *byId(int id) const
    {
        for (EipDeviceItem *d : widget->allDeviceItems())
            if (d->uniqueId == id)
                return d;
        return nullptr;
    }
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(Snapshots, TargetConfigurationsMatchDevicesById)
{
    // QPointer turns null when its object is deleted, which lets the test tell a reused device
    // from one that was removed and built again.
    QPointer<EipDeviceItem> one = add(1, 0, 0);
    QPointer<EipDeviceItem> three = add(3, 0, 1);
    three->ioPlcMapping.insert("0:O:0", "D0");
    three->deviceStateAddress = "M5000";
    EipConnection kept;
    kept.name = "kept";
    eipEnsureAssemblyRowIds(three, {kept});
    auto *page = new QWidget;
    widget->rootTabs->addTab(page, "dev1");
    // Registers the page as belonging to device 1, so that removing the device has to take its
    // open tab along.
    widget->deviceRootPages.insert(page, one.data());
    QPointer<QWidget> pageGuard = page;

    const QDomDocument doc = target("<Device uniqueId=\"3\" name=\"three\" ip=\"10.0.0.3\" lane=\"0\" slot=\"0\">"
                                    "<ElectronicKeying checkVendorId=\"1\"/></Device>"
                                    "<Device uniqueId=\"5\" name=\"five\" lane=\"-1\" slot=\"?\"/>");
    // A marker text: success must leave the caller's string untouched.
    QString error = "untouched";
    ASSERT_TRUE(widget->applyConfiguration(doc.documentElement(), &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(one);
    EXPECT_FALSE(pageGuard);
    ASSERT_TRUE(three);
    EXPECT_EQ(byId(3), three.data());
    EXPECT_EQ(three->name, "three");
    EXPECT_EQ(three->ip, "10.0.0.3");
    // The target mentions neither mapping, state address nor connections, yet they are treated
    // differently: the first two are cleared, the connections survive.
    EXPECT_TRUE(three->ioPlcMapping.isEmpty());
    EXPECT_TRUE(three->deviceStateAddress.isEmpty());
    ASSERT_EQ(three->userConnections.size(), 1);
    EXPECT_EQ(three->userConnections.first().name, "kept");
    // The target gives checkVendorId but no mode and no vendor value; the mode still becomes 1 and
    // the value stays empty.
    EXPECT_EQ(three->keying.mode, 1);
    EXPECT_TRUE(three->keying.checkVendorId);
    EXPECT_TRUE(three->keying.vendorId.isEmpty());
    ASSERT_TRUE(byId(5));
    EXPECT_EQ(byId(5)->name, "five");
    // The next id follows the highest one in use, 5 + 1 = 6, while the address counter equals the
    // two devices present.
    EXPECT_EQ(widget->nextUniqueId, 6);
    EXPECT_EQ(widget->ipCounter, 2);
    // Lane and slot are packed into one number. Device 3 holds 0:0, which gives 0; device 5 asked
    // for lane -1 and slot "?", and lands on 0:1, which gives 1.
    EXPECT_EQ(three->lane * 100 + three->slot, 0);
    EXPECT_EQ(byId(5)->lane * 100 + byId(5)->slot, 1) << "never on the place of another device";
}

TEST_F(Snapshots, InvalidTargetsChangeNothing)
{
    add(1, 0, 0);
    // Leaves one entry on the undo stack, so that both a cleared stack and an added step would
    // show after a refused target.
    widget->setNotDownLoadToPlcForDevices(widget->allDeviceItems(), true);
    ASSERT_EQ(widget->undoStack->count(), 1);
    // In order: a duplicate id, a non-numeric one, a negative one and a missing one.
    const QByteArray targets[] = {"<Device uniqueId=\"4\"/><Device uniqueId=\"4\"/>", "<Device uniqueId=\"x\"/>",
                                  "<Device uniqueId=\"-2\"/>", "<Device/>"};
    for (const QByteArray &t : targets) {
        QString error;
        EXPECT_FALSE(widget->applyConfiguration(target(t).documentElement(), &error)) << t.constData();
        EXPECT_EQ(error, "target contains an invalid or duplicate device element_id");
        EXPECT_EQ(widget->allDeviceItems().size(), 1);
        EXPECT_EQ(widget->undoStack->count(), 1);
    }
    // A second device with id 1 spoils the current model, so even an empty target is refused, with
    // a message of its own.
    add(1, 0, 1);
    QString error;
    EXPECT_FALSE(widget->applyConfiguration(target("").documentElement(), &error));
    EXPECT_EQ(error, "current model contains an invalid or duplicate device element_id");
    // The duplicate is still there, so this message shows that the null node is rejected before
    // the model's ids are looked at.
    EXPECT_FALSE(widget->applyConfiguration(QDomNode(), &error));
    EXPECT_EQ(error, "EIP widget is not ready");
}

TEST_F(Snapshots, AnUnchangedEdsPathIsNotReadAgain)
{
    QTemporaryDir dir;
    const QString eds = dir.filePath("p.eds");
    QFile f(eds);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Params]\nParam1 = 0, , , 0, 0xC7, 2, \"P\", \"\", \"\", 0, 1, 0;\n");
    f.close();
    EipDeviceItem *d = add(2, 0, 0);
    d->setEdsFile(eds);
    // Removing the parsed entry, whose key is lower case, leaves a trace: reading the file again
    // would bring it back.
    d->edsParams.erase("param1");
    ASSERT_TRUE(widget->applyConfiguration(
        target(QStringLiteral("<Device uniqueId=\"2\" edsPath=\"%1\"/>").arg(eds).toUtf8()).documentElement()));
    EXPECT_TRUE(d->edsParams.empty()) << "the same file is not read again";
    // A target without edsPath clears the path instead of keeping the old one.
    ASSERT_TRUE(widget->applyConfiguration(target("<Device uniqueId=\"2\"/>").documentElement()));
    EXPECT_TRUE(d->edsPath.isEmpty());
}

TEST_F(Snapshots, CapturedSettingsAndSessions)
{
    EipDeviceItem *d = add(0, 0, 0);
    EipConnection c;
    c.name = "c";
    c.t2oAssembly = std::make_unique<EipEdsParam>();
    c.t2oAssembly->Name = "a,b";
    c.t2oSize = 4;
    eipEnsureAssemblyRowIds(d, {c});
    const DeviceConfigSnapshot first = eipCaptureDeviceConfig(d);
    EXPECT_TRUE(first == eipCaptureDeviceConfig(d));
    // The name takes no part in the comparison of configuration snapshots, unlike the mapping
    // changed next.
    d->name = "renamed";
    EXPECT_TRUE(first == eipCaptureDeviceConfig(d));
    d->ioPlcMapping.insert("0:I:0", "D7");
    const DeviceConfigSnapshot changed = eipCaptureDeviceConfig(d);
    EXPECT_FALSE(first == changed);
    d->applyConfigSnapshot(first);
    EXPECT_TRUE(d->ioPlcMapping.isEmpty());
    EXPECT_TRUE(first == eipCaptureDeviceConfig(d));

    EipDeviceItem *e = add(1, 0, 1);
    e->doReroDadidi = "<Tool/>";
    widget->setLaneCollapsed(1, false);
    const VoRuzeSession session = eipCaptureVoRuzeSession({d, e});
    // An extra device and a move take the bus away from the session; the restore has to drop id 7
    // and put the others back.
    add(7, 0, 2);
    widget->moveDeviceToSlot(widget->allDeviceItems().first(), 1, 0);
    widget->restoreVoRuzeSession(session);
    ASSERT_EQ(widget->allDeviceItems().size(), 2);
    EXPECT_EQ(byId(1)->doReroDadidi, "<Tool/>");
    EXPECT_EQ(byId(1)->slot, 1);
    EXPECT_EQ(byId(0)->name, "renamed");
    EXPECT_EQ(widget->nextUniqueId, 2);
    EXPECT_EQ(widget->ipCounter, 2);

    // An entry whose place is taken moves to the first free slot.
    VoRuzeSession clash = session;
    // Both entries now ask for slot 0 of lane 0; device 0 gets it and device 1 ends in slot 1.
    clash[1].slot = 0;
    widget->restoreVoRuzeSession(clash);
    EXPECT_EQ(byId(0)->slot, 0);
    EXPECT_EQ(byId(1)->slot, 1);
}

} // namespace
