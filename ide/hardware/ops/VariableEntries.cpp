#include "VariableEntries.h"

#include "ChannelAddresses.h"
#include "ChannelMapping.h"
#include "HardwareConfigDocument.h"
#include "PulseReservations.h"
#include "SlotPlanning.h"

#include <QSet>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

QString text(const QJsonObject &object, const char *key)
{
    return jsonText(object.value(k(key)));
}

QString bindingType(const QJsonObject &binding)
{
    const QString type = text(binding, "type");
    return type.isEmpty() ? varTypeForIoKind(text(binding, "io_kind")) : type;
}

// A binding that names a variable of an ordinary (not pulse) kind.
bool variableBinding(const QJsonObject &binding, QString *name)
{
    *name = text(binding, "var_name");
    const QString kind = text(binding, "io_kind");
    return !name->isEmpty() && !kind.isEmpty() && !isPulseIoKind(kind);
}

} // namespace

QJsonObject userVariableEntry(const QString &name, const QString &address, const QString &type, bool placeholder,
                              const QString &comment)
{
    QJsonObject entry{{k("name"), name}};
    if (!address.trimmed().isEmpty())
        entry.insert(k("at"), address.trimmed());
    entry.insert(k("type"), type.isEmpty() ? QStringLiteral("REAL") : type);
    if (placeholder)
        entry.insert(k("placeholder"), true);
    if (!comment.isEmpty())
        entry.insert(k("comment"), comment);
    return entry;
}

QJsonArray requirementUserVariables(const QJsonObject &arguments)
{
    const PulseReservations reservations = pulseReservations(arguments);
    const QJsonObject reduced = stripPulseReserved(arguments);
    const QJsonArray userVariables = reduced.value(k("user-variables")).toArray();
    PointNames names(userVariables);
    QJsonArray entries;
    for (const QJsonValue &value : requirementEntries(reduced)) {
        const QJsonValue require = value.toObject().value(k("require"));
        const QJsonObject requirement = require.toObject();
        const QString kind = text(requirement, "io_kind");
        if (!require.isObject() || requirement.isEmpty() || isPulseIoKind(kind))
            continue;
        const QJsonArray varNames = requirement.value(k("varName")).toArray();
        for (int i = 0; i < std::max(1, requirementPoints(requirement)); ++i) {
            const QString name = names.next(requirement, i);
            if (isPulseMarkReserved(varNames.at(i), reservations))
                continue;
            entries.append(userVariableEntry(name, QString(), varTypeForIoKind(kind), true, variableComment(varNames.at(i))));
        }
    }
    for (int i = names.userCursor(); i < userVariables.size(); ++i) {
        const QJsonValue element = userVariables.at(i);
        const QString name = varNameText(element);
        if (!name.isEmpty() && !isPulseMarkReserved(element, reservations))
            entries.append(userVariableEntry(name, QString(), varTypeOrReal(element), true, variableComment(element)));
    }
    return dropPulseReserved(entries, reservations);
}

QJsonArray confirmUserVariables(const QJsonArray &channelRows, const QJsonObject &arguments)
{
    const QJsonArray mappings = arguments.value(k("requirement_mappings")).toArray();
    const QJsonArray variables =
        mappings.isEmpty() ? requirementUserVariables(arguments)
                           : mappedUserVariables(channelRows, mappings, arguments.value(k("user-variables")).toArray());
    return dropPulseReserved(variables, pulseReservations(arguments));
}

QJsonArray mappedUserVariables(const QJsonArray &channelRows, const QJsonArray &bindings, const QJsonArray &userVariables)
{
    AddressSet occupied;
    QSet<int> usedRows;
    QSet<QString> names;
    QJsonArray entries;
    for (const QJsonValue &value : bindings) {
        const QJsonObject binding = value.toObject();
        QString name;
        if (!variableBinding(binding, &name))
            continue;
        const QString type = bindingType(binding);
        const QString comment = commentText(binding);
        const bool placeholder =
            binding.value(k("placeholder")).toBool() || binding.value(k("source")).toString() == QLatin1String("placeholder");
        names.insert(name.toLower());
        const int row = placeholder ? -1 : firstMatchingFreeRow(channelRows, channelKeyOf(binding), usedRows, occupied);
        if (row >= 0) {
            const QJsonObject channel = channelRows.at(row).toObject();
            const QString at = normaliseAddress(channel.value(k("at")).toString());
            usedRows.insert(row);
            insertAddress(at, &occupied);
            const QString rowType = channel.value(k("type")).isString() ? text(channel, "type") : type;
            entries.append(userVariableEntry(name, at, rowType, false, comment));
            continue;
        }
        const QString at = normaliseAddress(binding.value(k("at")).toString());
        if (placeholder || at.isEmpty() || addressArea(at) == 3 || containsAddress(occupied, at)) {
            entries.append(userVariableEntry(name, QString(), type, true, comment));
            continue;
        }
        insertAddress(at, &occupied);
        entries.append(userVariableEntry(name, at, type, false, comment));
    }
    for (const QJsonValue &element : userVariables) {
        const QString name = varNameText(element);
        if (name.isEmpty() || names.contains(name.toLower()))
            continue;
        names.insert(name.toLower());
        const QString at = normaliseAddress(element.toObject().value(k("at")).toString());
        const bool bound = !at.isEmpty() && addressArea(at) != 3;
        if (bound)
            insertAddress(at, &occupied);
        entries.append(userVariableEntry(name, bound ? at : QString(), varTypeOrReal(element), !bound, variableComment(element)));
    }
    return entries;
}

QJsonArray variablesFromBindings(const QJsonArray &bindings, const QJsonArray &dialogUserVariables,
                                 const QJsonObject &arguments)
{
    const PulseReservations reservations = pulseReservations(arguments);
    QSet<QString> names;
    QJsonArray entries;
    for (const QJsonValue &value : bindings) {
        const QJsonObject binding = value.toObject();
        QString name;
        if (!variableBinding(binding, &name) || isPulseReserved(binding, reservations))
            continue;
        QJsonObject entry{{k("name"), name}, {k("type"), bindingType(binding)}};
        const QString at = normaliseAddress(binding.value(k("at")).toString());
        if (!at.isEmpty())
            entry.insert(k("at"), at);
        const QString comment = commentText(binding);
        if (!comment.isEmpty())
            entry.insert(k("comment"), comment);
        entries.append(entry);
        names.insert(name.toLower());
    }
    for (const QJsonValue &value : dialogUserVariables) {
        const QJsonObject variable = value.toObject();
        const QString name = text(variable, "name");
        if (!value.isObject() || name.isEmpty() || names.contains(name.toLower()) || isPulseReserved(variable, reservations))
            continue;
        entries.append(variable);
        names.insert(name.toLower());
    }
    return dropPulseReserved(entries, reservations);
}

void appendNewNames(QJsonArray *destination, const QJsonArray &source)
{
    if (!destination || source.isEmpty())
        return;
    QSet<QString> names;
    for (const QJsonValue &value : qAsConst(*destination))
        names.insert(text(value.toObject(), "name").toLower());
    for (const QJsonValue &value : source) {
        const QString name = text(value.toObject(), "name").toLower();
        if (name.isEmpty() || names.contains(name))
            continue;
        names.insert(name);
        destination->append(value);
    }
}
