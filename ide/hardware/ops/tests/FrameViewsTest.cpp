/*
 * Drives a real hardware frame and its rack, both provided by the fixture, through the calls that
 * read and change slots. The tests install modules, then compare the JSON views of slots, channels
 * and parameter groups with expected data. Refused changes must give their exact error text and
 * leave the detailed view as it was, while accepted ones must show up in the next view. The views
 * are returned as values, so a test has to ask for them again after each change it wants to see.
 */
#include "OpsFixture.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/IoKinds.h>
#include <project/PLC_Project.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Adds shortcuts for installing a module, reading the CPU's parameter groups and fixing channel
// addresses.
class FrameViews : public HardwareOpsFixture
{
protected:
    // A failed ASSERT leaves just this helper, not the calling test, so the test goes on after the
    // failure has been recorded.
    void install(int slot, const QString &module)
    {
        QString error;
        ASSERT_TRUE(frame->addModuleAtSlot(slot, module, &error)) << error.toStdString();
    }
    // Relies on the CPU being the first entry of the slot list. The result is a copy and does not
    // follow later parameter writes.
    QJsonObject cpuGroups() const
    {
        return frame->slotLayoutDetailJson().value("slots").toArray().first().toObject().value("groups").toObject();
    }
    // Fixed addresses, so that the views do not follow the map service's choices.
    void mapItem(ModuleFrame *module, int item, const QStringList &addresses)
    {
        // Guards the index below: a module with fewer items would otherwise be read past the end
        // of ioVariables.
        ASSERT_LT(item, module->ioVariables.size());
        module->ioVariables[item]->mapList = addresses;
    }
};

TEST_F(FrameViews, LayoutsListSlotsChannelsAndGroups)
{
    install(1, "TK2561");
    install(3, "TK3908");
    // Nine addresses cross the step from X7 to X10, since these addresses count in octal. Below,
    // item 2 has an empty address and slot 1 a lower-case one, so the expected file also pins how
    // the views show those.
    mapItem(rack, 0, {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X10"});
    mapItem(rack, 1, {"Y0", "Y1"});
    mapItem(rack, 2, {"D100", ""});
    mapItem(rack->frameAtSlot(1), 0, {"x20", "X21"});
    mapItem(rack->frameAtSlot(3), 0, {"Y20"});
    const QJsonObject expected = testJson("frame_layouts.json").toObject();
    // The PLC's own description comes from the installed device list, whatever it holds.
    const QJsonObject info = HardwareCatalogUtil::familyInfo(plc);
    QJsonObject brief = frame->slotLayoutJson(), detailed = frame->slotLayoutDetailJson();
    // Iterates over pointers so that the edits reach brief and detailed themselves and not copies
    // of them.
    for (QJsonObject *layout : {&brief, &detailed}) {
        QJsonArray slotList = layout->value("slots").toArray();
        QJsonObject cpu = slotList.first().toObject();
        // take() returns the value and removes it, so the part that depends on the installation is
        // checked here and no longer disturbs the comparison with the file.
        EXPECT_EQ(cpu.take("protocols"), info.value("protocols"));
        EXPECT_EQ(cpu.take("hardware_resources"), info.value("hardware_resources"));
        // toArray() and toObject() return copies. The shortened CPU entry has to go back into the
        // array, and the array into the layout, or the removal would be lost.
        slotList[0] = cpu;
        layout->insert("slots", slotList);
    }
    EXPECT_EQ(brief, expected.value("brief").toObject()) << compact(brief).toStdString();
    EXPECT_EQ(detailed, expected.value("detailed").toObject()) << compact(detailed).toStdString();
    EXPECT_EQ(frame->ioChannelRows(), expected.value("channel_rows").toArray()) << compact(frame->ioChannelRows()).toStdString();
    EXPECT_EQ(frame->maxSlots(), 4);
    EXPECT_EQ(frame->moduleNameAtSlot(3), "TK3908");
    // A free slot and a slot beyond the maximum of 4 both give an empty name.
    EXPECT_EQ(frame->moduleNameAtSlot(2), "");
    EXPECT_EQ(frame->moduleNameAtSlot(5), "");
    EXPECT_EQ(frame->plcName(), "PLC0");
}

// The installed index numbers modules of the same type in slot order. Slots 1 and 3 hold the same
// type, so slot 3 gets 2 in spite of its lower-case name, and slot 4 starts again at 1. The free
// slot 2 is not listed.
TEST_F(FrameViews, ModulesOfOneTypeCountTogetherWhateverTheirCase)
{
    install(1, "TK2561");
    install(3, "TK2561");
    rack->frameAtSlot(3)->name = "tk2561"; // as a stored file may write it
    install(4, "TK3908");
    QStringList indexes;
    for (const QJsonValue &slot : frame->slotLayoutDetailJson().value("slots").toArray())
        indexes << QStringLiteral("%1:%2").arg(slot["slot"].toInt()).arg(slot["installed_index"].toInt());
    EXPECT_EQ(indexes, QStringList({"0:1", "1:1", "3:2", "4:1"}));
}

// Word addresses such as %IW0, QW2 and D100 are analogue and take their direction from the item: 0
// gives ai and 1 gives ao, even for %IW0. For X, I, Y and Q bits the letter decides and the
// direction is ignored, so x7 with direction 1 is still di. M10 and an empty address give io.
// Blanks, case and the percent sign do not matter.
TEST(IoKindOfAddress, FollowsTheAddressAreaAndTheItemDirection)
{
    const struct
    {
        const char *address;
        int direction;
        const char *kind;
    } cases[] = {{"%IW0", 0, "ai"}, {"%IW0", 1, "ao"}, {" qw2 ", 1, "ao"}, {"D100", 0, "ai"}, {"x7", 1, "di"},
                 {"I0.1", 0, "di"}, {"Y17", 0, "do"}, {"Q0.0", 1, "do"}, {"M10", 0, "io"}, {"", 0, "io"}};
    for (const auto &c : cases)
        EXPECT_EQ(ioKindOfAddress(c.address, c.direction), QLatin1String(c.kind)) << c.address << " " << c.direction;
}

TEST_F(FrameViews, ChangesRefuseWithTheirTextsAndLeaveTheRackAlone)
{
    install(1, "TK2561");
    const QJsonArray cases = testJson("frame_changes.json").toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        // Taken anew for each case and compared after the call, so a change that is refused
        // halfway through also shows up.
        const QString before = compact(frame->slotLayoutDetailJson());
        frame->setMonitor(c["monitoring"].toBool());
        // A refusal has to replace this text; one that returns false without a reason fails the
        // comparison below.
        QString error = "untouched";
        bool ok = false;
        const QString op = c["op"].toString();
        // Whatever is neither "add" nor "remove" in the case file is run as a parameter write.
        if (op == "add")
            ok = frame->addModuleAtSlot(c["slot"].toInt(), c["module"].toString(), &error);
        else if (op == "remove")
            ok = frame->removeSubModuleAtSlot(c["slot"].toInt(), &error);
        else
            ok = frame->setChannelParams(c["slot"].toInt(), c["channel"].toInt(), c["params"].toObject(), &error,
                                         c["group"].toString());
        // Switched off again so that a monitoring case does not make the next one fail for the
        // wrong reason.
        frame->setMonitor(false);
        EXPECT_FALSE(ok) << compact(c).toStdString();
        EXPECT_EQ(error, c["error"].toString()) << compact(c).toStdString();
        EXPECT_EQ(compact(frame->slotLayoutDetailJson()), before) << compact(c).toStdString();
    }
}

// Names and values are matched loosely but stored in the module's own spelling: "alarm" with
// "ENABLE" becomes Alarm with Enable, and "1" for Input Type becomes 4-20mA. Channel 1 keeps its
// values, which shows that the write reached channel 2 alone.
TEST_F(FrameViews, ParameterTextsAreStoredAsTheirValues)
{
    QString error;
    ASSERT_TRUE(frame->setChannelParams(0, 2, QJsonObject{{"Scale", "12.5"}, {"alarm", "ENABLE"}, {"Input Type", "1"}}, &error,
                                        "AI Config"))
        << error.toStdString();
    EXPECT_EQ(error, QString());
    const QJsonObject groups = cpuGroups();
    EXPECT_EQ(compact(groups["AI Config"]["2"]), R"({"Alarm":"Enable","Input Type":"4-20mA","Scale":"12.5"})");
    EXPECT_EQ(compact(groups["AI Config"]["1"]), R"({"Alarm":"Disable","Input Type":"0-10V","Scale":"0"})");
    // Without a group every data item of the module is searched; an empty object changes nothing.
    EXPECT_TRUE(frame->setChannelParams(0, 1, QJsonObject{{"scale", "1000"}}, &error));
    EXPECT_TRUE(frame->setChannelParams(0, 1, QJsonObject(), &error));
    // Read again because "groups" still holds the state before the last two writes.
    const QJsonObject after = cpuGroups();
    EXPECT_EQ(after["AI Config"]["1"]["Scale"].toString(), "1000");
}

// Adding a module also makes its slot current and selected. After the removal the slot still has a
// frame of its own, now without a module name, and that frame is the current one.
TEST_F(FrameViews, AddingAndRemovingActLikeTheUsersEdits)
{
    install(2, "TK3908");
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(2));
    EXPECT_TRUE(frame->currentSlot()->isSelected());
    QString error;
    ASSERT_TRUE(frame->removeSubModuleAtSlot(2, &error));
    EXPECT_EQ(frame->moduleNameAtSlot(2), "");
    EXPECT_EQ(frame->currentSlot(), rack->frameAtSlot(2));
    EXPECT_EQ(frame->currentSlot()->kind, 2);
    // A left module is removed through its negative slot number.
    ASSERT_NE(rack->installLeftSubModule("TK9000", rack->family, -1), nullptr);
    ASSERT_TRUE(frame->removeSubModuleAtSlot(-1, &error)) << error.toStdString();
    EXPECT_TRUE(rack->leftSubModules().isEmpty());
}

} // namespace

namespace {

// Without a CPU both layouts are the same empty object, there are no channel rows and the slot
// maximum is 0. A parameter write fails with a text instead of reaching for a module.
TEST_F(FrameViews, AFrameWithoutCpuHasNoSlotsAndNoTarget)
{
    Hardwareconfig bare(nullptr);
    EXPECT_EQ(compact(bare.slotLayoutJson()), R"({"max_slots":0,"slots":[]})");
    EXPECT_EQ(compact(bare.slotLayoutDetailJson()), R"({"max_slots":0,"slots":[]})");
    EXPECT_EQ(bare.ioChannelRows(), QJsonArray());
    EXPECT_EQ(bare.maxSlots(), 0);
    QString error;
    EXPECT_FALSE(bare.setChannelParams(0, 1, QJsonObject{{"Scale", "1"}}, &error));
    EXPECT_EQ(error, "Hardware target unavailable");
}

} // namespace
