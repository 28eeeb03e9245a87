// The build's view of a saved hardware configuration: what the counters and the enabled interrupt rows
// assign, and the axes that cannot run, from elements as the frame saves them and from damaged ones.
#include <hardware/doc/HardwareBuildChecks.h>

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The interrupt programs of a PLC by their ids.
QString programOfId(int id)
{
    switch (id) {
    case 16:
        return QStringLiteral("Tick");
    case 17:
        return QStringLiteral("Edge");
    default:
        return QString();
    }
}

HardwareBuildSettings read(const char *hardware)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QByteArray(hardware))) << hardware;
    return readHardwareBuildSettings(document.documentElement(), programOfId);
}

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

TEST(HardwareBuildChecks, TheCountersAndEnabledRowsAssignTheirPrograms)
{
    struct Case
    {
        const char *name;
        const char *hardware;
        QStringList assigned;
    };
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
        EXPECT_EQ(assignedInterruptPrograms(read(c.hardware)), c.assigned);
    }
}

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
        const QByteArray hardware = "<hardware><HSPulse>" + QByteArray(c.axis) + "</HSPulse></hardware>";
        EXPECT_EQ(axisErrors(read(hardware.constData())), c.errors);
    }
}

TEST(HardwareBuildChecks, EveryAxisIsCheckedInItsOrder)
{
    QByteArray hardware = "<hardware><HSPulse>";
    for (int n = 1; n <= 8; ++n) {
        hardware += QStringLiteral("<highpause_item name='Axis%1'><HSPulseHWConfForm><start_velociy value='%2'/>"
                                   "<max_verlocity value='100'/></HSPulseHWConfForm></highpause_item>")
                        .arg(n)
                        .arg(n % 2 ? 50 : 150)
                        .toUtf8();
    }
    hardware += "</HSPulse></hardware>";
    const QStringList errors = axisErrors(read(hardware.constData()));
    ASSERT_EQ(errors.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(errors.at(i).startsWith(QStringLiteral("Axis%1 ").arg(2 * i + 2))) << errors.at(i).toStdString();
}
