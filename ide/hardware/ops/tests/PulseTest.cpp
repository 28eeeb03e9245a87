/*
 * Checks how high-speed pulse outputs and counters claim roles, addresses and channels, and how
 * their settings reach the CPU's menus and the axis and counter frames. The reservation tests work
 * on plain JSON: names and pins from a document become keys and addresses, and whatever matches
 * them is filtered out of the requirements. The frame tests follow a value from the wizard into
 * the menu parameters, which are the store, and from there into the pages. Channels are numbered
 * from 1 in the JSON and in the frame calls, while the stored parameter values are indexed from 0.
 */
#include "OpsFixture.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/ops/PulseReservations.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HscConfig.h>

#include <QComboBox>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

TEST(PulseReservations, AxisKeysMarksAndFilters)
{
    const struct
    {
        // The key is lower case and loses the axis word with its separator: AXIS_B gives b and
        // A_AXIS gives a. MAX and Feeder hold no such word and stay whole, as does AXIS_#. An
        // empty name falls back to the channel, here 3, but a single blank gives an empty key.
        const char *text;
        int channel;
        const char *key;
    } keys[] = {{"x\u8f74", 0, "x"}, {"Y\u8f74", 0, "y"}, {"AXIS_B", 0, "b"}, {"MAX", 0, "max"},   {"AXIS_#", 0, "axis_#"},
                {"Axis-12", 0, "12"},     {"A_AXIS", 0, "a"},      {"Conveyor_X", 0, "x"}, {"AXIS 1", 0, "1"}, {"Axis", 0, "axis"},
                {"Feeder", 0, "feeder"},  {"", 3, "3"},            {" ", 0, ""}};
    for (const auto &c : keys)
        EXPECT_EQ(axisKey(QString::fromUtf8(c.text), c.channel), QString::fromUtf8(c.key)) << c.text;

    PulseReservations reservations;
    // Nothing is reserved yet, so a pulse role alone does not make an entry reserved.
    EXPECT_FALSE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_axis", "Axis_X"}}, reservations));
    addPulseRoleKeys(&reservations.roleKeys, "Axis_X", 0, "pulse_out");
    insertAddress("Y0", &reservations.addresses);
    EXPECT_TRUE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_axis", "Axis_X"}}, reservations));
    // The only role key so far was made from the name Axis_X, so an entry that gives just channel
    // 1 does not match until the next call adds that channel.
    EXPECT_FALSE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_channel", 1}}, reservations));
    addPulseRoleKeys(&reservations.roleKeys, "", 1, "pulse_out");
    EXPECT_TRUE(isPulseReserved({{"pulse_role", "pulse_out"}, {"pulse_channel", 1}}, reservations));
    // An axis_ref variable is exempt even though its address Y0 is reserved.
    EXPECT_FALSE(isPulseReserved({{"type", "axis_ref"}, {"at", "Y0"}}, reservations));
    // Addresses match whatever their case, percent sign or padding zeros, so %y000 is Y0. A
    // variable whose name reads as a reserved address counts as well.
    EXPECT_TRUE(isPulseReserved({{"at", "%y000"}}, reservations));
    EXPECT_TRUE(isPulseReserved({{"var_name", "Y0"}}, reservations));

    // The axis x meets the key made from Axis_X, so this variable is reserved.
    const QJsonObject mark{{"name", "P"}, {"pulse_role", "pulse_out"}, {"pulse_axis", "x"}};
    const QJsonArray requirements{
        QJsonObject{{"require", QJsonObject{{"io_kind", "di"}, {"points", 3}, {"varName", QJsonArray{mark, mark, QJsonObject{{"name", "A"}}}}}}},
        QJsonObject{{"io_kind", "do"}, {"varName", QJsonArray{mark}}}, 7, QJsonObject{{"note", 1}}};
    // Both marked variables leave the first requirement, whose points drop from 3 to 1 to match
    // the one name left. The second requirement has no variable left and goes entirely. The 7 and
    // the note have nothing to filter and pass through.
    EXPECT_EQ(compact(filterPulseRequirements(requirements, reservations)),
              R"([{"require":{"io_kind":"di","points":1,"varName":[{"name":"A"}]}},7,{"note":1}])");
    // With empty reservations the list comes back unchanged, marks included.
    EXPECT_EQ(compact(filterPulseRequirements(requirements, PulseReservations())), compact(requirements));
    EXPECT_EQ(compact(dropPulseReserved({QJsonObject{{"at", "Y0"}}, QJsonObject{{"at", "Y1"}}}, reservations)), R"([{"at":"Y1"}])");

    AddressSet labels;
    addPinPortLabel({{"port_label", " x3 "}}, &labels);
    // A pin switched off reserves no address, so X4 must be missing below.
    addPinPortLabel({{"port_label", "X4"}, {"enabled", false}}, &labels);
    EXPECT_TRUE(containsAddress(labels, "X003"));
    EXPECT_FALSE(containsAddress(labels, "X4"));
    // A disabled pin counts as port 0 unless the second argument tells the reader to ignore the
    // switch.
    EXPECT_EQ(pinPortValue({{"port_value", 3}, {"enabled", false}}, false), 0);
    EXPECT_EQ(pinPortValue({{"port_value", 3}, {"enabled", false}}, true), 3);
}

TEST(PulseReservations, CounterPhaseAndParameterValues)
{
    menubase page;
    page.data.reset(new moduledata);
    // The page and the test share this parameter, so later edits through phase are seen by the
    // calls that take the page.
    MenuParameterPtr phase(new menuparameter(2));
    phase->name = "Operating_Phase";
    for (int value : {0, 2, 1})
        phase->allowedValues.append({ValueItemPtr(new valueitemtarget{QString::number(value), QString()}), value});
    page.data->parameters.append(phase);
    EXPECT_EQ(hscOperatingPhase(&page, "ab"), 1);
    EXPECT_EQ(hscOperatingPhase(&page, " single_with_dir "), 0);
    // Only the value 0 stays allowed, yet abz still gives 1, and so does a null page.
    phase->allowedValues.erase(phase->allowedValues.begin() + 1, phase->allowedValues.end());
    EXPECT_EQ(hscOperatingPhase(&page, "abz"), 1);
    EXPECT_EQ(hscOperatingPhase(nullptr, "ab"), 1);
    // The parameter name is matched without regard to case, and 3 is stored although the allowed
    // list holds just 0: this call does not check the value.
    EXPECT_TRUE(setPulseParamValue(&page, 1, "operating_phase", 3));
    EXPECT_EQ(phase->channelValue(1), 3);
    EXPECT_FALSE(setPulseParamValue(&page, 1, "missing", 3));
}

// Runs on the installed catalogue, because the tests need a CPU with pulse and counter menus,
// which the CPU of the Rack4 data lacks.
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
    // The refused number is part of the code. Axis channels run from 1 to 4, so 0 and 5 are both
    // out of range, while counters already end before 3.
    EXPECT_EQ(code, "hsp_channel_out_of_range_0");
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 5, &code));
    EXPECT_EQ(code, "hsp_channel_out_of_range_5");
    EXPECT_FALSE(HardwareConfigOps::checkCounterChannel(frame, 3, &code));
    EXPECT_EQ(code, "hsc_channel_out_of_range_3");
    // Cleared so that the empty text below shows that an accepted channel writes no code.
    code.clear();
    EXPECT_TRUE(HardwareConfigOps::checkPulseAxisChannel(frame, 4, &code));
    EXPECT_EQ(code, "");
    for (int axis = 1; axis <= 4; ++axis)
        ASSERT_NE(frame->axisFrameFor(axis, QString(), &code), nullptr) << code.toStdString();
    EXPECT_EQ(frame->axisFrameFor(2, QString(), &code), frame->findAxisFrame(2)) << "an existing axis is answered as it is";
    // The check asks whether a further axis fits, so with four axes it refuses channel 2 as well.
    // axisFrameFor looks for an existing axis first and still answers for the same channel.
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 2, &code));
    EXPECT_EQ(code, "hsp_channel_capacity_reached");

    HSCForm *counter = frame->hscFrameFor(2, QString(), &code);
    ASSERT_NE(counter, nullptr);
    // Channel 2 has index 1.
    EXPECT_EQ(counter->channelIndex(), 1);
    EXPECT_EQ(frame->hscFrameFor(2, QString(), &code), counter);
    EXPECT_EQ(frame->hscFrameFor(3, QString(), &code), nullptr);
    EXPECT_EQ(code, "hsc_channel_out_of_range_3");
}

// Reads the value from the CPU's menu, not from a page widget. The menu must exist on this CPU,
// and the parameter name is matched with its case. A missing parameter records a failure and gives
// -1, so the comparison in the caller fails too.
int pageValue(const Module *cpu, const char *page, const char *name, int channel)
{
    const menubase *menu = cpu->findMenu(page);
    for (const MenuParameterPtr &parameter : menu->data->parameters) {
        if (parameter->name == QLatin1String(name))
            return parameter->channelValue(channel);
    }
    ADD_FAILURE() << "no parameter " << name;
    return -1;
}

TEST_F(InstalledQv110, AnAcceptedWizardWritesItsPinsAndNamesItsReferenceVariables)
{
    // Channel 2 appears twice, the second time without pins and with the name in capitals, and
    // channel 3 is marked as not accepted. The counter carries a clock_generator_input that its
    // wire mode ab does not use.
    const QJsonObject wizard = QJsonObject{
        {"hsp_outputs", QJsonArray{QJsonObject{{"channel", 2}, {"name", "Feeder"},
                                               {"pulse_out", QJsonObject{{"port_value", 3}, {"enabled", false}}},
                                               {"dir_out", QJsonObject{{"port_value", 4}, {"enabled", false}}},
                                               {"home_switch", QJsonObject{{"port_value", 5}}}},
                                   QJsonObject{{"channel", 2}, {"name", "FEEDER"}},
                                   QJsonObject{{"channel", 3}, {"accepted", false}}}},
        {"hsc_inputs", QJsonArray{QJsonObject{{"channel", 1}, {"wire_mode", "ab"},
                                              {"clock_generator_input", QJsonObject{{"port_value", 7}}},
                                              {"clock_a", QJsonObject{{"port_value", 1}}}, {"clock_b", QJsonObject{{"port_value", 2}}},
                                              {"trigger_input", QJsonObject{{"port_value", 6}}}}}}};
    QString error;
    ASSERT_TRUE(applyAcceptedPulseWizard(frame, wizard, &error)) << error.toStdString();
    ASSERT_NE(frame->findAxisFrame(2), nullptr);
    EXPECT_EQ(frame->findAxisFrame(3), nullptr) << "a refused output is left out";
    const int axis = frame->findAxisFrame(2)->axisIndex();
    // Entries are applied in order, and one without pins writes 0 for them, so the 3 of the first
    // entry is gone.
    EXPECT_EQ(pageValue(rack, "Pulse_config", "pulse_out", axis), 0) << "the second entry of channel 2 wrote its pins too";
    // The first entry alone: pulse_out ignores enabled, dir_out does not.
    applyAxisPins(rack->findMenu("Pulse_config"), axis, wizard["hsp_outputs"].toArray().first().toObject());
    EXPECT_EQ(pageValue(rack, "Pulse_config", "pulse_out", axis), 3);
    EXPECT_EQ(pageValue(rack, "Pulse_config", "dir_out", axis), 0);
    // home_switch gives no enabled key and its port is written, so a pin counts as on unless it is
    // switched off.
    EXPECT_EQ(pageValue(rack, "Pulse_config", "home_switch", axis), 5);

    const int counter = frame->findHscFrame(1)->channelIndex();
    // In mode ab the two clock pins are written and the generator and direction inputs stay 0,
    // although the wizard offers port 7 for the generator.
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "clock_generator_input", counter), 0);
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "direction_input", counter), 0);
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "clock_a", counter), 1);
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "clock_b", counter), 2);
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "trigger_input", counter), 6);
    // A wire mode outside the four names writes only the phase and the trigger.
    applyCounterWireMode(rack->findMenu("pulsecount_config"), counter,
                         {{"wire_mode", "AB"}, {"clock_a", QJsonObject{{"port_value", 1}}}, {"trigger_input", QJsonObject{{"port_value", 4}}}});
    // It held 1 after the wizard, so the call clears the clock pin instead of leaving the old one
    // in place. AB in capitals is not taken for ab.
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "clock_a", counter), 0);
    EXPECT_EQ(pageValue(rack, "pulsecount_config", "trigger_input", counter), 4);

    const QJsonArray references = pulseReferenceVariables(frame, wizard);
    // The two entries of channel 2 share one reference, the refused channel 3 gets none, and the
    // counter adds the second.
    ASSERT_EQ(references.size(), 2) << compact(references).toStdString();
    EXPECT_EQ(references[0].toObject()["name"], frame->findAxisFrame(2)->name());
    EXPECT_EQ(references[0].toObject()["type"], "AXIS_REF");
    EXPECT_EQ(references[1].toObject()["type"], "HSC_REF");
    // Without a frame to ask for its name, the reference is named after the channel: 3 gives
    // Axis3.
    EXPECT_EQ(compact(pulseReferenceVariables(nullptr, {{"hsp_outputs", QJsonArray{QJsonObject{{"channel", 3}}}}})),
              R"([{"comment":"Firmware high-speed pulse output axis channel 3 reference; motion control, servo stepper pulse output",)"
              R"("name":"Axis3","type":"AXIS_REF"}])");

    error.clear();
    EXPECT_FALSE(applyAcceptedPulseWizard(frame, {{"hsc_inputs", QJsonArray{QJsonObject{{"channel", 3}}}}}, &error));
    EXPECT_EQ(error, "hsc_channel_out_of_range_3") << "the counter check's own code survives";
    // A null frame makes the wizard succeed without doing anything, whereas the channel check
    // above reports hardware_not_found.
    EXPECT_TRUE(applyAcceptedPulseWizard(nullptr, wizard, &error));
}

// Parameters a channel parameter round set in the pulse menus show in the
// axis and counter pages, as one recorded change of each frame.
TEST_F(InstalledQv110, AChannelParameterRoundReloadsThePulseFramesOfItsChannels)
{
    QString code;
    HSPulseForm *axis = frame->axisFrameFor(2, QString(), &code);
    HSCForm *counter = frame->hscFrameFor(1, QString(), &code);
    ASSERT_TRUE(axis && counter) << code.toStdString();
    menubase *pulses = rack->findMenu("Pulse_config");
    menubase *counters = rack->findMenu("pulsecount_config");
    // The store alone, as the frame's parameter set leaves it: no page shows it yet.
    const auto store = [](menubase *menu, int channel, const char *name, int value) {
        for (const MenuParameterPtr &parameter : menu->data->parameters) {
            if (parameter->name == QLatin1String(name))
                parameter->channelValues[channel].value = value;
        }
    };
    // Taken after the frames were made, so whatever their creation recorded is not counted below.
    const int axisSteps = axis->stack()->count(), counterSteps = counter->stack()->count();
    store(pulses, axis->axisIndex(), "pulse_out", 3);
    store(counters, counter->channelIndex(), "operating_phase", 1);
    // If the pages showed the new values already, the comparisons after the reload would prove
    // nothing.
    ASSERT_NE(axis->hardwarePage()->pulse_out->currentData().toInt(), 3);
    ASSERT_NE(counter->page()->operating_phase->currentData().toInt(), 1);
    // The group matches despite its blanks and capitals. The page ends at 3, the stored value, so
    // the Y2 in params is not what the reload writes; the entry just names the channel.
    const QJsonObject pulseEntry{{"slot", 0}, {"group", " PULSE_CONFIG "}, {"channel", 2}, {"params", QJsonObject{{"pulse_out", "Y2"}}}};
    // Other slots and channel 0 are not pulse channels; a second entry of channel 2 is the same reload.
    HardwareConfigOps::refreshPulseFrames(
        frame, {pulseEntry, pulseEntry, QJsonObject{{"slot", 1}, {"group", "Pulse_config"}, {"channel", 1}},
                QJsonObject{{"slot", 0}, {"group", "Pulsecount_Config"}, {"channel", 1}},
                QJsonObject{{"slot", 0}, {"group", "pulsecount_config"}, {"channel", 0}}, 7});
    EXPECT_EQ(axis->hardwarePage()->pulse_out->currentData().toInt(), 3);
    // Two entries for channel 2 give one undo step, and the bare 7 at the end of the list is
    // passed over.
    EXPECT_EQ(axis->stack()->count(), axisSteps + 1);
    EXPECT_EQ(counter->page()->operating_phase->currentData().toInt(), 1);
    EXPECT_EQ(counter->stack()->count(), counterSteps + 1);

    // An entry of another group, or of a channel without frame, reloads nothing.
    store(pulses, axis->axisIndex(), "pulse_out", 2);
    HardwareConfigOps::refreshPulseFrames(frame, {QJsonObject{{"slot", 0}, {"group", "AI Config"}, {"channel", 2}},
                                                  QJsonObject{{"slot", 0}, {"group", "Pulse_config"}, {"channel", 4}}});
    EXPECT_EQ(axis->hardwarePage()->pulse_out->currentData().toInt(), 3);
    EXPECT_EQ(axis->stack()->count(), axisSteps + 1);
    // Passes if it returns: a null frame has nothing to reload.
    HardwareConfigOps::refreshPulseFrames(nullptr, {pulseEntry});
}

TEST(PulseReservations, TheDocumentsWizardAndPulseBlocksReserveRolesAndPins)
{
    // The first pulse block has no name and takes Lift from varName; the second brings its own.
    // Neither states a channel, so their place in the list serves as channel 1 and 2.
    const QJsonObject document{
        {"pulse_wizard", QJsonObject{{"hsp_outputs", QJsonArray{QJsonObject{{"name", "Axis_X"}, {"channel", 1},
                                                                            {"near_switch", QJsonObject{{"port_label", "X6"}}},
                                                                            {"dir_out", QJsonObject{{"port_label", "Y1"}, {"enabled", true}}}}}}}},
        {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"varName", QJsonArray{"Lift"}},
                                                {"hsp", QJsonArray{QJsonObject{{"near_switch", "x7"}, {"pulse_out", "AUTO"}},
                                                                   QJsonObject{{"name", " Z "}, {"home_switch", QJsonObject{{"port_label", "X10"}}}}}}}}}};
    const PulseReservations reservations = pulseReservations(document);
    // Each role is reserved under the axis name and under the channel number, so an entry that
    // gives either one is caught.
    for (const char *key : {"x|dir_out", "1|dir_out", "x|near_switch", "lift|near_switch", "1|near_switch", "z|home_switch", "2|home_switch"})
        EXPECT_TRUE(reservations.roleKeys.contains(key)) << key;
    // A pin set to AUTO has no address yet and reserves neither its role nor, as checked further
    // down, an address.
    EXPECT_FALSE(reservations.roleKeys.contains("lift|pulse_out"));
    EXPECT_TRUE(containsAddress(reservations.addresses, "Y001"));
    EXPECT_TRUE(containsAddress(reservations.addresses, "X007")) << "a pulse block's near_switch reserves its address";
    EXPECT_FALSE(containsAddress(reservations.addresses, "X6")) << "a wizard output's near_switch does not";
    // X10 equals X010 but not X8: the digits are compared as written, without converting between
    // number bases.
    EXPECT_TRUE(containsAddress(reservations.addresses, "X8") == false && containsAddress(reservations.addresses, "X010"));
    EXPECT_FALSE(reservations.addresses.contains("AUTO"));

    // The function collects the reservations from the document it is given, so the wizard has to
    // be part of it.
    const QJsonObject stripped = stripPulseReserved(QJsonObject{
        {"pulse_wizard", document["pulse_wizard"]},
        {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_npn"},
                                                {"varName", QJsonArray{QJsonObject{{"name", "D"}, {"pulse_role", "dir_out"}, {"pulse_axis", "X"}}, "Lamp"}}}}},
        {"user-variables", QJsonArray{QJsonObject{{"name", "Y1"}}, QJsonObject{{"name", "Keep"}}}},
        {"requirement_mappings", QJsonArray{QJsonObject{{"var_name", "L"}, {"at", "y001"}}}}});
    // D goes because its axis X and role dir_out are reserved by the wizard. The requirement had
    // no points and gets 1 for the Lamp that stays.
    EXPECT_EQ(compact(stripped["requirements"]), R"([{"io_kind":"do_npn","points":1,"varName":["Lamp"]}])");
    EXPECT_EQ(compact(stripped["user-variables"]), R"([{"name":"Keep"}])");
    // The list is emptied but its key stays in the document; y001 is the wizard's Y1.
    EXPECT_EQ(compact(stripped["requirement_mappings"]), "[]");
    // With no pulse data in the document nothing is reserved, and the odd entry 1 survives.
    EXPECT_EQ(compact(stripPulseReserved({{"requirements", QJsonArray{1}}})), R"({"requirements":[1]})");
}

// Keeps the default Rack4 set-up, the counterpart to the installed catalogue above.
class FixtureCpu : public HardwareOpsFixture
{
};

TEST_F(FixtureCpu, ACpuWithoutPulsePagesHasNoAxisChannels)
{
    QString code;
    // Channel 1 would be in range on the installed CPU; here the missing menu is what refuses it,
    // under a code of its own.
    EXPECT_FALSE(HardwareConfigOps::checkPulseAxisChannel(frame, 1, &code));
    EXPECT_EQ(code, "hsp_menubase_unavailable");
    // Asking for a counter frame makes none when the CPU has no counter menu, and the code tells
    // this apart from a bad channel.
    EXPECT_EQ(frame->hscFrameFor(1, QString(), &code), nullptr);
    EXPECT_EQ(code, "hsc_menubase_unavailable");
}

} // namespace
