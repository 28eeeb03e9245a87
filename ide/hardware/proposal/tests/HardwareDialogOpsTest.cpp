/*
 * Checks the helpers that read port options from a module's parameter page, reset a channel and
 * collect the ports chosen in combo boxes. Each page is built in memory from a few parameters, so
 * the expected values can be read off the test itself. Null pages, unknown names and channels out
 * of range are covered along with the normal cases.
 */
#include <hardware/proposal/HardwareDialogOps.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Each channel starts at the default value. Options make it a list parameter (editorKind 1);
// without them it is a plain number.
MenuParameterPtr parameter(const QString &name, int defaultValue, const QList<QPair<QString, int>> &options, int channels = 2)
{
    MenuParameterPtr p(new menuparameter(channels));
    p->name = name;
    p->dataType = QStringLiteral("Unsigned8");
    p->defaultValue = defaultValue;
    p->editorKind = options.isEmpty() ? 0 : 1;
    for (const auto &option : options)
        p->allowedValues.append({ValueItemPtr(new valueitemtarget{option.first, option.first}), option.second});
    for (int c = 0; c < channels; ++c)
        p->setChannelValue(c, defaultValue);
    return p;
}

// Holds the page by value, so &menu.page stays valid for the whole test. The channel count of 2
// matches the default of parameter().
struct Menu
{
    menubase page;
    Menu(const QList<MenuParameterPtr> &parameters)
    {
        page.data = ModuleDataPtr(new moduledata);
        page.data->channelCount = 2;
        page.data->parameters = parameters;
    }
};

QList<int> values(const QList<PortOption> &options)
{
    QList<int> list;
    for (const PortOption &option : options)
        list << option.value;
    return list;
}

TEST(PortInventory, OptionsAreFoundSortedAndDefaulted)
{
    // The default 7 matches no option, so the lowest real port, Y0 with value 1, is expected
    // instead. None has value 0 and is listed only on request.
    Menu menu({parameter("pulse_out", 7, {{"Y2", 3}, {"Y0", 1}, {"None", 0}, {"Y1", 2}}),
               parameter("dir_out", 0, {{"None", 0}})});
    EXPECT_EQ(values(menuPortOptions(&menu.page, " Pulse_Out ", false)), QList<int>({1, 2, 3}));
    EXPECT_EQ(values(menuPortOptions(&menu.page, "pulse_out", true)), QList<int>({0, 1, 2, 3}));
    EXPECT_TRUE(menuPortOptions(nullptr, "pulse_out", true).isEmpty());
    EXPECT_TRUE(menuPortOptions(&menu.page, "missing", true).isEmpty());
    EXPECT_EQ(defaultPortOption(&menu.page, "pulse_out").value, 1);
    EXPECT_EQ(defaultPortOption(&menu.page, "dir_out").value, 0);
    EXPECT_TRUE(defaultPortOption(&menu.page, "dir_out").text.isEmpty());
    EXPECT_EQ(findPortOption(&menu.page, "pulse_out", " y0 ").text, QStringLiteral("Y0"));
    // A blank name finds nothing and gives the empty option with value 0.
    EXPECT_EQ(findPortOption(&menu.page, "pulse_out", "  ").value, 0);
    EXPECT_EQ(menuPortOptionTexts(&menu.page, "pulse_out"), QStringList({"Y0", "Y1", "Y2"}));
}

TEST(PortInventory, ChannelPortsReadEveryRoleParameter)
{
    const QList<QPair<QString, int>> inputs{{"None", 0}, {"X0", 1}, {"X1", 2}, {"X2", 3}};
    MenuParameterPtr clock = parameter("clock_generator_input", 0, inputs);
    MenuParameterPtr near = parameter("near_switch", 0, inputs);
    MenuParameterPtr polarity = parameter("dir_Polarity", 1, {{"Low", 0}, {"High", 1}});
    Menu menu({clock, near, polarity});
    clock->setChannelValue(1, 2);
    near->setChannelValue(1, 3);
    QSet<QString> ports;
    // Channel 1 holds 2 (X1) and 3 (X2). The polarity is also set, to High, but is not a port role
    // and must stay out.
    addMenuChannelPorts(&menu.page, 1, &ports);
    EXPECT_EQ(ports, QSet<QString>({"X1", "X2"}));
    addMenuChannelPorts(&menu.page, -1, &ports);
    addMenuChannelPorts(&menu.page, 0, nullptr);
    EXPECT_EQ(ports.size(), 2);
}

TEST(DialogOps, ResetTouchesOnlyExistingEntriesOfThatChannel)
{
    MenuParameterPtr a = parameter("a", 5, {}, 2);
    Menu menu({a});
    a->setChannelValue(0, 9);
    a->setChannelValue(1, 8);
    // With two channels, only 0 and 1 exist; a reset elsewhere must neither change them nor create
    // an entry.
    for (int channel : {-1, 2, 7})
        resetGroupChannel(&menu.page, channel);
    resetGroupChannel(nullptr, 0);
    EXPECT_EQ(a->channelValue(0), 9);
    EXPECT_EQ(a->channelValue(1), 8);
    EXPECT_FALSE(a->channelValues.contains(2));
    resetGroupChannel(&menu.page, 1);
    EXPECT_EQ(a->channelValue(1), 5);
    EXPECT_EQ(a->channelValue(0), 9);
}

TEST(DialogOps, SelectedPortNamesAreTrimmedUpperCasedAndSkipNone)
{
    QComboBox lower, upper, none;
    // " y0 " and "Y0" fold into one name. "Y5" carries the value 0, which stands for no port, so
    // it is skipped like the null combo.
    lower.addItem(" y0 ", 1);
    upper.addItem("Y0", 1);
    none.addItem("Y5", 0);
    QSet<QString> names;
    collectSelectedPortNames(names, {&lower, nullptr, &upper, &none});
    EXPECT_EQ(names, QSet<QString>({"Y0"}));
}

} // namespace
