/*
 * Works out which pin roles and pin addresses the pulse outputs and counters of a proposal claim,
 * removes those from the ordinary requirements and variables, and writes accepted pulse settings
 * into the CPU's pages. Claims come from the pulse wizard block and from the hsp and hsc blocks
 * inside requirements; pulseReservations gathers both into role keys and an address set.
 * stripPulseReserved then filters the document against that result. Applying is a separate path,
 * in which each accepted entry gets its frame, its page values are written, and the frame is then
 * reloaded and notified.
 */
#include "PulseReservations.h"

#include "HardwareConfigDocument.h"

#include <hardware/frame/Hardwareconfig.h>
#include <hardware/proposal/HardwareDialogOps.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

} // namespace

// Reduces the different spellings of an axis to one lower-case key, so that names from different
// parts of a document can be compared. "X", "Servo_X" and "X_AXIS" all give "x", "Axis_3" gives
// "3", and a name without a recognised pattern, such as "Spindle", gives "spindle". Blank text
// falls back to the channel number, or to an empty key when the channel is below 1.
QString axisKey(const QString &axisText, int channel)
{
    const QString t = axisText.trimmed();
    if (t.isEmpty())
        return channel >= 1 ? QString::number(channel) : QString();
    const QString u = t.toUpper();
    // Letters are tried in this order and the first match wins, before any axis number is looked
    // for.
    for (const QChar letter : QStringLiteral("XYZABCUVWR")) {
        const QString l(letter);
        if (t.contains(l + QString::fromUtf8("\u8f74"), Qt::CaseInsensitive) || u == l
            || u.endsWith(QLatin1Char('_') + l) || u.endsWith(QLatin1Char('-') + l) || u.contains(l + QLatin1String("_AXIS"))
            || u.contains(QLatin1String("AXIS_") + l) || u.contains(QLatin1String("AXIS-") + l))
            return l.toLower();
    }
    const int at = u.indexOf(QLatin1String("AXIS"));
    if (at < 0)
        return t.toLower();
    // Skips the four characters of "AXIS" and any separators after it. For "AXIS_12" the scan
    // starts at index 4, passes the underscore, and reads the digits from 5 up to 7, giving "12".
    int i = at + 4;
    while (i < u.size() && (u.at(i) == QLatin1Char('_') || u.at(i) == QLatin1Char('-') || u.at(i).isSpace()))
        ++i;
    if (i < u.size() && u.at(i).isDigit()) {
        int end = i;
        while (end < u.size() && u.at(end).isDigit())
            ++end;
        return u.mid(i, end - i);
    }
    if (i < u.size() && u.at(i).isLetter())
        return QString(u.at(i)).toLower();
    return t.toLower();
}

// Reads the pulse mark of an object and returns false, leaving both outputs untouched, when it has
// no pulse_role. Either output pointer may be null. A true result can still come with an empty
// axis, so callers have to check that themselves.
bool pulseMarkOf(const QJsonObject &object, QString *role, QString *axis)
{
    const QString r = jsonText(object.value(k("pulse_role")));
    if (r.isEmpty())
        return false;
    if (role)
        *role = r;
    if (axis)
        *axis = axisKey(jsonText(object.value(k("pulse_axis"))), jsonInt(object.value(k("pulse_channel"))));
    return true;
}

// Stores a claim as "axis|role", and also as "channel|role" when the channel is positive. Axis
// text "Axis_X" with channel 2 and role "dir_out" yields "x|dir_out" and "2|dir_out", so a mark
// that names the axis either way is found. The role keeps its case and must match exactly.
void addPulseRoleKeys(QSet<QString> *roleKeys, const QString &axisText, int channel, const QString &role)
{
    if (!roleKeys || role.isEmpty())
        return;
    const QString key = axisKey(axisText, channel);
    if (!key.isEmpty())
        roleKeys->insert(key.toLower() + QLatin1Char('|') + role);
    if (channel > 0)
        roleKeys->insert(QString::number(channel) + QLatin1Char('|') + role);
}

// Builds the same "axis|role" form that addPulseRoleKeys stores; the two must change together.
// Values that are not objects, such as plain variable names, carry no mark and are never reserved
// here.
bool isPulseMarkReserved(const QJsonValue &value, const PulseReservations &reservations)
{
    if (reservations.isEmpty() || !value.isObject())
        return false;
    QString role, axis;
    if (!pulseMarkOf(value.toObject(), &role, &axis) || axis.isEmpty())
        return false;
    return reservations.roleKeys.contains(axis.toLower() + QLatin1Char('|') + role);
}

bool isPulseRefType(const QString &type)
{
    const QString t = type.trimmed();
    return t.compare(QLatin1String("AXIS_REF"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("HSC_REF"), Qt::CaseInsensitive) == 0;
}

// Tests an object in three steps: its pulse mark, its "at" address, and finally its name read as
// an address. The name step catches entries that use the address itself as their variable name.
bool isPulseReserved(const QJsonObject &object, const PulseReservations &reservations)
{
    // Reference variables stand for the pulse function itself, so they stay even if their mark or
    // address matches a claim.
    if (reservations.isEmpty() || isPulseRefType(object.value(k("type")).toString()))
        return false;
    if (isPulseMarkReserved(object, reservations))
        return true;
    if (reservations.addresses.isEmpty())
        return false;
    const QString at = jsonText(object.value(k("at")));
    if (!at.isEmpty() && containsAddress(reservations.addresses, at))
        return true;
    QString name = jsonText(object.value(k("name")));
    if (name.isEmpty())
        name = jsonText(object.value(k("var_name")));
    return !name.isEmpty() && containsAddress(reservations.addresses, name);
}

// Removes the names whose pulse mark is reserved and sets points to the number left: three names
// with one reserved become two names and points 2. If nothing is removed, the requirement is
// returned untouched, so a points value that differs from the name count survives. Pulse
// requirements are exempt because they are what makes the claim.
QJsonObject filterRequirementVarNames(const QJsonObject &requirement, const PulseReservations &reservations)
{
    if (reservations.isEmpty() || isPulseIoKind(requirement.value(k("io_kind")).toString()) || !requirement.contains(k("varName")))
        return requirement;
    QJsonArray kept;
    bool removed = false;
    for (const QJsonValue &name : requirement.value(k("varName")).toArray()) {
        if (isPulseMarkReserved(name, reservations))
            removed = true;
        else
            kept.append(name);
    }
    if (!removed)
        return requirement;
    QJsonObject result = requirement;
    result.insert(k("varName"), kept);
    result.insert(k("points"), kept.size());
    return result;
}

QJsonArray filterPulseRequirements(const QJsonArray &entries, const PulseReservations &reservations)
{
    if (reservations.isEmpty())
        return entries;
    QJsonArray result;
    // A requirement that lists names is dropped once it asks for less than one point. Pulse
    // requirements and those without a varName key always stay.
    const auto keep = [](const QJsonObject &requirement) {
        return isPulseIoKind(requirement.value(k("io_kind")).toString()) || !requirement.contains(k("varName"))
               || requirementPoints(requirement) >= 1;
    };
    for (const QJsonValue &value : entries) {
        if (!value.isObject()) {
            result.append(value);
            continue;
        }
        // Entries come in two shapes, with the requirement nested under "require" or with its
        // fields directly on the entry. Anything else, such as a slot that just names a module,
        // passes through in its place.
        QJsonObject entry = value.toObject();
        if (entry.value(k("require")).isObject()) {
            const QJsonObject filtered = filterRequirementVarNames(entry.value(k("require")).toObject(), reservations);
            if (!keep(filtered))
                continue;
            entry.insert(k("require"), filtered);
            result.append(entry);
        } else if (entry.contains(k("io_kind")) || entry.contains(k("varName")) || entry.contains(k("hsp")) || entry.contains(k("hsc"))) {
            const QJsonObject filtered = filterRequirementVarNames(entry, reservations);
            if (keep(filtered))
                result.append(filtered);
        } else {
            result.append(entry);
        }
    }
    return result;
}

// Values that are not objects are tested as an empty object, which carries no mark, address or
// name, so they are kept.
QJsonArray dropPulseReserved(const QJsonArray &objects, const PulseReservations &reservations)
{
    if (reservations.isEmpty())
        return objects;
    QJsonArray kept;
    for (const QJsonValue &value : objects) {
        if (!isPulseReserved(value.toObject(), reservations))
            kept.append(value);
    }
    return kept;
}

// Single-phase modes map to 0. Other modes take the first non-zero option the page offers, so the
// value follows the menu; 1 is the fallback when the menu has none.
int hscOperatingPhase(const menubase *page, const QString &wireMode)
{
    const QString mode = wireMode.trimmed().toLower();
    if (mode == QLatin1String("single_phase") || mode == QLatin1String("single_with_dir"))
        return 0;
    for (const PortOption &option : menuPortOptions(page, k("operating_phase"), true)) {
        if (option.value != 0)
            return option.value;
    }
    return 1;
}

// Writes to the first parameter whose name matches without regard to case. Returns false when the
// page has no data or no such parameter.
bool setPulseParamValue(menubase *page, int channelIndex, const QString &name, int value)
{
    if (!page || !page->data)
        return false;
    for (const MenuParameterPtr &parameter : page->data->parameters) {
        if (parameter && parameter->name.compare(name, Qt::CaseInsensitive) == 0) {
            parameter->channelValues[channelIndex].value = value;
            if (channelIndex >= 0 && channelIndex < parameter->channelCount)
                parameter->setChannelValue(channelIndex, value); // shows it in an existing editor
            return true;
        }
    }
    return false;
}

// A pin without an "enabled" key counts as enabled; just an explicit false keeps its label out of
// the set.
void addPinPortLabel(const QJsonObject &pin, AddressSet *set)
{
    if (!set || pin.isEmpty())
        return;
    if (pin.contains(k("enabled")) && !pin.value(k("enabled")).toBool())
        return;
    const QString label = jsonText(pin.value(k("port_label")));
    if (!label.isEmpty())
        insertAddress(label, set);
}

// Returns 0 for a pin that is explicitly disabled, unless the caller asks for the flag to be
// ignored. Writing that 0 is how a disabled pin replaces an earlier assignment.
int pinPortValue(const QJsonObject &pin, bool ignoreEnabled)
{
    if (!ignoreEnabled && pin.contains(k("enabled")) && !pin.value(k("enabled")).toBool())
        return 0;
    return jsonInt(pin.value(k("port_value")));
}

namespace {

// These strings serve both as JSON keys of a pulse block and as the role part of the reservation
// keys, so their spelling has to agree with the pulse_role values in the document.
const char *const kRolePins[] = {"hw_left_limit", "hw_right_limit", "home_switch", "near_switch",
                                 "dir_out",       "output_Enable",  "state_Input", "direction_input"};
// Also the list of parameter names written by applyAxisPins, so adding an entry here changes what
// is written to the pulse page as well as what is reserved.
const char *const kAxisWizardPins[] = {"pulse_out",      "dir_out",        "output_Enable", "state_Input",
                                       "hw_left_limit", "hw_right_limit", "home_switch"};
const char *const kCounterPins[] = {"clock_generator_input", "direction_input", "clock_a", "clock_b", "trigger_input"};
const char *const kRequirementLists[] = {"requirements", "io_requirements", "slots"};

// Calls visit(requirement, element) for every element of the document's requirement lists.
template <typename Visit>
void forEachRequirementElement(const QJsonObject &arguments, Visit visit)
{
    for (const char *list : kRequirementLists) {
        for (const QJsonValue &value : arguments.value(k(list)).toArray()) {
            const QJsonObject element = value.toObject();
            const QJsonObject requirement =
                element.contains(k("require")) ? element.value(k("require")).toObject() : element;
            visit(requirement, element);
        }
    }
}

// Calls visit(block, position) for one pulse block object or each object of an array of them.
template <typename Visit>
void forEachPulseBlock(const QJsonValue &value, Visit visit)
{
    if (value.isObject()) {
        visit(value.toObject(), 1);
        return;
    }
    const QJsonArray blocks = value.toArray();
    for (int i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i).isObject())
            visit(blocks.at(i).toObject(), i + 1);
    }
}

// A missing "accepted" key means accepted; an entry has to be turned down explicitly.
bool isRefused(const QJsonObject &entry)
{
    return entry.contains(k("accepted")) && !entry.value(k("accepted")).toBool();
}

// Missing, zero and negative channels all become channel 1.
int wizardChannel(const QJsonObject &entry)
{
    return std::max(1, jsonInt(entry.value(k("channel")), 1));
}

void addRequestedRoleKeys(const QJsonObject &entry, const QString &name, int channel, QSet<QString> *roleKeys)
{
    for (const char *pin : kRolePins) {
        if (HardwareConfigOps::isPinSet(entry.value(k(pin))))
            addPulseRoleKeys(roleKeys, name, channel, k(pin));
    }
}

} // namespace

// Adds the role keys claimed by the wizard and by the requirements' pulse blocks. The set is added
// to, not cleared first.
void pulseRoleKeys(const QJsonObject &arguments, QSet<QString> *roleKeys)
{
    if (!roleKeys)
        return;
    const QJsonObject wizard = arguments.value(k("pulse_wizard")).toObject();
    for (const char *list : {"hsp_outputs", "hsc_inputs"}) {
        for (const QJsonValue &value : wizard.value(k(list)).toArray()) {
            const QJsonObject entry = value.toObject();
            addRequestedRoleKeys(entry, entry.value(k("name")).toString(), jsonInt(entry.value(k("channel"))), roleKeys);
        }
    }
    forEachRequirementElement(arguments, [&](const QJsonObject &requirement, const QJsonObject &element) {
        // QJsonArray::at returns an undefined value for an empty array, so a requirement without
        // names needs no separate check here.
        const QString defaultName = varNameText(requirement.value(k("varName")).toArray().at(0));
        const auto visit = [&](const QJsonObject &block, int position) {
            const QString name = jsonText(block.value(k("name")));
            const int channel = jsonInt(block.value(k("channel")));
            // A block without a channel takes its position in the array instead: the second
            // unnumbered block claims its pins under channel 2. Its own name is preferred to the
            // requirement's first variable name.
            addRequestedRoleKeys(block, name.isEmpty() ? defaultName : name, channel > 0 ? channel : position, roleKeys);
        };
        // Pulse blocks may sit inside the requirement or beside it on the element. For a flat
        // element both holders are the same object, and the set absorbs the repeated keys.
        for (const QJsonObject &holder : {requirement, element}) {
            forEachPulseBlock(holder.value(k("hsp")), visit);
            forEachPulseBlock(holder.value(k("hsc")), visit);
        }
    });
}

// Collects the addresses of one pulse block or an array of them. A pin may be a plain address
// string or an object with a port_label, and other value types are ignored.
void blockPinAddresses(const QJsonValue &block, AddressSet *set)
{
    if (!set)
        return;
    forEachPulseBlock(block, [set](const QJsonObject &object, int) {
        QStringList names;
        for (const char *pin : kAxisWizardPins)
            names << k(pin);
        // Added by hand because kAxisWizardPins, which also drives the page writes, does not
        // contain it.
        names << k("near_switch");
        for (const char *pin : kCounterPins)
            names << k(pin);
        for (const QString &pin : qAsConst(names)) {
            const QJsonValue value = object.value(pin);
            if (value.isString()) {
                const QString text = value.toString().trimmed();
                // "auto" names no particular address, so there is nothing to reserve yet.
                if (!text.isEmpty() && text.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
                    insertAddress(text, set);
            } else if (value.isObject()) {
                addPinPortLabel(value.toObject(), set);
            }
        }
    });
}

AddressSet requirementPinAddresses(const QJsonObject &arguments)
{
    AddressSet set;
    forEachRequirementElement(arguments, [&set](const QJsonObject &requirement, const QJsonObject &element) {
        for (const QJsonObject &holder : {requirement, element}) {
            blockPinAddresses(holder.value(k("hsp")), &set);
            blockPinAddresses(holder.value(k("hsc")), &set);
        }
    });
    return set;
}

// Wizard pins are read as objects only, unlike requirement blocks, where a pin can also be a plain
// string.
AddressSet wizardPinAddresses(const QJsonObject &wizard)
{
    AddressSet set;
    for (const QJsonValue &value : wizard.value(k("hsp_outputs")).toArray()) {
        for (const char *pin : kAxisWizardPins)
            addPinPortLabel(value.toObject().value(k(pin)).toObject(), &set);
    }
    for (const QJsonValue &value : wizard.value(k("hsc_inputs")).toArray()) {
        for (const char *pin : kCounterPins)
            addPinPortLabel(value.toObject().value(k(pin)).toObject(), &set);
    }
    return set;
}

// The two sources are united before the set is canonicalised, so addresses from both go through
// the same step.
AddressSet reservedPulseAddresses(const QJsonObject &arguments)
{
    AddressSet set = wizardPinAddresses(arguments.value(k("pulse_wizard")).toObject());
    set.unite(requirementPinAddresses(arguments));
    canonicaliseAddressSet(&set);
    return set;
}

PulseReservations pulseReservations(const QJsonObject &arguments)
{
    PulseReservations reservations;
    pulseRoleKeys(arguments, &reservations.roleKeys);
    reservations.addresses = reservedPulseAddresses(arguments);
    return reservations;
}

// Claims are computed from the whole document before any list is filtered, so the result does not
// depend on the order of the lists. With no claims the document is returned as it is.
QJsonObject stripPulseReserved(const QJsonObject &document)
{
    const PulseReservations reservations = pulseReservations(document);
    if (reservations.isEmpty())
        return document;
    QJsonObject result = document;
    for (const char *list : kRequirementLists) {
        // The contains check stops a list that was absent from appearing as an empty array.
        if (result.contains(k(list)))
            result.insert(k(list), filterPulseRequirements(result.value(k(list)).toArray(), reservations));
    }
    for (const char *list : {"user-variables", "requirement_mappings"}) {
        if (result.contains(k(list)))
            result.insert(k(list), dropPulseReserved(result.value(k(list)).toArray(), reservations));
    }
    return result;
}

// Returns true when there is nothing to apply. It stops at the first accepted entry whose frame
// cannot be obtained, and entries handled before that one stay written.
bool applyAcceptedPulseWizard(Hardwareconfig *frame, const QJsonObject &wizard, QString *error)
{
    if (!frame || wizard.isEmpty())
        return true;
    Module *cpu = frame->cpuModule();
    menubase *pulsePage = cpu ? cpu->findMenu(k("Pulse_config")) : nullptr;
    menubase *counterPage = cpu ? cpu->findMenu(k("pulsecount_config")) : nullptr;
    const auto refuse = [error](const char *code, int channel) {
        // A message already set by the frame lookup is kept; the generic code with the channel
        // number fills in when the error text is still empty.
        if (error && error->isEmpty())
            *error = QString::fromLatin1(code).arg(channel);
        return false;
    };
    const QJsonArray outputs = wizard.value(k("hsp_outputs")).toArray();
    const QJsonArray counters = wizard.value(k("hsc_inputs")).toArray();
    for (const QJsonValue &value : outputs) {
        const QJsonObject entry = value.toObject();
        if (isRefused(entry))
            continue;
        const int channel = wizardChannel(entry);
        HSPulseForm *axis = frame->axisFrameFor(channel, jsonText(entry.value(k("name"))), error);
        if (!axis)
            return refuse("hsp_axis_%1_unavailable", channel);
        // The page values go in first, because the reload and commit that follow are meant to work
        // with the new pins.
        applyAxisPins(pulsePage, axis->axisIndex(), entry);
        axis->reloadPages();
        axis->commitChange(false);
    }
    for (const QJsonValue &value : counters) {
        const QJsonObject entry = value.toObject();
        if (isRefused(entry))
            continue;
        const int channel = wizardChannel(entry);
        HSCForm *counter = frame->hscFrameFor(channel, jsonText(entry.value(k("name"))), error);
        if (!counter)
            return refuse("hsc_input_%1_unavailable", channel);
        applyCounterWireMode(counterPage, counter->channelIndex(), entry);
        counter->reloadPage();
        counter->onItemValueChanged();
    }
    // Pin usage is checked once after both loops, when all outputs and counters have their final
    // pins.
    if (!outputs.isEmpty() || !counters.isEmpty())
        frame->checkPinUsage();
    return true;
}

void applyAxisPins(menubase *page, int axisIndex, const QJsonObject &entry)
{
    if (!page)
        return;
    for (const char *pin : kAxisWizardPins) {
        // The pulse output pin is written even when its "enabled" flag is false; the other pins
        // become 0 in that case.
        const bool ignoreEnabled = qstrcmp(pin, "pulse_out") == 0;
        setPulseParamValue(page, axisIndex, k(pin), pinPortValue(entry.value(k(pin)).toObject(), ignoreEnabled));
    }
}

// Writes the phase setting and the pins that belong to the wire mode. For "ab", clock_a and
// clock_b get their port values, while clock_generator_input and direction_input stay at 0.
void applyCounterWireMode(menubase *page, int counterIndex, const QJsonObject &entry)
{
    if (!page)
        return;
    const QString mode = entry.value(k("wire_mode")).toString();
    setPulseParamValue(page, counterIndex, k("operating_phase"), hscOperatingPhase(page, mode));
    // Pins left from an earlier mode are cleared before the new ones are written. Doing this after
    // the writes would erase them.
    for (const char *pin : {"clock_generator_input", "direction_input", "clock_a", "clock_b"})
        setPulseParamValue(page, counterIndex, k(pin), 0);
    const auto write = [&](const char *pin) {
        setPulseParamValue(page, counterIndex, k(pin), pinPortValue(entry.value(k(pin)).toObject(), false));
    };
    if (mode == QLatin1String("single_phase") || mode == QLatin1String("single_with_dir"))
        write("clock_generator_input");
    if (mode == QLatin1String("single_with_dir"))
        write("direction_input");
    if (mode == QLatin1String("ab") || mode == QLatin1String("abz")) {
        write("clock_a");
        write("clock_b");
    }
    write("trigger_input");
}

// Builds one reference variable per accepted output or counter. The name comes from the existing
// frame if there is one, otherwise from the fallback, such as "Axis2" for channel 2. A null frame
// is allowed and leads to the fallback names.
QJsonArray pulseReferenceVariables(const Hardwareconfig *frame, const QJsonObject &wizard)
{
    QJsonArray variables;
    if (wizard.isEmpty())
        return variables;
    struct Kind
    {
        const char *list, *fallback, *type, *comment;
        bool axis;
    };
    static const Kind kinds[] = {
        {"hsp_outputs", "Axis%1", "AXIS_REF",
         "Firmware high-speed pulse output axis channel %1 reference; motion control, servo stepper pulse output", true},
        {"hsc_inputs", "Hsc%1", "HSC_REF",
         "Firmware high-speed counter (HSC) channel %1 reference; encoder pulse input, counter input", false}};
    // Shared by both kinds, so an axis and a counter cannot yield the same name. Comparison
    // ignores case and the first entry wins.
    QSet<QString> names;
    for (const Kind &kind : kinds) {
        for (const QJsonValue &value : wizard.value(k(kind.list)).toArray()) {
            if (isRefused(value.toObject()))
                continue;
            const int channel = wizardChannel(value.toObject());
            const Framebase *sub = nullptr;
            // The cast gives both branches of the conditional a common pointer type, since the two
            // finders return different frame classes.
            if (frame)
                sub = kind.axis ? static_cast<const Framebase *>(frame->findAxisFrame(channel)) : frame->findHscFrame(channel);
            QString name = sub ? sub->name().trimmed() : QString();
            if (name.isEmpty())
                name = QString::fromLatin1(kind.fallback).arg(channel);
            if (names.contains(name.toLower()))
                continue;
            names.insert(name.toLower());
            variables.append(QJsonObject{
                {k("name"), name}, {k("type"), k(kind.type)}, {k("comment"), QString::fromLatin1(kind.comment).arg(channel)}});
        }
    }
    return variables;
}
