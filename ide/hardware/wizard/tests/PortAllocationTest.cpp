/*
 * Checks how pulse requirements in a JSON proposal are weighed against the channel capacity and
 * the port catalogs of a configured PLC. The tests go from the outside in: checkPulseProposal
 * judges a whole proposal, pickFreePort and resolvePortRequest settle one role, and
 * resolvePulseProposalPorts settles the roles of several channels together. What links the steps
 * is a set of port labels in use, which starts from pulsePortsInUse(frame) or a literal and grows
 * with each port that is granted. Refusals are checked through the return value, the message and
 * the structured detail.
 */
#include <hardware/wizard/PulsePortAllocation.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/frame/tests/SpecialFunctionsFixture.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>

#include <PrintQt.h>

#include <QComboBox>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object instead of an error, so a typo in a literal turns
// the case into a proposal without requirements.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A QV110: four axes on Y0..Y3, two counters, companion signals on Y0..Y7 and X0..X7.
class PortAllocation : public SpecialFunctionsFixture
{
protected:
    const menubase *pulses() const { return cpuPulseMenu(frame, "Pulse_config"); }
    void addAxes(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(newAxis(), nullptr);
    }
};

TEST_F(PortAllocation, CapacityAndPortsOfWholeProposals)
{
    const char *twoAxes = R"({"requirements": [{"io_kind": "do_pulse", "points": 2}]})";
    // The last row exceeds both groups, 2 axes against 1 left and 3 counters against 2, and
    // expects the axis message, so axes are checked first.
    struct Case
    {
        bool withHardware;
        // The total wanted for the row, not the number to add. Axes are not removed within the
        // test, so this number must not go down from row to row.
        int existingAxes;
        const char *proposal;
        const char *code;
        const char *field;
        const char *message;
    } cases[] = {
        {false, 0, R"({"requirements": [{"io_kind": "di", "points": 4}]})", "", "", ""},
        {false, 0, R"({"requirements": [{"io_kind": "do_pulse"}]})", "capacity_exceeded", "pulse_out",
         "This PLC has 0 remaining high-speed pulse output channel(s), but the propose requests 1."},
        {true, 0, R"({"requirements": [{"io_kind": "di_encoder", "points": 3}]})", "capacity_exceeded",
         "clock_generator_input", "This PLC has 2 remaining high-speed counter channel(s), but the propose requests 3."},
        {true, 0, R"({"requirements": [{"io_kind": "do_pulse", "points": 2, "hsp": [{"pulse_out": "Y1"}, {"pulse_out": " y1 "}]}]})",
         "port_already_taken", "pulse_out",
         "Port 'Y1' for pulse_out is already taken by another pulse channel or IO variable."},
        {true, 0, R"({"requirements": [{"io_kind": "do_pulse", "hsp": {"pulse_out": " y3 "}}]})", "", "", ""},
        // A number is looked up among the labels, never among the values.
        {true, 0, R"({"requirements": [{"io_kind": "do_pulse", "hsp": {"pulse_out": 2}}]})", "port_not_in_catalog",
         "pulse_out", "Invalid port '2' for pulse_out. Available: Y0, Y1, Y2, Y3"},
        {true, 0, R"({"requirements": [{"io_kind": "di_hsc", "hsc": {"trigger_input": "Z9"}}]})", "port_not_in_catalog",
         "trigger_input", "Invalid port 'Z9' for trigger_input. Available: X0, X1, X2, X3, X4, X5, X6, X7"},
        {true, 0, R"({"requirements": [{"io_kind": "di_hsc", "hsc": {"wire_mode": "x4"}}]})", "invalid_wire_mode",
         "wire_mode", "Invalid HSC wire_mode 'x4'. Use: single_phase, single_with_dir, ab, abz"},
        // The counter's explicit clock claims X0 before the axis's automatic home switch asks for it.
        {true, 0, R"({"requirements": [{"io_kind": "do_pulse", "hsp": {"home_switch": true}},
                                       {"io_kind": "di_hsc", "hsc": {"clock_generator_input": "X0"}}]})", "", "", ""},
        // Rows from here on run with three configured axes.
        {true, 3, R"({"requirements": [{"io_kind": "do_pulse"}]})", "", "", ""},
        {true, 3, twoAxes, "capacity_exceeded", "pulse_out",
         "This PLC has 1 remaining high-speed pulse output channel(s), but the propose requests 2."},
        {true, 3, R"({"requirements": [{"io_kind": "do_pulse", "points": 2}, {"io_kind": "di_hsc", "points": 3}]})",
         "capacity_exceeded", "pulse_out",
         "This PLC has 1 remaining high-speed pulse output channel(s), but the propose requests 2."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposal);
        // Adds just the difference: the first row for 3 axes adds 3 - 0, the following ones add 3
        // - 3 and keep the same axes.
        if (c.withHardware)
            addAxes(c.existingAxes - existingAxisCount(frame));
        // Both outputs start with a marker, so an accepted proposal proves that it writes neither
        // of them.
        QString error = "untouched";
        PulsePortError detail;
        detail.code = "untouched";
        const bool ok = checkPulseProposal(json(c.proposal), c.withHardware ? frame : nullptr, &error, &detail);
        EXPECT_EQ(ok, QString(c.code).isEmpty());
        EXPECT_EQ(error, ok ? QStringLiteral("untouched") : QString(c.message));
        EXPECT_EQ(detail.code, ok ? QStringLiteral("untouched") : QString(c.code));
        if (!ok) {
            EXPECT_EQ(detail.field, QString(c.field));
            EXPECT_EQ(detail.message, error);
        }
    }
}

TEST_F(PortAllocation, ErrorDetailsOfRefusedPorts)
{
    QString error;
    PulsePortError detail;
    EXPECT_FALSE(checkPulseProposal(json(R"({"requirements": [{"io_kind": "do_pulse", "points": 5}]})"), frame, &error,
                                    &detail));
    // Running out of channels (5 asked, 4 present) is no single port's fault, so value stays empty
    // while allowed still lists the pulse output labels.
    EXPECT_TRUE(detail.value.isEmpty());
    EXPECT_EQ(detail.allowed, QStringList({"Y0", "Y1", "Y2", "Y3"}));
    EXPECT_FALSE(checkPulseProposal(json(R"({"requirements": [{"io_kind": "do_pulse", "hsp": {"dir_out": " q7 "}}]})"),
                                    frame, &error, &detail));
    // A text without a match in the catalog is reported trimmed but in its own case. A matched one
    // is reported by its catalog label, as " y1 " is by Y1.
    EXPECT_EQ(detail.value, QStringLiteral("q7"));
    EXPECT_EQ(detail.allowed.size(), 8);
}

TEST_F(PortAllocation, FreePortPickPrefersTheDefaultThenTheLowestValue)
{
    struct Case
    {
        const char *role;
        // dir_out defaults to Y4. With Y4 taken the lowest value wins, Y0; with Y4, Y0 and Y2
        // taken it is Y1.
        QSet<QString> inUse;
        const char *label;
    } cases[] = {
        {"dir_out", {}, "Y4"},
        {"dir_out", {"Y4"}, "Y0"},
        {"dir_out", {"Y4", "Y0", "Y2"}, "Y1"},
        {"pulse_out", {"Y0", "Y1", "Y2", "Y3"}, ""},
        {"missing", {}, ""},
    };
    for (const Case &c : cases) {
        const PortOption option = pickFreePort(pulses(), c.role, c.inUse);
        EXPECT_EQ(option.text, QString(c.label)) << c.role;
        // A value of 0 means that no port was found, which works because port values start at 1,
        // for Y0.
        EXPECT_EQ(option.value == 0, QString(c.label).isEmpty()) << c.role;
    }
    EXPECT_EQ(freePortText(pulses(), "pulse_out", {"Y0", "Y2"}), QStringLiteral("Y1, Y3"));
    EXPECT_EQ(portCatalogText(pulses(), "pulse_out"), QStringLiteral("Y0, Y1, Y2, Y3"));
    EXPECT_TRUE(portCatalogText(nullptr, "pulse_out").isEmpty());
}

TEST_F(PortAllocation, ResolvedRequestsAndTheSetTheyFill)
{
    QSet<QString> inUse{"Y0"};
    // The braces hold given, automatic and port. The flag after them makes the role mandatory,
    // which also leaves "enabled" out of the result. Y0 is taken, so Y1 with value 2 is granted.
    const QJsonObject out = resolvePortRequest(pulses(), "pulse_out", {true, true, {}}, true, &inUse);
    EXPECT_EQ(out, json(R"({"port_label": "Y1", "port_value": 2})"));
    const QJsonObject dir = resolvePortRequest(pulses(), "dir_out", {true, false, " y6 "}, false, &inUse);
    EXPECT_EQ(dir, json(R"({"enabled": true, "port_label": "Y6", "port_value": 7})"));
    // Granted ports were added to the set under their catalog labels, so " y6 " appears as Y6.
    EXPECT_EQ(inUse, QSet<QString>({"Y0", "Y1", "Y6"}));
    // An optional role the channel does not ask for takes nothing.
    EXPECT_EQ(resolvePortRequest(pulses(), "home_switch", {}, false, &inUse), json(R"({"enabled": false})"));
    QString error;
    PulsePortError detail;
    inUse << "Y2" << "Y3";
    // An empty intent still asks for a port here because the role is mandatory, unlike the home
    // switch above.
    EXPECT_TRUE(resolvePortRequest(pulses(), "pulse_out", {}, true, &inUse, &error, &detail).isEmpty());
    EXPECT_EQ(error, QStringLiteral("No available port for pulse_out"));
    EXPECT_EQ(detail.code, QStringLiteral("capacity_exceeded"));
    // The refusal adds nothing: Y0, Y1, Y6, Y2 and Y3 are the five.
    EXPECT_EQ(inUse.size(), 5);
}

TEST_F(PortAllocation, AutomaticPulseOutputsComeBeforeEarlierCompanionSignals)
{
    // Axis 1's automatic direction and axis 2's automatic pulse output compete for Y1, the last free port.
    const QJsonObject proposal = json(R"({"requirements": [{"io_kind": "do_pulse", "points": 2,
        "hsp": [{"pulse_out": "Y0", "dir_out": "auto"}, {}]}]})");
    const QSet<QString> inUse{"Y2", "Y3", "Y4", "Y5", "Y6", "Y7"};
    QString error;
    PulsePortError detail;
    // Explicit ports go first and take Y0, then the automatic pulse outputs, where axis 2 gets Y1,
    // and the automatic companions last, which leaves none for axis 1's direction. The counter
    // menu may be null here as no counter is requested.
    EXPECT_FALSE(resolvePulseProposalPorts(proposal, pulses(), nullptr, inUse, &error, &detail));
    EXPECT_EQ(error, QStringLiteral("No available port for dir_out"));
    EXPECT_EQ(detail.field, QStringLiteral("dir_out"));
    EXPECT_EQ(inUse.size(), 6);
}

TEST_F(PortAllocation, PortsOfConfiguredAxesAreNeitherPickedNorGiven)
{
    HSPulseForm *axis = newAxis();
    ASSERT_NE(axis, nullptr);
    choose(axis->hardwarePage()->pulse_out, 1);
    axis->commitChange(false);
    ASSERT_TRUE(pulsePortsInUse(frame).contains("Y0"));
    QString error;
    EXPECT_FALSE(checkPulseProposal(json(R"({"requirements": [{"io_kind": "do_pulse", "hsp": {"pulse_out": "y0"}}]})"),
                                    frame, &error));
    EXPECT_EQ(error, QStringLiteral("Port 'Y0' for pulse_out is already taken by another pulse channel or IO variable."));
    QSet<QString> inUse = pulsePortsInUse(frame);
    EXPECT_EQ(resolvePortRequest(pulses(), "pulse_out", {}, true, &inUse).value("port_label").toString(),
              QStringLiteral("Y1"));

    // A configured counter's clock likewise.
    ASSERT_NE(newCounter(), nullptr);
    ASSERT_TRUE(pulsePortsInUse(frame).contains("X0"));
    EXPECT_FALSE(checkPulseProposal(json(R"({"requirements": [{"io_kind": "di_hsc", "hsc": {"clock_generator_input": "X0"}}]})"),
                                    frame, &error));
    EXPECT_EQ(error, QStringLiteral("Port 'X0' for clock_generator_input is already taken by another pulse channel or IO variable."));
    // resolvePortRequest adds to the set it is given, so this pick starts from a fresh reading of
    // the frame, which also has to include the counter configured in between.
    inUse = pulsePortsInUse(frame);
    EXPECT_NE(resolvePortRequest(cpuPulseMenu(frame, "pulsecount_config"), "clock_generator_input", {true, true, {}}, false, &inUse)
                  .value("port_label")
                  .toString(),
              QStringLiteral("X0"));
}

} // namespace
