// The build's view of a saved hardware configuration: what the counters and the enabled interrupt rows
// assign, and the axes that cannot run, from elements as the frame saves them and from damaged ones.
#include <hardware/doc/HardwareBuildChecks.h>
#include <hardware/doc/HardwareCatalogLimits.h>

#include <QDomDocument>

#include <algorithm>
#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The interrupt programs of a PLC by their ids.
QString programOfId(int id)
{
    // Ids 16 and 17 are the only ones with a program. Any other, such as the 40 a case below binds
    // a counter to, gives an empty name, and a counter whose id has an empty name is expected to
    // assign nothing.
    switch (id) {
    case 16:
        return QStringLiteral("Tick");
    case 17:
        return QStringLiteral("Edge");
    default:
        return QString();
    }
}

// A CPU as the shipped catalogue has it: axis pages whose velocities range over 0..100000, eight interrupt inputs.
HardwareCatalogLimits cpuLimits()
{
    HardwareCatalogLimits limits;
    limits.pulsePages = true;
    // The keys are the names of the two velocity elements in the saved hardware. A velocity whose
    // key is absent is still read, but within other bounds: the unbound case further down gets
    // 99.99 from a saved 500.
    limits.pulseRanges = {{"start_velociy", {0, 100000}}, {"max_verlocity", {0, 100000}}};
    limits.interruptInputs = 8;
    return limits;
}

// Malformed text is reported together with the text itself, but the helper still goes on to read:
// it returns a value, and the ASSERT macros can only be used in functions that return void. The
// parsed document ends with the call, so the settings are used after their XML is gone.
HardwareBuildSettings read(const char *hardware, const HardwareCatalogLimits &limits = cpuLimits())
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QByteArray(hardware))) << hardware;
    return readHardwareBuildSettings(document.documentElement(), limits, programOfId);
}

// Gives each error as the axis name, a space and the error's text. The callback supplies the name
// used inside the text: an axis with a label becomes Axis1(Feed), one without stays Axis1. An
// expected line therefore holds the name twice, first plain and then as the callback built it.
QStringList axisErrors(const HardwareBuildSettings &settings)
{
    QStringList texts;
    for (const AxisSettingError &error :
         impossibleAxisSettings(settings, [](const HardwareBuildSettings::Axis &axis) {
             return axis.label.isEmpty() ? axis.name : axis.name + "(" + axis.label + ")";
         }))
        texts << error.axisName + " " + error.text;
    return texts;
}

} // namespace

// The lists are compared whole, so order counts as well as content: the counters' programs come
// before the rows' programs, and within a row the rising edge's before the falling edge's.
TEST(HardwareBuildChecks, TheCountersAndEnabledRowsAssignTheirPrograms)
{
    struct Case
    {
        const char *name;
        const char *hardware;
        QStringList assigned;
    };
    // In the second case the counter's id 16 goes through programOfId and becomes Tick, while the
    // row's two texts are taken as they stand. That is why '*Do Run' is expected although
    // programOfId knows no such name. An empty edge adds nothing, not an empty entry: the row with
    // only srcdown filled gives just Edge.
    const Case cases[] = {
        {"nothing configured", "<hardware/>", {}},
        {"a counter bound to an interrupt, a row on both edges",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><inqr_id value='16'/></HscConfig></hsc_item></Hsc>"
         "<interrupte_config><inqr_ctrl enable='1' srcup='Edge' srcdown='*Do Run'/></interrupte_config></hardware>",
         {"Tick", "Edge", "*Do Run"}},
        {"a counter that calls none and one bound to an id no program has",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><inqr_id value='-1'/></HscConfig></hsc_item>"
         "<hsc_item name='Hsc2'><HscConfig><inqr_id value='40'/></HscConfig></hsc_item></Hsc></hardware>",
         {}},
        {"a counter whose binding is unreadable or missing",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><inqr_id value='x16'/></HscConfig></hsc_item>"
         "<hsc_item name='Hsc2'><HscConfig/></hsc_item><hsc_item name='Hsc3'/></Hsc></hardware>",
         {}},
        {"rows not enabled, enabled with one edge, with an unreadable flag",
         "<hardware><interrupte_config><inqr_ctrl enable='0' srcup='Tick' srcdown='Edge'/>"
         "<inqr_ctrl enable='1' srcup='' srcdown='Edge'/><inqr_ctrl srcup='Tick'/>"
         "<inqr_ctrl enable='yes' srcup='Tick'/></interrupte_config></hardware>",
         {"Edge"}},
        {"groups out of their place are not the configuration's",
         "<hardware><HSPulse><Hsc><hsc_item name='Hsc1'><HscConfig><inqr_id value='16'/></HscConfig></hsc_item>"
         "</Hsc></HSPulse><other><interrupte_config><inqr_ctrl enable='1' srcup='Tick'/></interrupte_config>"
         "</other></hardware>",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining cases run after a failure, and the trace above tells which
        // case it belongs to.
        EXPECT_EQ(assignedInterruptPrograms(read(c.hardware)), c.assigned);
    }
}

// An error needs two velocities that are both present and numeric, with the start strictly above
// the maximum: 250.5 against 10 is one, 10 against 10 is not. In every other case the axis passes
// without an error, also when only the start velocity of 99999 is saved.
TEST(HardwareBuildChecks, AnAxisThatStartsAboveItsMaximumIsAnError)
{
    struct Case
    {
        const char *name;
        const char *axis; // the highpause_item element
        QStringList errors;
    };
    const Case cases[] = {
        {"above its maximum",
         "<highpause_item name='Axis1' label='Feed'><HSPulseHWConfForm><start_velociy value='250.5'/>"
         "<max_verlocity value='10'/></HSPulseHWConfForm></highpause_item>",
         {"Axis1 Error:Axis1(Feed): the start velocity 250.5 is above the maximum velocity 10"}},
        {"at its maximum",
         "<highpause_item name='Axis1'><HSPulseHWConfForm><start_velociy value='10'/><max_verlocity value='10'/>"
         "</HSPulseHWConfForm></highpause_item>",
         {}},
        {"one velocity missing",
         "<highpause_item name='Axis1'><HSPulseHWConfForm><start_velociy value='99999'/></HSPulseHWConfForm>"
         "</highpause_item>",
         {}},
        {"a velocity that is no number",
         "<highpause_item name='Axis1'><HSPulseHWConfForm><start_velociy value='fast'/>"
         "<max_verlocity value='10'/></HSPulseHWConfForm></highpause_item>",
         {}},
        {"not a number, as no field holds",
         "<highpause_item name='Axis1'><HSPulseHWConfForm><start_velociy value='nan'/>"
         "<max_verlocity value='10'/></HSPulseHWConfForm></highpause_item>",
         {}},
        {"no hardware page", "<highpause_item name='Axis1'/>", {}},
        {"the velocities on another page",
         "<highpause_item name='Axis1'><HSPulseHomeForm><start_velociy value='500'/><max_verlocity value='10'/>"
         "</HSPulseHomeForm></highpause_item>",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapping the axis text in a QByteArray makes the plus signs join strings, as two plain
        // literals cannot be added. The named variable also keeps the buffer alive while read uses
        // the pointer from constData.
        const QByteArray hardware = "<hardware><HSPulse>" + QByteArray(c.axis) + "</HSPulse></hardware>";
        EXPECT_EQ(axisErrors(read(hardware.constData())), c.errors);
    }
}

TEST(HardwareBuildChecks, EveryAxisIsCheckedInItsOrder)
{
    QByteArray hardware = "<hardware><HSPulse>";
    for (int n = 1; n <= 8; ++n) {
        // Odd axes start at 50 and even ones at 150, all with a maximum of 100, so exactly axes 2,
        // 4, 6 and 8 are in error.
        hardware += QStringLiteral("<highpause_item name='Axis%1'><HSPulseHWConfForm><start_velociy value='%2'/>"
                                   "<max_verlocity value='100'/></HSPulseHWConfForm></highpause_item>")
                        .arg(n)
                        .arg(n % 2 ? 50 : 150)
                        .toUtf8();
    }
    hardware += "</HSPulse></hardware>";
    const QStringList errors = axisErrors(read(hardware.constData()));
    // This has to stop the test on a wrong count, because the loop below indexes the list up to 3.
    // There, index 0 must be Axis2 and index 3 must be Axis8, which also proves the order.
    ASSERT_EQ(errors.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(errors.at(i).startsWith(QStringLiteral("Axis%1 ").arg(2 * i + 2))) << errors.at(i).toStdString();
}

// A hand-edited or older file may hold what no field takes: each velocity is read as its field holds it, in its
// catalogue parameter's range and to its two decimals, so the check sees what the frame's open shows.
TEST(HardwareBuildChecks, SavedVelocitiesAreReadAsTheirFieldsHoldThem)
{
    HardwareCatalogLimits narrow = cpuLimits();
    narrow.pulseRanges["start_velociy"] = {100, 50}; // a maximum below its minimum takes the minimum only
    HardwareCatalogLimits unbound = cpuLimits();
    // Only the maximum loses its range. The start velocity keeps its own, so in that case 10 is
    // read unchanged beside the 99.99, which is also the default maximum of a QDoubleSpinBox.
    unbound.pulseRanges.erase("max_verlocity");
    HardwareCatalogLimits noPulsePage = cpuLimits();
    // The ranges stay filled in, so the case shows that the flag alone keeps the velocities from
    // being read.
    noPulsePage.pulsePages = false;
    struct Case
    {
        const char *name;
        const char *start;
        const char *maximum;
        HardwareCatalogLimits limits;
        // An empty optional stands for a velocity that was not read at all, which is different
        // from one that was read and limited to 0, as the saved -5 is.
        std::optional<double> startRead;
        std::optional<double> maximumRead;
    };
    // Each value is limited to its own parameter's range. With the narrow limits the start range
    // is 100 to 50, so a saved 70 becomes 100, while the maximum still has 0 to 100000 and keeps
    // its 80. The start may thus end above the maximum after reading. Infinite texts land on the
    // bounds: inf on 100000 and -inf on 0.
    const Case cases[] = {
        {"within the range", "500", "20000", cpuLimits(), 500, 20000},
        {"both above the catalogue's maximum", "250000", "150000", cpuLimits(), 100000, 100000},
        {"below the catalogue's minimum", "0", "-5", cpuLimits(), 0, 0},
        {"more decimals than the field shows", "12.344", "12.346", cpuLimits(), 12.34, 12.35},
        {"infinite", "inf", "-inf", cpuLimits(), 100000, 0},
        {"exponent text", "1e3", "2.5e+04", cpuLimits(), 1000, 25000},
        {"a range whose maximum is below its minimum", "70", "80", narrow, 100, 80},
        {"a velocity the catalogue has no parameter for", "10", "500", unbound, 10, 99.99},
        {"no pulse page on the CPU", "10", "500", noPulsePage, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray hardware = QStringLiteral("<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHWConfForm>"
                                                   "<start_velociy value='%1'/><max_verlocity value='%2'/>"
                                                   "</HSPulseHWConfForm></highpause_item></HSPulse></hardware>")
                                        .arg(QLatin1String(c.start), QLatin1String(c.maximum))
                                        .toUtf8();
        const HardwareBuildSettings settings = read(hardware.constData(), c.limits);
        // Checked before front is called, which is undefined on an empty container. It also holds
        // for the CPU without a pulse page: the axis is still listed, only its velocities are
        // empty.
        ASSERT_EQ(settings.axes.size(), 1u);
        // The doubles are compared exactly, so rounding 12.344 must give the very double that the
        // literal 12.34 stands for; a result that is merely close fails.
        EXPECT_EQ(settings.axes.front().startVelocity, c.startRead);
        EXPECT_EQ(settings.axes.front().maxVelocity, c.maximumRead);
    }
    // Above the maximum only as saved: as the fields hold it the axis starts at its maximum, which it may.
    EXPECT_EQ(axisErrors(read("<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHWConfForm>"
                              "<start_velociy value='250000'/><max_verlocity value='150000'/>"
                              "</HSPulseHWConfForm></highpause_item></HSPulse></hardware>")),
              QStringList());
}

// The frame has one interrupt row for each input of the CPU: rows saved past them assign nothing.
TEST(HardwareBuildChecks, InterruptRowsAreAsManyAsTheCpusInputs)
{
    // All ten rows are enabled and carry names of their own, so the result tells which rows were
    // kept and not only how many.
    QByteArray hardware = "<hardware><interrupte_config>";
    for (int row = 0; row < 10; ++row)
        hardware += "<inqr_ctrl enable='1' srcup='In" + QByteArray::number(row) + "'/>";
    hardware += "</interrupte_config></hardware>";
    // The counts cover no rows, one row, a cut after In7, and more inputs than rows. With 12
    // inputs the ten saved rows all assign and nothing is added for the other two, hence the
    // smaller of both numbers in the expected list.
    for (int inputs : {0, 1, 8, 12}) {
        SCOPED_TRACE(inputs);
        HardwareCatalogLimits limits = cpuLimits();
        limits.interruptInputs = inputs;
        QStringList assigned;
        for (int row = 0; row < std::min(inputs, 10); ++row)
            assigned << QStringLiteral("In%1").arg(row);
        EXPECT_EQ(assignedInterruptPrograms(read(hardware.constData(), limits)), assigned);
    }
}

// The limits come from the CPU module's entry as the rack reads its pages: pages by their menu name among the
// blocks that are pages, a parameter by its name in any case (the first of a name), a value table's parameter
// without a range, the interrupt inputs from the page's channels.
TEST(HardwareCatalogLimits, TheCpuEntryGivesThePulseRangesAndTheInterruptInputs)
{
    struct Case
    {
        const char *name;
        const char *module;
        bool pulsePages;
        std::map<QString, std::pair<int, int>> ranges;
        int interruptInputs;
    };
    // In the shipped form the velocity maximum appears twice. Max_Verlocity comes first, so its
    // 10..5000 wins over the later 0..1, and the key is in lower case. The parameter pulse_out has
    // 0..3 but also a value table, so it gets 0..0. The last case separates an existing page from
    // its content: pulsePages is true with no ranges at all. A channel count of -3 gives 0 rows,
    // whereas no count gives 1.
    const Case cases[] = {
        {"the shipped form",
         "<Module><highpluse Channel='4' menuname='Pulse_config'>"
         "<Parameter ParameterName='start_velociy' DataType='Float' AllowedValues='0..100000'/>"
         "<Parameter ParameterName='Max_Verlocity' DataType='Float' AllowedValues='10..5000'/>"
         "<Parameter ParameterName='max_verlocity' DataType='Float' AllowedValues='0..1'/>"
         "<Parameter ParameterName='pulse_out' AllowedValues='0..3' ValueItemTarget='Pin'/></highpluse>"
         "<Interrupt Channel='8' menuname='interrupt_config'><Parameter ParameterName='enable'/></Interrupt></Module>",
         true,
         {{"start_velociy", {0, 100000}}, {"max_verlocity", {10, 5000}}, {"pulse_out", {0, 0}}},
         8},
        {"no pages", "<Module/>", false, {}, 0},
        {"pages under blocks that are no pages",
         "<Module><Other menuname='Pulse_config'><Parameter ParameterName='start_velociy' AllowedValues='0..9'/>"
         "</Other><Other menuname='interrupt_config' Channel='8'/></Module>",
         false,
         {},
         0},
        {"an interrupt page without channels holds one row; a range that is no range is 0..0",
         "<Module><highpluse menuname='Pulse_config'><Parameter ParameterName='start_velociy' AllowedValues='0,1'/>"
         "</highpluse><Interrupt menuname='interrupt_config'><Parameter ParameterName='enable'/></Interrupt></Module>",
         true,
         {{"start_velociy", {0, 0}}},
         1},
        {"a negative channel count and an empty page",
         "<Module><highpluse menuname='Pulse_config'/><Interrupt Channel='-3' menuname='interrupt_config'/></Module>",
         true,
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        // A module that cannot be parsed ends the whole test here, as the results after it would
        // say nothing about the limits.
        ASSERT_TRUE(document.setContent(QByteArray(c.module)));
        const HardwareCatalogLimits limits = hardwareCatalogLimits(document.documentElement());
        EXPECT_EQ(limits.pulsePages, c.pulsePages);
        std::map<QString, std::pair<int, int>> ranges;
        // The ranges are copied into plain pairs so that the whole map can be compared at once; an
        // additional or absent parameter fails just as a wrong bound does.
        for (const auto &[name, range] : limits.pulseRanges)
            ranges[name] = {range.minimum, range.maximum};
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(limits.interruptInputs, c.interruptInputs);
    }
    // A default-constructed element is null. It must count as a CPU without an interrupt page and
    // give 0, not the single row of a page that states no channels.
    EXPECT_EQ(hardwareCatalogLimits(QDomElement()).interruptInputs, 0);
}
