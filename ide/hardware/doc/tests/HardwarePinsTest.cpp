// The pins a saved hardware configuration's axes and counters select, read as the pages hold them once the
// frame has opened it, and the warnings the build gives where two selectors of one group share a pin.
#include <hardware/doc/HardwarePins.h>

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The caller supplies the document so that it outlives the returned element and the tree can be
// walked after this call. A parse failure is reported but not fatal here.
QDomElement parsed(QDomDocument &document, const char *text)
{
    EXPECT_TRUE(document.setContent(QByteArray(text))) << text;
    return document.documentElement();
}

// The value tables of the shipped catalogue's form, the pins' names padded as a hand may write them.
const char *const kValueList = "<ValueList>"
                               "<Values ID='InputPin'><Item TextId='None' Content='0'/><Item TextId=' X0 ' Content='1'/>"
                               "<Item TextId='X1' Content='2'/><Item TextId='X2' Content='3'/>"
                               "<Item TextId='X3' Content='4'/></Values>"
                               "<Values ID='OutputPin'><Item TextId='Y2' Content='3'/><Item TextId='None' Content='0'/>"
                               "<Item TextId='Y0' Content='1'/><Item TextId='Y1' Content='2'/></Values>"
                               "<Values ID='Phase'><Item TextId='One' Content='0'/><Item TextId='AB' Content='1'/></Values>"
                               "</ValueList>";

// A CPU with both pages; the axis page names its pulse output in capitals, its direction output twice.
const char *const kCpu =
    "<Module><highpluse Channel='2' menuname='Pulse_config'>"
    "<Parameter ParameterName='PULSE_OUT' DefaultValue='1' AllowedValues='0..3' ValueItemTarget='OutputPin'/>"
    "<Parameter ParameterName='dir_out' DefaultValue='2' AllowedValues='0,2,3' ValueItemTarget='OutputPin'/>"
    "<Parameter ParameterName='dir_out' DefaultValue='1' AllowedValues='0..3' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='hw_left_limit' DefaultValue='0' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='home_switch' DefaultValue='9' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='state_Input' DefaultValue='0' AllowedValues='0..4'/>"
    "</highpluse><pulsecount Channel='2' menuname='pulsecount_config'>"
    "<Parameter ParameterName='operating_phase' DefaultValue='0' AllowedValues='0..1' ValueItemTarget='Phase'/>"
    "<Parameter ParameterName='trigger_input' DefaultValue='0' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='clock_a' DefaultValue='1' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='clock_b' DefaultValue='2' AllowedValues='1..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='clock_generator_input' DefaultValue='1' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "<Parameter ParameterName='direction_input' DefaultValue='2' AllowedValues='0..4' ValueItemTarget='InputPin'/>"
    "</pulsecount></Module>";

// Both documents end when this returns, while the tests go on using the catalogue. The value
// tables are the same in each call; only the CPU entry can be replaced, for example by one without
// pages.
HardwarePinCatalogue catalogue(const char *cpu = kCpu)
{
    QDomDocument module;
    QDomDocument values;
    return hardwarePinCatalogue(parsed(module, cpu), parsed(values, kValueList));
}

// Each user as "name: field=pin(name) ..."; a selector without a selection as "field=-".
QStringList described(const std::vector<PinUser> &users)
{
    QStringList lines;
    for (const PinUser &user : users) {
        QString line = user.name + ":";
        // The selectors are written in the order they were read, so comparing the lines also
        // checks the order of the fields. For one without a selection the pin number and name are
        // left out, and no test relies on what they hold then.
        for (const PinSelector &selector : user.selectors) {
            line += " " + selector.field + "="
                    + (selector.chosen ? QString::number(selector.pin) + "(" + selector.pinName + ")" : "-");
        }
        lines << line;
    }
    return lines;
}

// The default catalogue is built anew for each call that passes none, and lives until that call is
// complete.
QStringList readUsers(const char *hardware, const HardwarePinCatalogue &pins = catalogue())
{
    QDomDocument document;
    return described(readPinUsers(parsed(document, hardware), pins));
}

// The second value marks the selector as having a selection. It is fixed to true here, so a
// selector without one has to be written out in full, as the warnings test does.
PinSelector chosen(const char *field, int pin, const char *name, const char *parameter)
{
    return {QLatin1String(field), true, pin, QLatin1String(name), QLatin1String(parameter)};
}

} // namespace

// A parameter takes the entries of its table its allowed values name, in the table's order; any other form of
// allowed values takes none, as does a table the list lacks.
TEST(HardwarePins, AParameterTakesTheEntriesItsAllowedValuesName)
{
    // The document must stay in scope for the whole test, since the lambda below refers to the
    // element taken from it on each call.
    QDomDocument document;
    const QDomElement values = parsed(document, kValueList);
    const auto texts = [&](const char *table, const char *allowed) {
        QStringList entries;
        for (const CatalogueValueItem &item : catalogueValueItems(values, QLatin1String(table), QLatin1String(allowed)))
            entries << item.text + "=" + QString::number(item.value);
        return entries;
    };
    // Both ends of the range belong to it. The table writes the first name as ' X0 ' with spaces
    // around it, so the expected X0 also shows that names are trimmed.
    EXPECT_EQ(texts("InputPin", "1..3"), QStringList({"X0=1", "X1=2", "X2=3"}));
    // Y2 comes first because the table lists it first, although its value is the highest. Bounds
    // wider than the table do no harm: 0..9 just takes all four entries.
    EXPECT_EQ(texts("OutputPin", "0..9"), QStringList({"Y2=3", "None=0", "Y0=1", "Y1=2"}));
    EXPECT_EQ(texts("OutputPin", "3,1"), QStringList({"Y2=3", "Y0=1"}));
    // A single number is neither a range nor a list, so it takes nothing, even though the table
    // has an entry of value 2. The reversed range 3..1 further down takes nothing either; its
    // bounds are not swapped.
    EXPECT_EQ(texts("InputPin", "2"), QStringList());
    EXPECT_EQ(texts("InputPin", ""), QStringList());
    EXPECT_EQ(texts("NoSuchTable", "0..9"), QStringList());
    EXPECT_EQ(texts("InputPin", "3..1"), QStringList());

    // A page lists the entries by value and binds the first parameter of a name, in any case.
    const HardwarePinCatalogue pins = catalogue();
    // These two checks stop the test early, because at throws on a map that lacks the key. The CPU
    // entry writes the name as PULSE_OUT, while the catalogue keeps it under lower case.
    ASSERT_TRUE(pins.axisPages && pins.counterPages);
    ASSERT_EQ(pins.axis.count("pulse_out"), 1U);
    // Here the entries are sorted by value, unlike in the lists above: the table's order Y2, None,
    // Y0, Y1 becomes None, Y0, Y1, Y2.
    EXPECT_EQ(pins.axis.at("pulse_out").entries.front().text, "None");
    EXPECT_EQ(pins.axis.at("pulse_out").entries.back().text, "Y2");
    // The CPU entry declares dir_out twice. The first has default 2 and allows 0,2,3, which makes
    // three entries; the second would give default 1 and four entries, so both numbers tell which
    // one was bound.
    EXPECT_EQ(pins.axis.at("dir_out").defaultValue, 2);
    EXPECT_EQ(pins.axis.at("dir_out").entries.size(), 3U);
    const HardwarePinCatalogue none = catalogue("<Module/>");
    // Negating the combined flags requires both to be false.
    EXPECT_FALSE(none.axisPages || none.counterPages);
}

// Saved selectors read as the pages hold them after the open, from the shipped form and from odd ones.
TEST(HardwarePins, SavedSelectorsAreReadAsThePagesHoldThem)
{
    // Three outcomes have to be kept apart. A field that is not saved takes its default, and
    // home_switch has the default 9, which its list of 0..4 lacks, so it selects nothing. A saved
    // number that is not listed, such as 7, also selects nothing and does not fall back to the
    // default. A text that is no number, or an element without a value, is read as 0 and so
    // selects None.
    struct Case
    {
        const char *name;
        const char *hardware;
        QStringList users;
    };
    // A counter's phase decides which two inputs follow its trigger: phase 0 gives
    // clock_generator_input and direction_input, phase 1 gives clock_a and clock_b. The saved
    // clock_b is not used: with clock_a on 3 it becomes 4, although 1 was saved. With clock_a on 4
    // there is no pin 5, so it takes 1, the first entry of its own list 1..4. An unselected
    // clock_a counts as 0, which gives 1 again. A phase of 5 is not listed and is treated as phase
    // 0.
    const Case cases[] = {
        {"an axis as saved, in the pages' binding order: the limit switches' group, the drive, the homing page",
         "<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHWConfForm><pulse_out value='2'/>"
         "<dir_out value='3'/><hw_left_limit value='4'/></HSPulseHWConfForm>"
         "<HSPulseHomeForm><home_switch value='1'/></HSPulseHomeForm></highpause_item></HSPulse></hardware>",
         {"Axis1: hw_left_limit=4(X3) pulse_out=2(Y1) dir_out=3(Y2) home_switch=1(X0)"}},
        {"fields not saved hold their defaults; a default the catalogue does not list selects nothing",
         "<hardware><HSPulse><highpause_item name='Axis2'/></HSPulse></hardware>",
         {"Axis2: hw_left_limit=0(None) pulse_out=1(Y0) dir_out=2(Y1) home_switch=-"}},
        {"a saved value the catalogue does not list, one that is no number, one without a value",
         "<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHWConfForm><pulse_out value='7'/>"
         "<dir_out value='x'/><hw_left_limit/></HSPulseHWConfForm></highpause_item></HSPulse></hardware>",
         {"Axis1: hw_left_limit=0(None) pulse_out=- dir_out=0(None) home_switch=-"}},
        {"a value saved on another page is not the field's",
         "<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHomeForm><pulse_out value='3'/>"
         "</HSPulseHomeForm></highpause_item></HSPulse></hardware>",
         {"Axis1: hw_left_limit=0(None) pulse_out=1(Y0) dir_out=2(Y1) home_switch=-"}},
        {"counters in one phase and in two: the trigger, then the phase's inputs, the second clock after the first",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><clock_a value='3'/><clock_b value='1'/></HscConfig>"
         "</hsc_item><hsc_item name='Hsc2'><HscConfig><operating_phase value='1'/><clock_a value='3'/>"
         "<clock_b value='1'/><trigger_input value='2'/></HscConfig></hsc_item></Hsc></hardware>",
         {"Hsc1: trigger_input=0(None) clock_generator_input=1(X0) direction_input=2(X1)",
          "Hsc2: trigger_input=2(X1) clock_a=3(X2) clock_b=4(X3)"}},
        {"a second clock past the last pin takes the first its list offers; a phase not listed is one phase",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><operating_phase value='1'/><clock_a value='4'/>"
         "</HscConfig></hsc_item><hsc_item name='Hsc2'><HscConfig><operating_phase value='5'/></HscConfig>"
         "</hsc_item></Hsc></hardware>",
         {"Hsc1: trigger_input=0(None) clock_a=4(X3) clock_b=1(X0)",
          "Hsc2: trigger_input=0(None) clock_generator_input=1(X0) direction_input=2(X1)"}},
        {"a first clock that selects nothing: the second is the pin after none",
         "<hardware><Hsc><hsc_item name='Hsc1'><HscConfig><operating_phase value='1'/><clock_a value='9'/>"
         "</HscConfig></hsc_item></Hsc></hardware>",
         {"Hsc1: trigger_input=0(None) clock_a=- clock_b=1(X0)"}},
        {"axes before counters, each group in its order, whatever the element's order",
         "<hardware><Hsc><hsc_item name='Hsc1'/></Hsc><HSPulse><highpause_item name='Axis3'/>"
         "<highpause_item name='Axis1'/></HSPulse></hardware>",
         {"Axis3: hw_left_limit=0(None) pulse_out=1(Y0) dir_out=2(Y1) home_switch=-",
          "Axis1: hw_left_limit=0(None) pulse_out=1(Y0) dir_out=2(Y1) home_switch=-",
          "Hsc1: trigger_input=0(None) clock_generator_input=1(X0) direction_input=2(X1)"}},
        {"no configuration", "<hardware/>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readUsers(c.hardware), c.users);
    }
    // Without the CPU's pages the axes and counters have no selectors.
    EXPECT_EQ(readUsers("<hardware><HSPulse><highpause_item name='Axis1'><HSPulseHWConfForm><pulse_out value='2'/>"
                        "</HSPulseHWConfForm></highpause_item></HSPulse><Hsc><hsc_item name='Hsc1'/></Hsc></hardware>",
                        catalogue("<Module/>")),
              QStringList({"Axis1:", "Hsc1:"}));
    // The warnings name an axis's parameter by its page's tip, a counter's by its field.
    QDomDocument document;
    // Nothing is saved for either user, so all their selectors come from the catalogue's defaults;
    // only the names shown in warnings matter here.
    const std::vector<PinUser> users = readPinUsers(
        parsed(document, "<hardware><HSPulse><highpause_item name='Axis1'/></HSPulse><Hsc><hsc_item name='Hsc1'/></Hsc></hardware>"),
        catalogue());
    // The sizes are checked first because the lines below index without a bounds check.
    ASSERT_EQ(users.size(), 2U);
    // The CPU entry also declares state_Input, but without a value table, and it is not among the
    // four selectors. Their order is hw_left_limit, pulse_out, dir_out, home_switch, which is why
    // index 1 is the pulse output and index 3 the home switch.
    ASSERT_EQ(users[0].selectors.size(), 4U);
    EXPECT_EQ(users[0].selectors[1].parameter, "pulse out");
    EXPECT_EQ(users[0].selectors[3].parameter, "home switch");
    EXPECT_EQ(users[1].selectors[1].parameter, "clock generator input");
}

// Two selectors of one group on one pin each warn; the first is named for each later one on its pin. Outputs
// and inputs are apart; no pin and a selector without a selection take no part.
TEST(HardwarePins, SelectorsOfOneGroupOnOnePinAreWarnedOf)
{
    // The field belongs to the outputs' group, so it is the false flag that keeps this selector
    // out of the comparison.
    const PinSelector none{QStringLiteral("dir_out"), false, 0, QString(), QStringLiteral("direct out")};
    // Both results run parallel to the users: one list of warnings for each user, empty where
    // there is none, and one flag for each selector at the same position as in that user's
    // selectors. A selector has a single flag however often it is warned of.
    struct Case
    {
        const char *name;
        std::vector<PinUser> users;
        std::vector<QStringList> warnings;
        std::vector<std::vector<bool>> conflicting;
    };
    const QString pulse = "Warning: parameter 'pulse out' value 'Y1' is conflict";
    // With three on pin 2, Axis1 is warned of once for Axis2 and once for Axis3, but those two are
    // not compared with each other and get one warning each. In the fourth case pin 1 is used by
    // an output and an input, which never meet, and pin 5 is shared by two dir_out selectors but
    // named 'Disable', which takes it out. Only pin 3 remains, and it shows that a counter's and
    // an axis's inputs share one group. In the fifth case Axis1 lists its input first, yet the
    // output's warning leads.
    const Case cases[] = {
        {"two axes on one pulse output",
         {{"Axis1", {chosen("pulse_out", 2, "Y1", "pulse out"), chosen("dir_out", 3, "Y2", "direct out")}},
          {"Axis2", {chosen("pulse_out", 2, "Y1", "pulse out")}}},
         {{pulse}, {pulse}},
         {{true, false}, {true}}},
        {"three on one pin: the first is named twice",
         {{"Axis1", {chosen("pulse_out", 2, "Y1", "pulse out")}},
          {"Axis2", {chosen("pulse_out", 2, "Y1", "pulse out")}},
          {"Axis3", {chosen("output_Enable", 2, "Y1", "output enable")}}},
         {{pulse, pulse}, {pulse}, {"Warning: parameter 'output enable' value 'Y1' is conflict"}},
         {{true}, {true}, {true}}},
        {"one axis's own outputs on one pin, the later one first",
         {{"Axis1", {chosen("pulse_out", 2, "Y1", "pulse out"), chosen("dir_out", 2, "Y1", "direct out")}}},
         {{"Warning: parameter 'direct out' value 'Y1' is conflict", pulse}},
         {{true, true}}},
        {"an output and an input of one number, no pin twice, 'Disable', no selection, a field of no group",
         {{"Axis1", {chosen("pulse_out", 1, "Y0", "pulse out"), chosen("hw_left_limit", 1, "X0", "hw left limit"),
                     chosen("dir_out", 0, "None", "direct out"), chosen("dir_Polarity", 1, "Low", "direct polarity")}},
          {"Axis2", {chosen("output_Enable", 0, "None", "output enable"), chosen("dir_out", 5, "Disable", "d"),
                     none, chosen("dir_Polarity", 1, "Low", "direct polarity")}},
          {"Hsc1", {chosen("clock_a", 2, "X1", "clock a"), chosen("home_switch", 3, "X2", "home switch")}},
          {"Axis3", {chosen("dir_out", 5, "Disable", "d"), chosen("hw_right_limit", 3, "X2", "hw right limit")}}},
         {{}, {}, {"Warning: parameter 'home switch' value 'X2' is conflict"},
          {"Warning: parameter 'hw right limit' value 'X2' is conflict"}},
         {{false, false, false, false}, {false, false, false, false}, {false, true}, {false, true}}},
        {"the outputs' warnings before the inputs'",
         {{"Axis1", {chosen("hw_left_limit", 1, "X0", "hw left limit"), chosen("pulse_out", 2, "Y1", "pulse out")}},
          {"Axis2", {chosen("state_Input", 1, "X0", "state Input  "), chosen("pulse_out", 2, "Y1", "pulse out")}}},
         {{pulse, "Warning: parameter 'hw left limit' value 'X0' is conflict"},
          {pulse, "Warning: parameter 'state Input  ' value 'X0' is conflict"}},
         {{true, true}, {true, true}}},
        {"none", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The users are built by hand and do not come from saved XML, so this test does not depend
        // on how selectors are read, and can use fields the catalogue above does not declare.
        const PinConflicts found = pinConflicts(c.users);
        EXPECT_EQ(found.warnings, c.warnings);
        EXPECT_EQ(found.conflicting, c.conflicting);
    }
    // Without a tip the name is made from the field, with spaces for its underscores. A tip that
    // is given is used as it stands, which is why the trailing spaces of 'state Input  ' are
    // expected inside the warning above.
    EXPECT_EQ(pinParameterName(QString(), "clock_generator_input"), "clock generator input");
    EXPECT_EQ(pinParameterName("pulse out", "pulse_out"), "pulse out");
}
