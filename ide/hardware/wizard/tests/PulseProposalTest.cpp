/*
 * Checks how a proposal's JSON is turned into pulse channels and port requests, without any
 * hardware: the menus passed here are null. channelEntries splits the requirements into one entry
 * per channel, readPortIntent reads the wish for a single role, and collectAxisRoleRequests and
 * validateCounterRequest turn an entry into the list of ports to allocate. Each request tells
 * through inPass at which stage its port is granted. stripPulseRequirements works on the same
 * proposal from the other side and takes the pulse parts out of it.
 */
#include <hardware/wizard/PulseWizardProposal.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QStringList names(const QJsonArray &entries)
{
    QStringList list;
    for (const QJsonValue &entry : entries)
        list << entry.toObject().value("name").toString();
    return list;
}

TEST(PulseProposal, ChannelEntriesAndCounts)
{
    struct Case
    {
        // Kinds are compared trimmed and in any case, and points of 0 or 2.5 count as 1. In the
        // row with "Spindle", the name in "hsp" wins over the "x" of "varName" for channel 1,
        // while channel 2 takes its own from "varName", trimmed.
        const char *proposal;
        PulseKindGroup group;
        // The count and the entries can differ, so each has its own expectation: 1 page but 3
        // entries where "require" holds the kind without the points.
        int count;
        QStringList names;
    } cases[] = {
        {R"({"slots": [], "requirements": [{"require": {"io_kind": "DO_PULSE", "points": 2}}]})", PulseKindGroup::Axes, 2,
         {"Axis1", "Axis2"}},
        {R"({"requirements": [{"io_kind": "do_pwm", "points": 0}]})", PulseKindGroup::Axes, 1, {"Axis1"}},
        {R"({"requirements": [{"io_kind": "do_pulse", "points": 2.5}]})", PulseKindGroup::Axes, 1, {"Axis1"}},
        {R"({"requirements": [{"io_kind": "do_pulse", "points": 2, "varName": ["x", {"name": " Spindle "}],
             "hsp": {"name": "Feed", "pulse_out": "Y1"}}]})",
         PulseKindGroup::Axes, 2, {"Feed", "Spindle"}},
        {R"({"requirements": [{"io_kind": "do_pulse", "points": 2, "hsp": {"name": "Feed"}}]})", PulseKindGroup::Axes, 2,
         {"Feed", "Axis2"}},
        // The numbering restarts with every requirement; counters are not axes.
        {R"({"requirements": [{"io_kind": "do_pulse"}, {"io_kind": "do_pwm"}, {"io_kind": "di_hsc"}]})",
         PulseKindGroup::Axes, 2, {"Axis1", "Axis1"}},
        {R"({"requirements": [{"io_kind": " DI_Encoder ", "points": 2, "hsc": [{"wire_mode": "ab"}, 7]}]})",
         PulseKindGroup::Counters, 2, {"HSC1", "HSC2"}},
        // "slots" is read first and the other lists only when it yields nothing.
        {R"({"slots": [{"io_kind": "di_hsc"}], "requirements": [{"io_kind": "di_hsc", "points": 3}]})",
         PulseKindGroup::Counters, 1, {"HSC1"}},
        {R"({"slots": [{"io_kind": "di"}], "io_requirements": [{"io_kind": "di_frequency"}]})", PulseKindGroup::Counters,
         1, {"HSC1"}},
        // The kind in "require" without its points: one page, but the entry's own points give the channel entries.
        {R"({"requirements": [{"require": {"io_kind": "do_pulse"}, "points": 3}]})", PulseKindGroup::Axes, 1,
         {"Axis1", "Axis2", "Axis3"}},
        {R"({"requirements": "none", "slots": [5, "x"]})", PulseKindGroup::Axes, 0, {}},
    };
    for (const Case &c : cases) {
        const QJsonObject proposal = json(c.proposal);
        EXPECT_EQ(requestedChannelCount(proposal, c.group), c.count) << c.proposal;
        EXPECT_EQ(names(channelEntries(proposal, c.group)), c.names) << c.proposal;
    }
    // Index 3 is the row with "Spindle"; a row added before it shifts the index. A single "hsp"
    // object, not a list, belongs to the first channel alone, so the second gets no pulse_out.
    const QJsonArray axes = channelEntries(json(cases[3].proposal), PulseKindGroup::Axes);
    EXPECT_EQ(axes.at(0).toObject().value("pulse_out").toString(), QStringLiteral("Y1"));
    EXPECT_FALSE(axes.at(1).toObject().contains("pulse_out"));
}

TEST(PulseProposal, PortIntentOfEveryJsonForm)
{
    struct Case
    {
        const char *entry;
        // False just for a missing key or a JSON false. Null, an empty string, an object and an
        // array all count as a wish.
        bool given;
        bool automatic;
        // Filled for explicit ports, trimmed but with its case kept. A number becomes text, 3
        // giving "3", and 3.5, which is not whole, gives "0".
        const char *port;
    } cases[] = {
        {R"({})", false, false, ""},
        {R"({"r": false})", false, false, ""},
        {R"({"r": true})", true, true, ""},
        {R"({"r": 3})", true, false, "3"},
        {R"({"r": 3.5})", true, false, "0"},
        {R"({"r": "AUTO"})", true, true, ""},
        {R"({"r": " auto "})", true, true, ""},
        {R"({"r": ""})", true, true, ""},
        {R"({"r": null})", true, true, ""},
        {R"({"r": {"port": "X1"}})", true, true, ""},
        {R"({"r": ["X1"]})", true, true, ""},
        {R"({"r": " y1 "})", true, false, "y1"},
    };
    for (const Case &c : cases) {
        const PortIntent intent = readPortIntent(json(c.entry), "r");
        EXPECT_EQ(intent.given, c.given) << c.entry;
        EXPECT_EQ(intent.automatic, c.automatic) << c.entry;
        EXPECT_EQ(intent.port, QString::fromLatin1(c.port)) << c.entry;
    }
}

// Writes each request as role:port, with "auto" for an automatic one, "?" for one not given and
// "!" for a pulse output, so "pulse_out:auto!" is an automatic pulse output.
QStringList describe(const QList<RolePortRequest> &requests)
{
    QStringList list;
    for (const RolePortRequest &r : requests)
        list << QStringLiteral("%1:%2%3%4").arg(r.role, r.automatic ? "auto" : r.port, r.given ? "" : "?",
                                               r.isPulseOutput ? "!" : "");
    return list;
}

TEST(PulseProposal, AxisRequestsTakeThePulseOutputAndTheNamedRoles)
{
    QList<RolePortRequest> requests;
    collectAxisRoleRequests(nullptr, json(R"({"pulse_out": false, "home_switch": "X3", "dir_out": true,
                                              "output_Enable": false})"),
                            &requests);
    // Appends to the list of the first call. There pulse_out was false and still gave an automatic
    // request, since an axis cannot do without it, while output_Enable false gave none.
    collectAxisRoleRequests(nullptr, json(R"({"pulse_out": "Y2"})"), &requests);
    EXPECT_EQ(describe(requests), QStringList({"pulse_out:auto!", "dir_out:auto", "home_switch:X3", "pulse_out:Y2!"}));
    // Pass 0 holds explicit ports, pass 1 automatic pulse outputs and pass 2 the other automatic
    // roles, so a port asked for by name is not lost to an automatic pick.
    EXPECT_TRUE(requests.at(2).inPass(0));
    EXPECT_TRUE(requests.at(0).inPass(1));
    EXPECT_TRUE(requests.at(1).inPass(2));
    EXPECT_FALSE(requests.at(1).inPass(1));
    EXPECT_FALSE(requests.at(3).inPass(1));
}

TEST(PulseProposal, CounterWireModes)
{
    struct Case
    {
        const char *entry;
        bool valid;
        // What the mode needs is requested even when the entry says false or nothing, as with the
        // clock of single_with_dir. A refused mode leaves the list empty, although clock_a was
        // named.
        QStringList requests;
    } cases[] = {
        {R"({})", true, {"clock_generator_input:auto"}},
        {R"({"wire_mode": " AB ", "clock_b": "X4"})", true, {"clock_a:auto", "clock_b:X4"}},
        {R"({"wire_mode": "abz", "trigger_input": "auto"})", true, {"clock_a:auto", "clock_b:auto", "trigger_input:auto"}},
        {R"({"wire_mode": "single_with_dir", "clock_generator_input": false})", true,
         {"clock_generator_input:auto", "direction_input:auto"}},
        {R"({"wire_mode": "Quadrature", "clock_a": "X1"})", false, {}},
    };
    for (const Case &c : cases) {
        QList<RolePortRequest> requests;
        QString error = "untouched";
        PulsePortError detail;
        EXPECT_EQ(validateCounterRequest(nullptr, json(c.entry), &requests, &error, &detail), c.valid) << c.entry;
        EXPECT_EQ(describe(requests), c.requests) << c.entry;
        if (c.valid) {
            EXPECT_EQ(error, QStringLiteral("untouched"));
            continue;
        }
        // The mode is reported in lower case, "Quadrature" as 'quadrature', and not as it was
        // written.
        EXPECT_EQ(error, QStringLiteral("Invalid HSC wire_mode 'quadrature'. Use: single_phase, single_with_dir, ab, abz"));
        EXPECT_EQ(detail.code, QStringLiteral("invalid_wire_mode"));
        EXPECT_EQ(detail.field, QStringLiteral("wire_mode"));
        EXPECT_EQ(detail.value, QStringLiteral("quadrature"));
        EXPECT_EQ(detail.allowed, QStringList({"single_phase", "single_with_dir", "ab", "abz"}));
        EXPECT_EQ(detail.message, error);
    }
    QString error = "untouched";
    // Without a detail object the refusal shows in the return value alone and the error text is
    // left as it was.
    EXPECT_FALSE(validateCounterRequest(nullptr, json(R"({"wire_mode": "bad"})"), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
}

TEST(PulseProposal, StrippedProposalKeepsEverythingButThePulseRequirements)
{
    // Variables go when they carry the name of a removed requirement in any case: "Spindle_PWM"
    // takes out "spindle_pwm" and "Wheel" takes out the object "WHEEL". "Other" stays, though it
    // is the second varName of a removed requirement.
    const QJsonObject proposal = json(R"({
        "mode": "propose",
        "slots": [{"require": {"io_kind": "di_hsc"}}, {"io_kind": "do_pulse"}, {"require": {"io_kind": "di"}}],
        "requirements": [{"io_kind": "do_pwm", "varName": ["Spindle_PWM", {"name": "Other"}]},
                         {"require": {"io_kind": " DI_HSC ", "var_name": "Wheel"}}, {"io_kind": "di", "points": 8}],
        "user-variables": ["spindle_pwm", {"name": "WHEEL"}, {"name": ""}, "Other", "Speed"],
        "io_role_bindings": {"x": 1}})");
    const QJsonObject stripped = stripPulseRequirements(proposal);
    // "slots" is filtered by the kind in "require" only.
    EXPECT_EQ(stripped.value("slots").toArray(),
              QJsonArray({json(R"({"io_kind": "do_pulse"})"), json(R"({"require": {"io_kind": "di"}})")}));
    EXPECT_EQ(stripped.value("requirements").toArray(), QJsonArray({json(R"({"io_kind": "di", "points": 8})")}));
    EXPECT_EQ(stripped.value("user-variables").toArray(), QJsonArray({json(R"({"name": ""})"), "Other", "Speed"}));
    EXPECT_FALSE(stripped.contains("io_role_bindings"));
    EXPECT_FALSE(stripped.contains("io_requirements"));
    EXPECT_EQ(stripped.value("mode").toString(), QStringLiteral("propose"));

    // The removed requirement has no name, so the variables come through as they were, including
    // the 5.
    const QJsonObject unnamed = json(R"({"requirements": [{"io_kind": "do_pulse"}], "user-variables": ["a", 5]})");
    const QJsonObject kept = stripPulseRequirements(unnamed);
    EXPECT_EQ(kept.value("user-variables"), unnamed.value("user-variables"));
    EXPECT_EQ(kept.value("slots").toArray(), QJsonArray());
    EXPECT_EQ(kept.value("requirements").toArray(), QJsonArray());
}

} // namespace
