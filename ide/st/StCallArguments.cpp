/*
 * Looks up a call's named arguments and converts them for the call checks, the first match winning
 * on duplicate names.
 */
#include "StCallArguments.h"

QList<CallArgument> callArgumentList(const StNamedArguments &named)
{
    QList<CallArgument> list;
    for (const auto &argument : named)
        list.append(CallArgument{argument.first, argument.second});
    return list;
}

const PLC_VAR_PTR *findNamedArgument(const StNamedArguments &named, const QString &name)
{
    for (const auto &argument : named) {
        if (argument.first.compare(name, Qt::CaseInsensitive) == 0)
            return &argument.second;
    }
    return nullptr;
}

QString parameterKey(const QString &name)
{
    return name.trimmed().toUpper();
}

// key must already come from parameterKey, as only the argument's name is normalised here; the
// pointer lasts no longer than the element in named.
const std::pair<QString, PLC_VAR_PTR> *findArgumentByKey(const StNamedArguments &named, const QString &key)
{
    for (const auto &argument : named) {
        if (parameterKey(argument.first) == key)
            return &argument;
    }
    return nullptr;
}
