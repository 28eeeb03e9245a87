/*
 * Turns the JSON of a hardware write into one normalised document, or into a failure object with a
 * code, a message and a sample call. normalizeWriteArgs chooses the path by mode:
 * set_channel_params keeps its parameter containers, confirm reduces slots to slot/module pairs,
 * and other modes merge requirements and modules into slots. The other functions read slot lists,
 * channel parameters, requirements and variables, mostly through jsonInt and jsonText, so a value
 * of the wrong type tends to read as a fallback or empty text. No state is kept between calls, but
 * previousMappingFor and takeRequirementMappings remove entries from the caller's array, which
 * makes the order of those calls matter.
 */
#include "HardwareConfigDocument.h"

#include <agent/base/AiOutcome.h>
#include <hmi-schema/HmiJsonRead.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

namespace {

// The context string is the lookup key for translations, so changing it detaches these messages
// from their translated texts.
QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigOps", text);
}

QString k(const char *text)
{
    return QLatin1String(text);
}

QJsonObject failure(const char *code, const QString &message, const QString &hint)
{
    return AiOutcome::failure(QLatin1String(code), message, hint).toJson();
}

// Folds the alias channels into points, working on its own copy. {"channels":4} becomes
// {"points":4}, while {"points":2,"channels":4} keeps 2, because a positive points value wins. The
// alias is dropped in both cases, so later readers meet one spelling.
QJsonObject normalizedRequirement(QJsonObject requirement)
{
    if (jsonInt(requirement.value(k("points"))) <= 0 && jsonInt(requirement.value(k("channels"))) > 0)
        requirement.insert(k("points"), jsonInt(requirement.value(k("channels"))));
    requirement.remove(k("channels"));
    return requirement;
}

} // namespace

int jsonInt(const QJsonValue &value, int fallback)
{
    return Hmi::jsonInt(value, fallback);
}

// Trimming makes whitespace-only text count as missing wherever callers test the result with
// isEmpty.
QString jsonText(const QJsonValue &value)
{
    return Hmi::jsonText(value).trimmed();
}

namespace HardwareConfigOps {

// Left out of translation because the JSON keys and mode names must stay exactly as
// normalizeWriteArgs reads them.
QString proposeExampleHint()
{
    return QStringLiteral(
        "{\"mode\":\"propose\",\"allocation\":\"relative\",\"tab\":\"PackStationVars\",\"requirements\":[{\"io_kind\":\"di\","
        "\"points\":2,\"varName\":[{\"name\":\"DI_EStop\",\"comment\":\"Emergency stop\"},{\"name\":\"DI_ResetBtn\",\"comment\":"
        "\"Reset button\"}]}],\"modules\":[],\"user-variables\":[{\"name\":\"HMI_Start\",\"type\":\"BOOL\",\"comment\":\"Start\"}]}"
        " \u2014 Put IO needs in requirements[] (not Read slots). Optional modules[] for named models (slot 1..7 only). Soft "
        "vars in user-variables. Never mode:confirm / slot:0 / channels_detail.");
}

QString channelParamsExampleHint()
{
    return QStringLiteral(
        "{\"mode\":\"set_channel_params\",\"slot\":0,\"groups\":{\"<group from Read>\":{\"1\":{\"<ParameterName>\":"
        "\"<allowed value>\"}}}} \u2014 Use group/channel keys from Read groups or metadata.hardware_bindings; param values "
        "must match allowed exactly. Pure DI/DO only: {\"mode\":\"set_channel_params\",\"skip_channel_params\":true,"
        "\"groups\":{}}.");
}

// Accepts a wrapped or a bare requirement. {"io_kind":"di","channels":2} comes back as
// {"require":{"io_kind":"di","points":2}}; an entry that already has require keeps its sibling
// keys and has just the inner object normalised.
QJsonObject normalizeRequirementEntry(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    QJsonObject entry = value.toObject();
    if (entry.contains(k("require"))) {
        entry.insert(k("require"), normalizedRequirement(entry.value(k("require")).toObject()));
        return entry;
    }
    const QJsonObject requirement = normalizedRequirement(entry);
    // One of these keys is enough to recognise a bare requirement. {"channels":3} passes because
    // it has already become points, whereas {"channels":0} loses its sole key and is rejected as
    // empty.
    for (const char *name : {"io_kind", "points", "varName", "hsp", "hsc"}) {
        if (requirement.contains(k(name)))
            return {{k("require"), requirement}};
    }
    return {};
}

// Reads the several shapes a pin may take: a boolean, a non-zero number, non-blank text, or an
// object with its own flags. Null, arrays and a missing value count as not set.
bool isPinSet(const QJsonValue &pin)
{
    if (pin.isBool())
        return pin.toBool();
    if (pin.isDouble())
        return pin.toDouble() != 0;
    if (pin.isString())
        return !pin.toString().trimmed().isEmpty();
    if (!pin.isObject())
        return false;
    const QJsonObject object = pin.toObject();
    const QJsonValue enabled = object.value(k("enabled"));
    // An explicit false outranks a label or value left in the object. When enabled is absent or
    // not a boolean, a non-blank port_label or a port_value above zero decides instead.
    if (enabled.isBool() && !enabled.toBool())
        return false;
    return (enabled.isBool() && enabled.toBool()) || !jsonText(object.value(k("port_label"))).isEmpty()
           || object.value(k("port_value")).toDouble() > 0;
}

// Works on a copy and returns at the first violation, so a caller gets either ok with args or a
// single failure, not a partly normalised document.
QJsonObject normalizeWriteArgs(const QJsonObject &input)
{
    QJsonObject document = input;
    const QString mode = jsonText(document.value(k("mode"))).toLower();
    if (document.contains(k("mode")))
        document.insert(k("mode"), mode);

    if (mode == QLatin1String("set_channel_params")) {
        // Runs before the module handling because slots is an object keyed by slot number in this
        // mode, not an array of modules. An empty groups object passes, since its presence is what
        // counts; that lets a call with skip_channel_params through.
        if (!hasChannelParams(document)) {
            QJsonObject result = failure(
                "missing_groups",
                tr("set_channel_params requires groups{} (or slots{}/items[] for legacy); for pure DI/DO with nothing to "
                   "change, set skip_channel_params:true and groups:{}"),
                channelParamsExampleHint());
            result.insert(k("suggested_call"), setChannelParamsExample());
            return result;
        }
        if (document.contains(k("items")))
            document.insert(k("items"), normaliseParamItems(document.value(k("items")).toArray()));
        return {{k("ok"), true}, {k("args"), document}};
    }

    const bool confirm = mode == QLatin1String("confirm");
    // Must come before the snapshot check below: confirm drops snapshot entries and strips the
    // rest to slot and module, while the other modes are refused for the same entries.
    if (confirm && document.contains(k("slots")))
        document.insert(k("slots"), proposedSlotModules(document.value(k("slots")).toArray()));
    for (const QJsonValue &value : document.value(k("slots")).toArray()) {
        if (value.isObject() && isSnapshotSlotEntry(value.toObject()))
            return failure("read_snapshot_forbidden",
                           tr("Do not paste Read Hardwareconfig slots into Write. Use requirements[] for IO needs and "
                              "modules[] for named extend modules (slot 1..7). mode must be propose."),
                           proposeExampleHint());
    }
    // A confirmed document is described by slots alone. The key is created when missing so readers
    // find an array, and the two request lists are removed so they can't compete with it.
    if (confirm) {
        if (!document.contains(k("slots")))
            document.insert(k("slots"), QJsonArray());
        document.remove(k("requirements"));
        document.remove(k("modules"));
        return {{k("ok"), true}, {k("args"), document}};
    }

    // entries gathers requirements first and modules after them, and becomes the new slots array.
    // requirements holds the same requirement objects separately for io_requirements.
    QJsonArray entries, requirements;
    for (const QJsonValue &value : document.value(k("requirements")).toArray()) {
        const QJsonObject entry = normalizeRequirementEntry(value);
        if (entry.isEmpty())
            return failure("invalid_requirements",
                           tr("requirements[] entries must be {io_kind,points,varName} or {require:{...}}"),
                           proposeExampleHint());
        entries.append(entry);
        requirements.append(entry);
    }
    for (const QJsonValue &value : document.value(k("modules")).toArray()) {
        if (!value.isObject())
            return failure("invalid_modules",
                           tr("modules[] entries must be objects like {\"module\":\"TK3908\"} or {\"slot\":N,\"module\":\"...\"}"),
                           proposeExampleHint());
        QJsonObject entry = value.toObject();
        if (jsonText(entry.value(k("module"))).isEmpty() && !jsonText(entry.value(k("name"))).isEmpty())
            entry.insert(k("module"), entry.value(k("name")));
        if (jsonText(entry.value(k("module"))).isEmpty() && !entry.contains(k("module_ref")))
            return failure("invalid_modules",
                           tr("modules[] entry missing module / module_ref (use {\"module\":\"TK4670\"} or "
                              "{\"slot\":1,\"module\":\"TK4670\"}; not \"name\")"),
                           proposeExampleHint());
        // The slot is optional, but one that is given must be at least 1. The fallback of -1 makes
        // an unreadable slot fail as well, instead of passing for an omitted one.
        if (entry.contains(k("slot")) && jsonInt(entry.value(k("slot")), -1) < 1)
            return failure("invalid_slots",
                           tr("Invalid slot %1 (extend slots are 1..%2)").arg(jsonInt(entry.value(k("slot")))).arg(7),
                           proposeExampleHint());
        entries.append(entry);
    }
    // Reached with neither requirements nor modules: module or requirement entries in slots are
    // then refused with a hint, since the assignment below would otherwise replace them with an
    // empty list.
    if (entries.isEmpty()) {
        for (const QJsonValue &value : document.value(k("slots")).toArray()) {
            const QJsonObject entry = value.toObject();
            if (entry.contains(k("require")) || entry.contains(k("module")) || entry.contains(k("module_ref")))
                return failure("legacy_slots_forbidden",
                               tr("Do not use slots[] for IO or modules in Write; use requirements[] and modules[] instead"),
                               proposeExampleHint());
        }
    }
    // Both request lists now share the slots array, where a require key marks a requirement and
    // module or module_ref marks a module.
    document.insert(k("slots"), entries);
    if (!requirements.isEmpty())
        document.insert(k("io_requirements"), requirements);
    // A proposal without entries is still valid when it carries user variables or a pulse wizard.
    // Modes other than propose and empty are not held to this rule.
    if (entries.isEmpty() && !hasSoftChanges(document) && (mode == QLatin1String("propose") || mode.isEmpty()))
        return failure("missing_requirements",
                       tr("Hardware Write needs requirements[] and/or modules[], or user-variables / pulse_wizard only "
                          "when no IO module changes"),
                       proposeExampleHint());
    return {{k("ok"), true}, {k("args"), document}};
}

} // namespace HardwareConfigOps

// Recognises slot entries copied from a hardware reading, as opposed to entries that ask for a
// module. For the listed keys presence alone decides, whatever their value.
bool isSnapshotSlotEntry(const QJsonObject &entry)
{
    for (const char *name : {"channels_detail", "onboard", "installed_index", "bindings"}) {
        if (entry.contains(k(name)))
            return true;
    }
    if (entry.value(k("empty")).toBool())
        return true;
    const QString role = jsonText(entry.value(k("role"))).toLower();
    if (role == QLatin1String("coupler") || role == QLatin1String("cpu"))
        return true;
    // Slot 0 together with a module marks a snapshot. The fallback of -1 keeps an entry without a
    // slot out of this case: {"module":"TK3908"} is a request, {"slot":0,"module":"TK3908"} is
    // not.
    return jsonInt(entry.value(k("slot")), -1) == 0 && !jsonText(entry.value(k("module"))).isEmpty();
}

// Keeps slot and module and discards other keys, so extra data can't travel on with a
// confirmation. Entries without a positive slot or a module name are skipped silently; duplicates
// of a slot are kept in order.
QJsonArray proposedSlotModules(const QJsonArray &slotList)
{
    QJsonArray assignments;
    for (const QJsonValue &value : slotList) {
        if (!value.isObject() || isSnapshotSlotEntry(value.toObject()))
            continue;
        const int slot = jsonInt(value.toObject().value(k("slot")), -1);
        const QString module = jsonText(value.toObject().value(k("module")));
        if (slot > 0 && !module.isEmpty())
            assignments.append(QJsonObject{{k("slot"), slot}, {k("module"), module}});
    }
    return assignments;
}

// An empty list yields true, so a caller that needs at least one module must test the size as
// well. A non-object element reads as an empty object and yields false.
bool allSlotsNameModule(const QJsonArray &slotList)
{
    for (const QJsonValue &value : slotList) {
        if (jsonText(value.toObject().value(k("module"))).isEmpty())
            return false;
    }
    return true;
}

// Reports changes that need no module. Empty containers don't count, so {"user-variables":[]} is
// the same as leaving the key out.
bool hasSoftChanges(const QJsonObject &document)
{
    const QJsonValue variables = document.value(k("user-variables"));
    if (variables.isArray() && !variables.toArray().isEmpty())
        return true;
    const QJsonValue wizard = document.value(k("pulse_wizard"));
    return wizard.isObject() && !wizard.toObject().isEmpty();
}

// A missing key means relative, but a key that is present with null or a number is an error.
// Either output pointer may be null; mode is written on success and error on failure.
bool parseAllocation(const QJsonObject &document, QString *mode, QString *error)
{
    const QJsonValue value = document.value(k("allocation"));
    if (document.contains(k("allocation")) && !value.isString()) {
        if (error)
            *error = tr("allocation must be a string: \"relative\" or \"absolute\"");
        return false;
    }
    const QString text = document.contains(k("allocation")) ? value.toString() : QStringLiteral("relative");
    const QString normal = text.trimmed().toLower();
    if (normal == QLatin1String("relative") || normal == QLatin1String("absolute")) {
        if (mode)
            *mode = normal;
        return true;
    }
    // Quotes the text as it was given, not the lower-cased form, so the sender can recognise it.
    if (error)
        *error = tr("allocation must be \"relative\" or \"absolute\"; got \"%1\"").arg(text);
    return false;
}

// Returns the lowest unused slot, or 0 when none is left or slotCount is below 1. With slots 1 and
// 3 taken and slotCount 7 the answer is 2. Entries without a readable slot read as 0 and occupy
// nothing.
int firstFreeExtendSlot(const QJsonArray &entries, int slotCount)
{
    if (slotCount < 1)
        return 0;
    QSet<int> taken;
    for (const QJsonValue &value : entries) {
        const int slot = jsonInt(value.toObject().value(k("slot")));
        if (slot > 0)
            taken.insert(slot);
    }
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (!taken.contains(slot))
            return slot;
    }
    return 0;
}

// Filters a layout down to what is physically occupied. Slot 0 is kept for the coupler role even
// without a module name; higher slots need a module and must not be flagged empty. Entries are
// copied whole, with their details.
QJsonArray installedSlotEntries(const QJsonArray &layoutSlots)
{
    QJsonArray installed;
    for (const QJsonValue &value : layoutSlots) {
        const QJsonObject entry = value.toObject();
        const int slot = jsonInt(entry.value(k("slot")), -1);
        if ((slot == 0 && jsonText(entry.value(k("role"))) == QLatin1String("coupler"))
            || (slot > 0 && !jsonText(entry.value(k("module"))).isEmpty() && !entry.value(k("empty")).toBool()))
            installed.append(entry);
    }
    return installed;
}

// Looks for slot and module at three levels: the arguments, then content, then the first element
// of content's slots. The two are filled independently, so
// {"slot":2,"content":{"module":"TK2561"}} gives 2 and TK2561. Both outputs are required; they are
// written even when nothing was found and the result is false.
bool parseDeleteTarget(const QJsonObject &arguments, int *slot, QString *module)
{
    if (!slot || !module)
        return false;
    int s = jsonInt(arguments.value(k("slot")));
    QString m = jsonText(arguments.value(k("module")));
    QJsonObject content;
    const QJsonValue given = arguments.value(k("content"));
    if (given.isObject()) {
        content = given.toObject();
    } else if (given.isString()) {
        // content may also arrive as JSON text. Text that doesn't parse to an object leaves
        // content empty, and the values from the arguments stand alone.
        const QJsonDocument parsed = QJsonDocument::fromJson(given.toString().trimmed().toUtf8());
        if (parsed.isObject())
            content = parsed.object();
    }
    if (!content.isEmpty()) {
        if (s <= 0 && content.contains(k("slot")))
            s = jsonInt(content.value(k("slot")));
        if (m.isEmpty())
            m = jsonText(content.value(k("module")));
        const QJsonArray slotList = content.value(k("slots")).toArray();
        if (!slotList.isEmpty()) {
            const QJsonObject first = slotList.first().toObject();
            if (s <= 0 && first.contains(k("slot")))
                s = jsonInt(first.value(k("slot")));
            if (m.isEmpty())
                m = jsonText(first.value(k("module")));
        }
    }
    *slot = s;
    *module = m;
    return s > 0 || !m.isEmpty();
}

// Takes the part before the first slash, so "PLC_0/Hardwareconfig" gives "PLC_0". plc_path is
// consulted when path is blank and is returned unsplit.
QString plcNameOfPath(const QJsonObject &document)
{
    const QString path = jsonText(document.value(k("path")));
    if (!path.isEmpty())
        return path.section(QLatin1Char('/'), 0, 0);
    return jsonText(document.value(k("plc_path")));
}

// Matches the analogue kinds by exact name or by prefix with underscore, ignoring case. "ao_"
// followed by more text matches, while a kind that merely begins with "ai" does not.
bool needsChannelParams(const QString &ioKind)
{
    const QString kind = ioKind.trimmed().toLower();
    return kind == QLatin1String("ai") || kind == QLatin1String("ao") || kind.startsWith(QLatin1String("ai_"))
           || kind.startsWith(QLatin1String("ao_"));
}

// The type tests separate the meanings of slots: an object holds parameters by slot, an array is
// the module list of the other modes. groups counts by presence, even when empty.
bool hasChannelParams(const QJsonObject &document)
{
    return document.contains(k("groups")) || document.value(k("slots")).isObject() || document.value(k("items")).isArray();
}

// Flattens group, channel and parameters into one row per channel. {"AI Config":{"1":{"Input
// Type":"4-20mA"}}} with slot 0 appends slot 0, group "AI Config", channel 1 and those params. It
// adds to out without clearing it, so channelParamItems can call it slot after slot.
void channelParameterEntries(QJsonArray &out, int slot, const QJsonObject &groups)
{
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const QJsonObject channels = group.value().toObject();
        for (auto channel = channels.begin(); channel != channels.end(); ++channel) {
            bool ok = false;
            const int number = channel.key().toInt(&ok);
            const QJsonObject params = channel.value().toObject();
            // Channels count from 1. Keys that are no number and channels without parameters are
            // passed over without an error.
            if (!ok || number <= 0 || params.isEmpty())
                continue;
            out.append(QJsonObject{{k("slot"), slot}, {k("group"), group.key()}, {k("channel"), number}, {k("params"), params}});
        }
    }
}

// Rebuilds the nested form from flat rows: slot, then groups, group, channel and parameters. Rows
// for the same channel are merged, and on the same parameter the later row wins. A row without a
// slot lands under "0".
QJsonObject channelParameterTree(const QJsonArray &entries)
{
    QJsonObject tree;
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const int channel = jsonInt(entry.value(k("channel")));
        if (channel <= 0)
            continue;
        const QString slotKey = QString::number(jsonInt(entry.value(k("slot"))));
        const QString group = entry.value(k("group")).toString();
        // value() hands out copies, so a change must be written back level by level from params
        // outward to tree. Leaving out one insert would lose the change.
        QJsonObject slot = tree.value(slotKey).toObject();
        QJsonObject groups = slot.value(k("groups")).toObject();
        QJsonObject channels = groups.value(group).toObject();
        QJsonObject params = channels.value(QString::number(channel)).toObject();
        const QJsonObject given = entry.value(k("params")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            params.insert(it.key(), it.value());
        channels.insert(QString::number(channel), params);
        groups.insert(group, channels);
        slot.insert(k("groups"), groups);
        tree.insert(slotKey, slot);
    }
    return tree;
}

// Brings the three accepted containers to one list of rows. The first one present wins, in the
// order slots object, groups, items, and the others are then ignored.
QJsonArray channelParamItems(const QJsonObject &document)
{
    QJsonArray items;
    const QJsonValue slotList = document.value(k("slots"));
    if (slotList.isObject()) {
        const QJsonObject bySlot = slotList.toObject();
        for (auto it = bySlot.begin(); it != bySlot.end(); ++it) {
            bool ok = false;
            const int slot = it.key().toInt(&ok);
            // Slot 0 is a valid target for parameters, unlike in module requests, where slots
            // start at 1. The groups branch below also falls back to it.
            if (ok && slot >= 0)
                channelParameterEntries(items, slot, it.value().toObject().value(k("groups")).toObject());
        }
        return items;
    }
    if (document.contains(k("groups"))) {
        const int slot = document.contains(k("slot")) ? jsonInt(document.value(k("slot"))) : 0;
        channelParameterEntries(items, slot, document.value(k("groups")).toObject());
        return items;
    }
    if (document.contains(k("items")))
        return normaliseParamItems(document.value(k("items")).toArray());
    return items;
}

// Rebuilds items from the known keys and drops the rest, reading parameters as another spelling of
// params when params is empty. Applying it twice gives the same result, which matters because
// normalizeWriteArgs and channelParamItems both call it.
QJsonArray normaliseParamItems(const QJsonArray &items)
{
    QJsonArray result;
    for (const QJsonValue &value : items) {
        if (!value.isObject()) {
            // Keeps a non-object in place instead of skipping it, so the result has as many
            // elements as the input and positions still correspond.
            result.append(value);
            continue;
        }
        const QJsonObject item = value.toObject();
        QJsonObject rebuilt;
        if (item.contains(k("slot")))
            rebuilt.insert(k("slot"), item.value(k("slot")));
        const QString group = jsonText(item.value(k("group")));
        if (!group.isEmpty())
            rebuilt.insert(k("group"), group);
        if (item.contains(k("channel")))
            rebuilt.insert(k("channel"), item.value(k("channel")));
        QJsonObject params = item.value(k("params")).toObject();
        if (params.isEmpty() && item.value(k("parameters")).isObject())
            params = item.value(k("parameters")).toObject();
        if (!params.isEmpty())
            rebuilt.insert(k("params"), params);
        result.append(rebuilt);
    }
    return result;
}

QJsonObject setChannelParamsExample()
{
    return {{k("mode"), QStringLiteral("set_channel_params")},
            {k("slot"), 0},
            {k("groups"), QJsonObject{{QStringLiteral("AI Config"),
                                       QJsonObject{{QStringLiteral("1"),
                                                    QJsonObject{{QStringLiteral("Input Type"), QStringLiteral("4-20mA")}}}}}}}};
}

// Reduces parameter records to what is needed to choose a value. Records without a name are
// skipped.
QJsonArray parameterSchema(const QJsonArray &parameterRecords)
{
    QJsonArray schema;
    for (const QJsonValue &value : parameterRecords) {
        const QJsonObject record = value.toObject();
        const QString name = jsonText(record.value(k("name")));
        if (!value.isObject() || name.isEmpty())
            continue;
        QJsonObject entry{{k("name"), name}};
        const QString type = jsonText(record.value(k("type")));
        if (!type.isEmpty())
            entry.insert(k("type"), type);
        for (const char *key : {"allowed", "min", "max", "default"}) {
            // Tests for presence, not content, so a default of 0, false or an empty text is
            // carried over.
            if (record.contains(k(key)))
                entry.insert(k(key), record.value(k(key)));
        }
        schema.append(entry);
    }
    return schema;
}

// Accepts var_name for name and description for comment, and writes the preferred keys. Without a
// name the result is an empty object, which userVariablesList uses as the sign to skip the entry.
QJsonObject userVariableEntry(const QJsonObject &entry)
{
    QString name = jsonText(entry.value(k("name")));
    if (name.isEmpty())
        name = jsonText(entry.value(k("var_name")));
    if (name.isEmpty())
        return {};
    QJsonObject result{{k("name"), name}};
    const QString type = jsonText(entry.value(k("type")));
    if (!type.isEmpty())
        result.insert(k("type"), type);
    QString comment = jsonText(entry.value(k("comment")));
    if (comment.isEmpty())
        comment = jsonText(entry.value(k("description")));
    if (!comment.isEmpty())
        result.insert(k("comment"), comment);
    return result;
}

QJsonArray userVariablesList(const QJsonArray &entries)
{
    QJsonArray list;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = userVariableEntry(value.toObject());
        if (!entry.isEmpty())
            list.append(entry);
    }
    return list;
}

QJsonObject makeIssue(const QString &code, const QString &message, const QString &kind)
{
    QJsonObject issue{{k("code"), code}, {k("message"), message}};
    if (!kind.trimmed().isEmpty())
        issue.insert(k("io_kind"), kind);
    return issue;
}

// Fills a blank module from name and leaves name in the copy; a module that is already given is
// not touched.
QJsonObject moduleFromName(const QJsonObject &entry)
{
    QJsonObject copy = entry;
    if (jsonText(copy.value(k("module"))).isEmpty() && !jsonText(copy.value(k("name"))).isEmpty())
        copy.insert(k("module"), jsonText(copy.value(k("name"))));
    return copy;
}

QJsonObject pointsFromChannels(const QJsonObject &requirement)
{
    return normalizedRequirement(requirement);
}

// Falls back from points to channels to the number of variable names, so {"varName":["A","B"]}
// counts as 2. A requirement with none of them gives 0.
int requirementPoints(const QJsonObject &requirement)
{
    const int points = jsonInt(requirement.value(k("points")));
    if (points > 0)
        return points;
    const int channels = jsonInt(requirement.value(k("channels")));
    if (channels > 0)
        return channels;
    return requirement.value(k("varName")).toArray().size();
}

QString varNameText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    return value.isObject() ? jsonText(value.toObject().value(k("name"))) : QString();
}

// A variable given as plain text has no place for a type and therefore gets REAL, as does an
// object with a blank type.
QString varTypeOrReal(const QJsonValue &value)
{
    const QString type = value.isObject() ? jsonText(value.toObject().value(k("type"))) : QString();
    return type.isEmpty() ? QStringLiteral("REAL") : type;
}

// Ends with io_kind so that an entry without its own text still gets a label; variableComment has
// no such last resort.
QString commentText(const QJsonObject &entry)
{
    for (const char *key : {"comment", "description", "io_kind"}) {
        const QString text = jsonText(entry.value(k(key)));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString variableComment(const QJsonValue &element)
{
    const QJsonObject object = element.toObject();
    const QString comment = jsonText(object.value(k("comment")));
    return comment.isEmpty() ? jsonText(object.value(k("description"))) : comment;
}

// Reads the rows before removing the entry, since the index then refers to its successor. An
// invalid index or a null array returns nothing and leaves the array as it was.
QJsonArray takeRequirementMappings(QJsonArray *satisfied, int index)
{
    if (!satisfied || index < 0 || index >= satisfied->size())
        return {};
    const QJsonArray mappings = satisfied->at(index).toObject().value(k("channel_mappings")).toArray();
    satisfied->removeAt(index);
    return mappings;
}

// Finds the earlier result for a requirement and consumes it, so two equal requirements can't
// receive the same channel rows. An exact request match is sought through the whole array before
// the looser match is tried.
QJsonArray previousMappingFor(QJsonArray *satisfied, const QJsonObject &requirementEntry)
{
    if (!satisfied || satisfied->isEmpty())
        return {};
    for (int i = 0; i < satisfied->size(); ++i) {
        if (satisfied->at(i).toObject().value(k("request")).toObject() == requirementEntry)
            return takeRequirementMappings(satisfied, i);
    }
    const QJsonObject require = requirementEntry.value(k("require")).toObject();
    const QString kind = jsonText(require.value(k("io_kind")));
    const int points = requirementPoints(require);
    // Falls back to the same kind and point count, so renamed variables can keep their channels.
    // Merging this into the first loop would let an early di entry of 2 points be taken although a
    // later one matches exactly.
    for (int i = 0; i < satisfied->size(); ++i) {
        const QJsonObject other = satisfied->at(i).toObject().value(k("request")).toObject().value(k("require")).toObject();
        if (jsonText(other.value(k("io_kind"))) == kind && requirementPoints(other) == points)
            return takeRequirementMappings(satisfied, i);
    }
    return {};
}
