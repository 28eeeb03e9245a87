/*
 * Reads and resets port choices stored in a menu's parameters, for one channel or for the menu as
 * a whole. The option lookups find a parameter by name and go through menuPortOptions, so they
 * share its order and its rule that value 0 means no port. Two functions gather ports in use into
 * a caller's set, one from combo boxes and one from stored channel values, both trimmed and
 * upper-cased so that the results can be compared. The sets are only added to, never cleared.
 */
#include "HardwareDialogOps.h"

#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>

#include <QComboBox>

#include <algorithm>

namespace {

// Only parameters with one of these names count as port users in addMenuChannelPorts. Case does
// not matter, but the spelling must match the parameter name in full.
const char *const kRoles[] = {"pulse_out",     "dir_out",      "output_Enable", "state_Input",           "hw_left_limit",
                              "hw_right_limit", "home_switch", "near_switch",   "trigger_input",         "clock_generator_input",
                              "direction_input", "clock_a",    "clock_b"};

menuparameter *findParameter(const menubase *menu, const QString &name)
{
    if (!menu || !menu->data)
        return nullptr;
    // The wanted name is trimmed, the stored names are not. The first match wins, and the returned
    // pointer is borrowed from the menu's data, so it must not be deleted or outlive it.
    const QString wanted = name.trimmed();
    for (const MenuParameterPtr &parameter : menu->data->parameters) {
        if (parameter && parameter->name.compare(wanted, Qt::CaseInsensitive) == 0)
            return parameter.data();
    }
    return nullptr;
}

bool isRole(const QString &name)
{
    for (const char *role : kRoles) {
        if (name.compare(QLatin1String(role), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void resetGroupChannel(menubase *page, int channel)
{
    if (!page || !page->data || channel < 0)
        return;
    for (const MenuParameterPtr &parameter : page->data->parameters) {
        const auto entry = parameter->channelValues.find(channel);
        if (entry == parameter->channelValues.end())
            continue;
        // The widget link is cleared along with the value; otherwise code that prefers the
        // attached widget, as parameterValueText does, would go on showing the old input.
        entry->value = parameter->defaultValue;
        entry->widget = nullptr;
    }
}

void collectSelectedPortNames(QSet<QString> &names, const QList<QComboBox *> &selectors)
{
    for (const QComboBox *selector : selectors) {
        // A combo box with no current item has invalid data, which converts to 0, so it is skipped
        // just like "no port".
        if (!selector || selector->currentData(Qt::UserRole).toInt() == 0)
            continue;
        const QString text = selector->currentText().trimmed().toUpper();
        if (!text.isEmpty())
            names.insert(text);
    }
}

QList<PortOption> menuPortOptions(const menubase *menu, const QString &parameterName, bool includeNone)
{
    QList<PortOption> options;
    const menuparameter *parameter = findParameter(menu, parameterName);
    if (!parameter)
        return options;
    for (const auto &allowed : parameter->allowedValues) {
        // With allowed values 3, 0, 1 the result is 1, 3, or 0, 1, 3 when includeNone is set. An
        // allowed value without a text object is kept with an empty text.
        if (allowed.second != 0 || includeNone)
            options.append({allowed.first ? allowed.first->text : QString(), allowed.second});
    }
    // The stable sort keeps entries with equal values in the order the menu lists them.
    std::stable_sort(options.begin(), options.end(), [](const PortOption &a, const PortOption &b) { return a.value < b.value; });
    return options;
}

PortOption defaultPortOption(const menubase *menu, const QString &parameterName)
{
    const menuparameter *parameter = findParameter(menu, parameterName);
    if (!parameter)
        return {};
    const QList<PortOption> options = menuPortOptions(menu, parameterName, false);
    // Value 0 is not among the options, so a default of 0 never matches and the lowest port is
    // returned: default 0 with options 1 and 3 gives 1. No options at all gives an empty option
    // with value 0.
    for (const PortOption &option : options) {
        if (option.value == parameter->defaultValue)
            return option;
    }
    return options.isEmpty() ? PortOption() : options.first();
}

PortOption findPortOption(const menubase *menu, const QString &parameterName, const QString &portText)
{
    // Spaces at the ends and case are ignored, so " x10 " finds "X10". No match returns value 0,
    // which cannot be a real option here.
    const QString wanted = portText.trimmed().toUpper();
    if (wanted.isEmpty())
        return {};
    for (const PortOption &option : menuPortOptions(menu, parameterName, false)) {
        if (option.text.trimmed().toUpper() == wanted)
            return option;
    }
    return {};
}

QStringList menuPortOptionTexts(const menubase *menu, const QString &parameterName)
{
    QStringList texts;
    for (const PortOption &option : menuPortOptions(menu, parameterName, false)) {
        const QString text = option.text.trimmed();
        // Blank texts are dropped, so an index into this list need not be the same index in
        // menuPortOptions.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

void addMenuChannelPorts(const menubase *menu, int channel, QSet<QString> *ports)
{
    if (!menu || !menu->data || !ports || channel < 0)
        return;
    for (const MenuParameterPtr &parameter : menu->data->parameters) {
        // Kind 1 parameters store a number with an allowed text; that text, not the number, is the
        // port name added below.
        if (!parameter || parameter->editorKind != 1 || !isRole(parameter->name))
            continue;
        const int value = parameter->channelValue(channel);
        if (value == 0)
            continue;
        const QString text = parameter->allowedText(value).trimmed().toUpper();
        if (!text.isEmpty())
            ports->insert(text);
    }
}
