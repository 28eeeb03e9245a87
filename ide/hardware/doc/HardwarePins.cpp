/*
 * Resolves the pins that saved axes and counters select and finds where selections collide.
 * hardwarePinCatalogue comes first and builds the choices from the CPU's pages and value tables;
 * readPinUsers matches saved or default values against them and yields the users; pinConflicts
 * then compares selectors within each role group. Its result is indexed like the users passed in,
 * so their order and that of their selectors must not change between the call and the use of the
 * result. Choices are stored and looked up by lower-case name, while saved elements are looked up
 * in their exact case.
 */
#include "HardwarePins.h"

#include "HardwareBuildChecks.h"
#include "HardwareCatalogLimits.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QDomNodeList>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The choices of every parameter of a catalogue page that has a value table, by name in lower case: the
// first parameter of a name, as a page binds it.
std::map<QString, PinChoices> pageChoices(const QDomElement &page, const QDomElement &valueList)
{
    std::map<QString, PinChoices> choices;
    const QDomNodeList parameters = page.elementsByTagName(QStringLiteral("Parameter"));
    for (int i = 0; i < parameters.count(); ++i) {
        const QDomElement parameter = parameters.item(i).toElement();
        const QString name = parameter.attribute(QStringLiteral("ParameterName")).toLower();
        const QString table = parameter.attribute(QStringLiteral("ValueItemTarget"));
        PinChoices entries;
        if (!table.isEmpty()) {
            entries.entries =
                catalogueValueItems(valueList, table, parameter.attribute(QStringLiteral("AllowedValues")));
        }
        // Stable, so that among entries of equal value the one the table lists first stays first
        // and is the one entryOf finds. The sort also puts the lowest value at the front, which a
        // counter's second clock falls back to.
        std::stable_sort(entries.entries.begin(), entries.entries.end(),
                         [](const CatalogueValueItem &a, const CatalogueValueItem &b) { return a.value < b.value; });
        // The default need not be among the entries; a selector set to such a default ends with
        // nothing chosen.
        entries.defaultValue = parameter.attribute(QStringLiteral("DefaultValue")).toInt();
        // A later parameter of the same name is dropped even when the first has no value table and
        // so no entries.
        choices.emplace(name, std::move(entries));
    }
    return choices;
}

// The saved value of a page field: the field's element below the page's; its "value" read as the page reads
// it (0 when it is no number). None when the field was not saved.
std::optional<int> savedValue(const QDomElement &item, const char *page, const char *field)
{
    // firstChildElement on a null element gives null again, so a missing page and a missing field
    // both end as not saved.
    const QDomElement element = item.firstChildElement(QLatin1String(page)).firstChildElement(QLatin1String(field));
    if (element.isNull())
        return std::nullopt;
    return element.attribute(QStringLiteral("value")).toInt();
}

// The entry of that value a selector over those choices holds: the first of the value; null for none.
const CatalogueValueItem *entryOf(const PinChoices &choices, int value)
{
    const auto entry = std::find_if(choices.entries.cbegin(), choices.entries.cend(),
                                    [value](const CatalogueValueItem &item) { return item.value == value; });
    // The pointer refers into the choices passed in and holds only while their entries are left
    // unchanged.
    return entry == choices.entries.cend() ? nullptr : &*entry;
}

// The value a field of a sub-frame's page is set to by the open: the saved one, else its default.
int openedValue(const QDomElement &item, const char *page, const char *field, const PinChoices &choices)
{
    // With a default of 3, a saved "5" gives 5 and a field not saved gives 3, but a saved text
    // that is no number gives 0, because the element exists.
    return savedValue(item, page, field).value_or(choices.defaultValue);
}

// The value a page reads of a selector: its entry's; 0 without one.
int heldValue(const PinChoices &choices, int value)
{
    // A value the entries lack, such as 7 among 1 to 4, is not passed on but read as 0.
    const CatalogueValueItem *entry = entryOf(choices, value);
    return entry ? entry->value : 0;
}

PinSelector selectorHolding(const char *field, const QString &tip, const PinChoices &choices, int value)
{
    // Starts as nothing selected; the parameter's name is set either way, the pin and its text
    // only when the value has an entry.
    PinSelector selector{QLatin1String(field), false, 0, QString(), pinParameterName(tip, QLatin1String(field))};
    if (const CatalogueValueItem *entry = entryOf(choices, value)) {
        selector.chosen = true;
        selector.pin = entry->value;
        selector.pinName = entry->text;
    }
    return selector;
}

const PinChoices *choicesOf(const std::map<QString, PinChoices> &choices, const char *field)
{
    // A parameter without entries counts as missing, so a caller that gets a pointer can rely on
    // at least one entry.
    const auto found = choices.find(QString::fromLatin1(field).toLower());
    return found == choices.end() || found->second.entries.empty() ? nullptr : &found->second;
}

PinUser axisPins(const QDomElement &item, const std::map<QString, PinChoices> &choices)
{
    PinUser axis{item.attribute(QStringLiteral("name")), {}};
    // The order of the fields becomes the order of the selectors, which decides which of two
    // colliding selectors pinConflicts takes as the first.
    for (const PinField &field : axisPinFields()) {
        if (const PinChoices *offered = choicesOf(choices, field.field)) {
            axis.selectors.push_back(selectorHolding(field.field, axisPinTip(field.field), *offered,
                                                     openedValue(item, field.page, field.field, *offered)));
        }
    }
    return axis;
}

// A counter's page shows the inputs of its operating phase: two clocks, the second on the pin after the
// first (or the first pin it offers), or a clock and a direction.
PinUser counterPins(const QDomElement &item, const std::map<QString, PinChoices> &choices)
{
    constexpr const char *kPage = "HscConfig";
    PinUser counter{item.attribute(QStringLiteral("name")), {}};
    const PinChoices *phase = choicesOf(choices, "operating_phase");
    // Without a phase parameter, or with a phase value the catalogue does not list, the counter is
    // read as a clock and a direction.
    const bool twoClocks = phase && heldValue(*phase, openedValue(item, kPage, "operating_phase", *phase)) != 0;
    // A field the catalogue offers no entries for adds no selector, and its value function is then
    // not called.
    const auto add = [&](const char *field, const std::function<int(const PinChoices &)> &value) {
        if (const PinChoices *offered = choicesOf(choices, field))
            counter.selectors.push_back(selectorHolding(field, QString(), *offered, value(*offered)));
    };
    const auto opened = [&](const char *field) {
        // The field pointer is copied because the returned lambda outlives this call's parameter;
        // item can be held by reference, as it belongs to counterPins and lasts longer.
        return [&item, field](const PinChoices &offered) { return openedValue(item, kPage, field, offered); };
    };
    add("trigger_input", opened("trigger_input"));
    if (twoClocks) {
        const PinChoices *clockA = choicesOf(choices, "clock_a");
        // The first clock is taken as the page would hold it, so a value that is not offered
        // counts as 0 and the second clock then looks for pin 1.
        const int firstClock = clockA ? heldValue(*clockA, openedValue(item, kPage, "clock_a", *clockA)) : 0;
        add("clock_a", opened("clock_a"));
        // A saved second clock is not consulted. With the first clock on 4, the second is 5 if
        // that is offered, else the lowest value offered; front() has an entry because add passes
        // only choices that are not empty.
        add("clock_b", [firstClock](const PinChoices &offered) {
            return entryOf(offered, firstClock + 1) ? firstClock + 1 : offered.entries.front().value;
        });
    } else {
        add("clock_generator_input", opened("clock_generator_input"));
        add("direction_input", opened("direction_input"));
    }
    return counter;
}

} // namespace

std::vector<CatalogueValueItem> catalogueValueItems(const QDomElement &valueList, const QString &tableId,
                                                    const QString &allowedValues)
{
    std::vector<CatalogueValueItem> table;
    for (QDomElement values = valueList.firstChildElement(); !values.isNull(); values = values.nextSiblingElement()) {
        // Tables that share the ID are all read, their items joined in document order.
        if (values.attribute(QStringLiteral("ID")).simplified() != tableId)
            continue;
        for (QDomElement item = values.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
            table.push_back({item.attribute(QStringLiteral("TextId")).simplified(),
                             item.attribute(QStringLiteral("Content")).toInt()});
    }
    std::vector<CatalogueValueItem> allowed;
    // Both bounds belong to the range: "2..4" keeps the items of value 2, 3 and 4. The test for
    // ".." comes first, so a text with both forms is read as a range.
    if (allowedValues.contains(QLatin1String(".."))) {
        const QStringList bounds = allowedValues.split(QStringLiteral(".."));
        const int low = bounds.value(0).toInt();
        const int high = bounds.value(1).toInt();
        std::copy_if(table.cbegin(), table.cend(), std::back_inserter(allowed),
                     [&](const CatalogueValueItem &item) { return item.value >= low && item.value <= high; });
    } else if (allowedValues.contains(QLatin1Char(','))) {
        // "1,3" keeps the values 1 and 3 but not 2; an empty piece, as after a trailing comma,
        // reads as 0 and lets the value 0 in.
        QList<int> listed;
        for (const QString &piece : allowedValues.split(QLatin1Char(',')))
            listed.append(piece.toInt());
        std::copy_if(table.cbegin(), table.cend(), std::back_inserter(allowed),
                     [&](const CatalogueValueItem &item) { return listed.contains(item.value); });
    }
    return allowed;
}

HardwarePinCatalogue hardwarePinCatalogue(const QDomElement &cpuModule, const QDomElement &valueList)
{
    HardwarePinCatalogue catalogue;
    const QDomElement axes = cataloguePage(cpuModule, QStringLiteral("Pulse_config"));
    const QDomElement counters = cataloguePage(cpuModule, QStringLiteral("pulsecount_config"));
    // The flags tell a CPU without the page from one whose page has no pin parameters; the maps
    // are empty in both cases.
    catalogue.axisPages = !axes.isNull();
    catalogue.counterPages = !counters.isNull();
    catalogue.axis = pageChoices(axes, valueList);
    catalogue.counter = pageChoices(counters, valueList);
    return catalogue;
}

// Page and field must match the saved element names letter for letter, since savedValue looks them
// up by these strings. QT_TRANSLATE_NOOP only marks a tip for translation; axisPinTip translates
// it on each call, so a change of language takes effect although the list is built once.
const std::vector<PinField> &axisPinFields()
{
    // The hardware page binds its limit switches' group first, then the drive's; the homing page follows.
    static const std::vector<PinField> fields{
        {"HSPulseHWConfForm", "hw_left_limit", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "hw left limit")},
        {"HSPulseHWConfForm", "hw_right_limit", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "hw right limit")},
        {"HSPulseHWConfForm", "pulse_out", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "pulse out")},
        {"HSPulseHWConfForm", "state_Input", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "state Input  ")},
        {"HSPulseHWConfForm", "output_Enable", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "output enable")},
        {"HSPulseHWConfForm", "dir_out", QT_TRANSLATE_NOOP("HSPulseHWConfForm", "direct out")},
        {"HSPulseHomeForm", "home_switch", QT_TRANSLATE_NOOP("HSPulseHomeForm", "home switch")},
    };
    return fields;
}

QString axisPinTip(const char *field)
{
    // Compares the characters, not the pointers, and with case: "state_input" would find no tip.
    const auto found = std::find_if(axisPinFields().cbegin(), axisPinFields().cend(),
                                    [field](const PinField &each) { return qstrcmp(each.field, field) == 0; });
    return found == axisPinFields().cend() ? QString() : QCoreApplication::translate(found->page, found->tip);
}

// Outputs stand before inputs, and pinConflicts gives its warnings in that order. The groups are
// checked apart, so output 3 and input 3 do not collide. A new pin field has to be entered here
// under its exact name, or its selectors are left out of the check.
const QList<QStringList> &pinRoleGroups()
{
    static const QList<QStringList> groups{
        {QStringLiteral("pulse_out"), QStringLiteral("dir_out"), QStringLiteral("output_Enable")},
        {QStringLiteral("state_Input"), QStringLiteral("hw_right_limit"), QStringLiteral("hw_left_limit"),
         QStringLiteral("home_switch"), QStringLiteral("near_switch"), QStringLiteral("trigger_input"),
         QStringLiteral("clock_generator_input"), QStringLiteral("direction_input"), QStringLiteral("clock_a"),
         QStringLiteral("clock_b")}};
    return groups;
}

bool isPinField(const QString &field)
{
    return std::any_of(pinRoleGroups().cbegin(), pinRoleGroups().cend(),
                       [&field](const QStringList &roles) { return roles.contains(field); });
}

QString pinParameterName(const QString &tip, const QString &field)
{
    // A field without a tip, such as "clock_a", is named "clock a".
    return tip.isEmpty() ? QString(field).replace(QLatin1Char('_'), QLatin1Char(' ')) : tip;
}

std::vector<PinUser> readPinUsers(const QDomElement &hardware, const HardwarePinCatalogue &catalogue)
{
    std::vector<PinUser> users;
    forEachSavedItem(hardware, "HSPulse", "highpause_item", [&](const QDomElement &item) {
        // An axis whose CPU has no axis page still gets an entry without selectors, so the users
        // stay in step with the saved items.
        users.push_back(catalogue.axisPages ? axisPins(item, catalogue.axis)
                                            : PinUser{item.attribute(QStringLiteral("name")), {}});
    });
    forEachSavedItem(hardware, "Hsc", "hsc_item", [&](const QDomElement &item) {
        users.push_back(catalogue.counterPages ? counterPins(item, catalogue.counter)
                                               : PinUser{item.attribute(QStringLiteral("name")), {}});
    });
    return users;
}

bool isNoPin(int value, const QString &text)
{
    // Value 0 is no pin whatever its text. The translated word follows the current language, while
    // the literal matches the Chinese text in any language.
    return value == 0 || text == QCoreApplication::translate("Hardwareconfig", "Disable")
           || text == QStringLiteral("禁用");
}

PinConflicts pinConflicts(const std::vector<PinUser> &users)
{
    PinConflicts found;
    // Both results get one place for each user, and conflicting one flag for each selector, so the
    // indices of a Place fit them directly.
    found.warnings.resize(users.size());
    for (const PinUser &user : users)
        found.conflicting.emplace_back(user.selectors.size(), false);
    struct Place
    {
        size_t user;
        size_t selector;
    };
    for (const QStringList &roles : pinRoleGroups()) {
        std::vector<Place> candidates;
        for (size_t u = 0; u < users.size(); ++u) {
            for (size_t s = 0; s < users[u].selectors.size(); ++s) {
                const PinSelector &selector = users[u].selectors[s];
                // Selectors of one user are candidates alongside those of others, so an axis can
                // also collide with itself.
                if (roles.contains(selector.field) && selector.chosen && !isNoPin(selector.pin, selector.pinName))
                    candidates.push_back({u, s});
            }
        }
        // Each pin's first selector is named beside every later one that shares it.
        std::vector<Place> conflicts;
        // Three selectors A, B and C on one pin give the list B, A, C, A: A is warned of twice, B
        // and C once each. Matches leave the candidates at once, so B and C are not paired again
        // with each other.
        while (!candidates.empty()) {
            // Copied, not referenced, because the next line erases the element it comes from.
            const Place first = candidates.front();
            candidates.erase(candidates.begin());
            const int pin = users[first.user].selectors[first.selector].pin;
            for (auto other = candidates.begin(); other != candidates.end();) {
                if (users[other->user].selectors[other->selector].pin != pin) {
                    ++other;
                    continue;
                }
                conflicts.push_back(*other);
                conflicts.push_back(first);
                // erase returns the element after the removed one, so the iterator must not be
                // advanced here as well.
                other = candidates.erase(other);
            }
        }
        for (const Place &place : conflicts) {
            const PinSelector &selector = users[place.user].selectors[place.selector];
            // Setting the flag again changes nothing, but the warning is appended for each place,
            // which is why a selector can be named more than once.
            found.conflicting[place.user][place.selector] = true;
            found.warnings[place.user].append(
                QCoreApplication::translate("Hardwareconfig", "Warning: parameter '%1' value '%2' is conflict")
                    .arg(selector.parameter, selector.pinName));
        }
    }
    return found;
}
