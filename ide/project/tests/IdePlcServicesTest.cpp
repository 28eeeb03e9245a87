/*
 * Checks that installing the IDE's services leads PlcHostServices to the description files under
 * deviceListDir(), and that a PLC's display name follows the NAME_REMARK setting when it changes.
 */
#include <project/IdePlcServices.h>

#include <app/Global.h>
#include <app/PathHelpers.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

TEST(IdePlcServices, DescriptionsComeFromTheInstalledDeviceListAndTheLabelFollowsTheSetting)
{
    installIdePlcServices();
    // Both language folders of the installation hold the model.
    EXPECT_EQ(PlcHostServices::descriptionFile("QV100", "QV110").toStdString(),
              (deviceListDir() + "/QV100/QV110.xml").toStdString());

    PLC plc(nullptr, "QV100", "QV110", 0x110);
    plc.name = "PLC_1";
    plc.label = "Press";
    EXPECT_EQ(plc.dLength(), 8000);
    Global::instance()->params.item("NAME_REMARK")->value = true;  // in memory only
    EXPECT_EQ(plc.displayName(), "PLC_1(Press)");
    Global::instance()->params.item("NAME_REMARK")->value = false;
    EXPECT_EQ(plc.displayName(), "PLC_1");
    // Shared by the whole process, so the installed services would otherwise outlive this test.
    PlcHostServices::reset();
}
