/*
 * Finds the parameter lists that module channels offer and joins them to the variables bound to
 * those channels. hardwareBindings walks the mappings, drops rows without a real channel, rows
 * nobody requested and pulse rows, and builds one object for each row that is left. For such a row
 * it first resolves a data group from the I/O kind; with a group the list comes from that group of
 * the module record, without one from the module's own detail. One lookup object serves a whole
 * call, so rows with the same module, group and channel share a cached answer.
 */
#include "ChannelParameters.h"

#include "ChannelAddresses.h"
#include "ChannelMapping.h"
#include "HardwareConfigDocument.h"
#include "PulseReservations.h"
#include "SlotPlanning.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/IoKinds.h>
#include <hardware/frame/Hardwareconfig.h>
#include <project/PLC_Project.h>

#include <QSet>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

// The "group" text wins and "menu" is the fallback. dataGroupForIoKind returns names made here and
// dataGroupParameters compares against names made here, so both must keep using the same rule.
QString groupName(const QJsonObject &group)
{
    const QString name = jsonText(group.value(k("group")));
    return name.isEmpty() ? jsonText(group.value(k("menu"))) : name;
}

} // namespace

// Takes the first data group whose name matches without regard to case. The channel is checked and
// becomes part of the key, but does not select among the parameters.
QJsonArray ChannelParameterLookup::dataGroupParameters(const QString &module, const QString &group, int channel)
{
    if (!m_frame || module.isEmpty() || group.isEmpty() || channel < 1)
        return {};
    // Both lookups share m_cache. Module "AB", group "In" and channel 2 give "ab#in#2", while
    // moduleParameters uses "ab#2", so the extra part keeps the two kinds of answer apart.
    const QString key = module.toLower() + QLatin1Char('#') + group.toLower() + QLatin1Char('#') + QString::number(channel);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return cached.value();
    const PLC_Project *plc = m_frame->ownerProject();
    QJsonArray parameters;
    const QJsonObject record = HardwareCatalogUtil::loadModule(plc ? plc->family : QString(), module);
    for (const QJsonValue &value : record.value(k("data_groups")).toArray()) {
        if (groupName(value.toObject()).compare(group, Qt::CaseInsensitive) == 0) {
            parameters = parameterSchema(value.toObject().value(k("parameters")).toArray());
            break;
        }
    }
    m_cache.insert(key, parameters);
    return parameters;
}

// Passes the channel on to the catalogue, unlike the group lookup. A detail without ok becomes an
// empty list and is cached too, so a failed lookup is not repeated by this object.
QJsonArray ChannelParameterLookup::moduleParameters(const QString &module, int channel)
{
    if (!m_frame || module.isEmpty() || channel < 1)
        return {};
    const QString key = module.toLower() + QLatin1Char('#') + QString::number(channel);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return cached.value();
    const QJsonObject detail = HardwareCatalogUtil::moduleDetail(m_frame->ownerProject(), module, channel);
    const QJsonArray parameters = detail.value(k("ok")).toBool()
                                      ? parameterSchema(detail.value(k("module")).toObject().value(k("parameters")).toArray())
                                      : QJsonArray();
    m_cache.insert(key, parameters);
    return parameters;
}

namespace HardwareConfigOps {

// Groups are tried in record order and the first listed kind that covers the wanted one decides,
// so the order of the record matters when several groups cover it.
QString dataGroupForIoKind(const QString &family, const QString &module, const QString &kind)
{
    const QString wanted = kind.trimmed();
    if (family.isEmpty() || module.isEmpty() || wanted.isEmpty())
        return QString();
    for (const QJsonValue &value : HardwareCatalogUtil::loadModule(family, module).value(k("data_groups")).toArray()) {
        for (const QJsonValue &listed : value.toObject().value(k("supported_io_kinds")).toArray()) {
            if (ioKindCovers(listed.toString(), wanted))
                return groupName(value.toObject());
        }
    }
    return QString();
}

} // namespace HardwareConfigOps

// Without a frame the family is empty and both lookups return nothing, so bindings still come out
// but carry no group or parameters.
QJsonArray hardwareBindings(const QJsonArray &mappings, const Hardwareconfig *frame, const QJsonObject &document)
{
    const PulseReservations reservations = pulseReservations(document);
    const PLC_Project *plc = frame ? frame->ownerProject() : nullptr;
    const QString family = plc ? plc->family : QString();
    // Lower-cased names act as a filter on the mappings. If the requirements name no variable the
    // set stays empty, and the check below then lets every name through.
    QSet<QString> requested;
    for (const QJsonValue &value : requirementEntries(document)) {
        const QJsonObject requirement = value.toObject().value(k("require")).toObject();
        if (requirement.isEmpty())
            continue;
        const QJsonArray names = requirement.value(k("varName")).toArray();
        // Reads at least one name even when the point count is 0. QJsonArray::at gives an
        // undefined value past the end, so a name list shorter than the count is no index error.
        for (int i = 0; i < std::max(requirementPoints(requirement), 1); ++i) {
            const QString name = varNameText(names.at(i));
            if (!name.isEmpty())
                requested.insert(name.toLower());
        }
    }
    ChannelParameterLookup lookup(frame);
    QJsonArray bindings;
    for (const QJsonValue &value : mappings) {
        const QJsonObject mapping = value.toObject();
        if (!value.isObject() || mapping.value(k("placeholder")).toBool() || !mapping.contains(k("slot"))
            || !mapping.contains(k("channel")))
            continue;
        QString name = jsonText(mapping.value(k("var_name")));
        if (name.isEmpty())
            name = jsonText(mapping.value(k("name")));
        if (!requested.isEmpty() && !requested.contains(name.toLower()))
            continue;
        const QString kind = jsonText(mapping.value(k("io_kind")));
        // A pulse is recognised by its own kind or by a reservation on its channel, because a
        // mapping of an ordinary kind may sit on a reserved channel.
        if (isPulseIoKind(kind) || isPulseReserved(mapping, reservations))
            continue;
        const QString module = jsonText(mapping.value(k("module")));
        QJsonObject binding;
        // Empty texts leave their key out, so readers of a binding test for the key's presence.
        const auto insertText = [&binding](const char *key, const QString &text) {
            if (!text.isEmpty())
                binding.insert(k(key), text);
        };
        insertText("name", name);
        insertText("io_kind", kind);
        insertText("module", module);
        binding.insert(k("slot"), mapping.value(k("slot")));
        binding.insert(k("channel"), mapping.value(k("channel")));
        insertText("at", jsonText(mapping.value(k("at"))));
        insertText("source", jsonText(mapping.value(k("source"))));
        const QString group = HardwareConfigOps::dataGroupForIoKind(family, module, kind);
        const int channel = jsonInt(mapping.value(k("channel")));
        insertText("group", group);
        const QJsonArray parameters =
            group.isEmpty() ? lookup.moduleParameters(module, channel) : lookup.dataGroupParameters(module, group, channel);
        if (!parameters.isEmpty())
            binding.insert(k("parameters"), parameters);
        // Depends on the kind alone, so the flag can be set on a binding whose parameter list came
        // back empty.
        if (needsChannelParams(kind))
            binding.insert(k("params_required"), true);
        bindings.append(binding);
    }
    return bindings;
}
