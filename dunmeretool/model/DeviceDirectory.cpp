/*
 * Tells sub-module types from coupler types by whether an identifier names them, and reads the
 * identifier map from text. The constructor gathers those names into a set once, so the type
 * queries need no walk through the identifiers.
 */
#include "DeviceDirectory.h"

DeviceDirectory::DeviceDirectory(const QMap<QString, QString> &deviceList, const QMap<int, QString> &ids)
    : devices(deviceList), submoduleIds(ids)
{
    for (const QString &type : ids)
        submoduleNames.insert(type);
}

QStringList DeviceDirectory::couplerTypes() const
{
    QStringList types;
    // QMap iterates in key order, which is what sorts the result.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        if (!submoduleNames.contains(it.key()))
            types.append(it.key());
    return types;
}

QStringList DeviceDirectory::submoduleTypes(const QString &familyName) const
{
    QStringList types;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        if (it.value() == familyName && submoduleNames.contains(it.key()))
            types.append(it.key());
    return types;
}

int DeviceDirectory::identifierOf(const QString &type, int fallback) const
{
    // Identifiers come in ascending order, so the first match is the smallest.
    for (auto it = submoduleIds.cbegin(); it != submoduleIds.cend(); ++it)
        if (it.value() == type)
            return it.key();
    return fallback;
}

QMap<int, QString> parseSubmoduleIdentifierMap(const QString &text)
{
    QMap<int, QString> map;
    for (const QString &part : text.simplified().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        // Brackets and colon count: "[12345:ABC]" has 11 characters and passes, "[1:DI16]" has 8
        // and is skipped.
        if (entry.size() < 11)
            continue;
        const QStringList parts = QString(entry).remove(QLatin1Char('[')).remove(QLatin1Char(']'))
                                      .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        // A repeated identifier keeps the type of its last entry.
        map.insert(parts.at(0).toInt(), parts.at(1));
    }
    return map;
}
