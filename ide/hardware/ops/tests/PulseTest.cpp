#include "OpsFixture.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/ops/PulseReservations.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/tree/HSCForm.h>

#include <gtest/gtest.h>

namespace {

TEST(PulseReservations, AxisKeysMarksAndFilters)
{
    const struct
    {
        const char *text;
        int channel;
        const char *key;
    } keys[] = {{"x\u8f74", 0, "x"}, {"Y\u8f74", 0, "y"}, {"AXIS_B", 0, "b"}, {"MAX", 0, "max"},   {"AXIS_#", 0, "axis_#"},
                {"Axis-12", 0, "12"},     {"A_AXIS", 0, "a"},      {"Conveyor_X", 0, "x"}, {"AXIS 1", 0, "1"}, {"Axis", 0, "axis"},
                {"Feeder", 0, "feeder"},  {"", 3, "3"},            {" ", 0, ""}};
    for (const auto &c : keys)
        EXPECT_EQ(axisKey(QString::fromUtf8(c.text), c.channel), QString::fromUtf8(c.key)) << c.text;

    PulseReservations reservations;
    EXPECT_FALSE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_axis", "Axis_X"}}, reservations));
    addPulseRoleKeys(&reservations.roleKeys, "Axis_X", 0, "pulse_out");
    insertAddress("Y0", &reservations.addresses);
    EXPECT_TRUE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_axis", "Axis_X"}}, reservations));
    EXPECT_FALSE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_channel", 1}}, reservations));
    addPulseRoleKeys(&reservations.roleKeys, "", 1, "pulse_out");
    EXPECT_TRUE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_channel", 1}}, reservations));
    EXPECT_FALSE(isPulseReserved({{"type", "axis_ref"}, {"at", "Y0"}}, reservations));
    EXPECT_TRUE(isPulseReserved({{"at", "%y000"}}, reservations));
    EXPECT_TRUE(isPulseReserved({{"var_name", "Y0"}}, reservations));

    const QJsonObject mark{{"name", "P"}, {"pulse_role", "pulse_out"}, {"pulse_axis", "x"}};
    const QJsonArray requirements{
        QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", 3}, {"varName", QJsonArray{mark, mark, QJsonObject{{"name", "A"}}}}}}},
        QJsonObject{{"io_kind", "do"}, {"varName", QJsonArray{mark}}}, 7, QJsonObject{{"note", 1}}};
    EXPECT_EQ(compact(filterPulseRequirements(requirements, reservations)),
              R"([{"require":{"io_kind":"di","points":1,"varName":[{"name":"A"}]}},7,{"note":1}])");
    EXPECT_EQ(compact(filterPulseRequirements(requirements, PulseReservations())), compact(requirements));
    EXPECT_EQ(compact(dropPulseReserved({QJsonObject{{"at", "Y0"}}, QJsonObject{{"at", "Y1"}}}, reservations)), R"([{"at":"Y1"}])");

    AddressSet labels;
    addPinPortLabel({{"port_label", " x3 "}}, &labels);
    addPinPortLabel({{"port_label", "X4"}, {"enabled", false}}, &labels);
    EXPECT_TRUE(containsAddress(labels, "X003"));
    EXPECT_FALSE(containsAddress(labels, "X4"));
    EXPECT_EQ(pinPortValue({{"port_value", 3}, {"enabled", false}}, false), 0);
    EXPECT_EQ(pinPortValue({{"port_value", 3}, {"enabled", false}}, true), 3);
}

TEST(PulseReservations, CounterPhaseAndParameterValues)
{
    menubase page;
    page.data.reset(new moduledata);
    MenuParameterPtr phase(new menuparameter(2));
    phase->name = "Operating_Phase";
    for (int value : {0, 2, 1})
        phase->allowedValues.append({ValueItemPtr(new valueitemtarget{QString::number(value), QString()}), value});
    page.data->parameters.append(phase);
    EXPECT_EQ(hscOperatingPhase(&page, "ab"), 1);
    EXPECT_EQ(hscOperatingPhase(&page, " single_with_dir "), 0);
    phase->allowedValues.erase(phase->allowedValues.begin() + 1, phase->allowedValues.end());
    EXPECT_EQ(hscOperatingPhase(&page, "abz"), 1);
    EXPECT_EQ(hscOperatingPhase(nullptr, "ab"), 1);
    EXPECT_TRUE(setPulseParamValue(&page, 1, "operating_phase", 3));
    EXPECT_EQ(phase->channelValue(1), 3);
    EXPECT_FALSE(setPulseParamValue(&page, 1, "missing", 3));
}

class InstalledQv110 : public HardwareOpsFixture
{
protected:
    void SetUp() override { setUpWithCatalog(QString()); }
};

TEST_F(InstalledQv110, AxisAndCounterFramesAreFoundOrMadeWithinTheirCapacity)
{
    QString code;
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(nullptr, 1, &code));
    EXPECT_EQ(code, "hardware_not_found");
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 0, &code));
    EXPECT_EQ(code, "hsp_channel_out_of_range_0");
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 5, &code));
    EXPECT_EQ(code, "hsp_channel_out_of_range_5");
    EXPECT_FALSE(HardwareConfigOps::checkCounterChannel(frame, 3, &code));
    EXPECT_EQ(code, "hsc_channel_out_of_range_3");
    code.clear();
    EXPECT_TRUE(HardwareConfigOps::checkPulseAxisChannel(frame, 4, &code));
    EXPECT_EQ(code, "");
    for (int axis = 1; axis <= 4; ++axis)
        ASSERT_NE(frame->axisFrameFor(axis, QString(), &code), nullptr) << code.toStdString();
    EXPECT_EQ(frame->axisFrameFor(2, QString(), &code), frame->findAxisFrame(2)) << "an existing axis is answered as it is";
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 2, &code));
    EXPECT_EQ(code, "hsp_channel_capacity_reached");

    HSCForm *counter = frame->hscFrameFor(2, QString(), &code);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->channelIndex(), 1);
    EXPECT_EQ(frame->hscFrameFor(2, QString(), &code), counter);
    EXPECT_EQ(frame->hscFrameFor(3, QString(), &code), nullptr);
    EXPECT_EQ(code, "hsc_channel_out_of_range_3");
}

class FixtureCpu : public HardwareOpsFixture
{
};

TEST_F(FixtureCpu, ACpuWithoutPulsePagesHasNoAxisChannels)
{
    QString code;
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 1, &code));
    EXPECT_EQ(code, "hsp_menubase_unavailable");
    EXPECT_EQ(frame->hscFrameFor(1, QString(), &code), nullptr);
    EXPECT_EQ(code, "hsc_menubase_unavailable");
}

} // namespace
