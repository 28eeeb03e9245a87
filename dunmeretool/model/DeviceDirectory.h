#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The module types the tool knows (type to family) and the sub-module
// identifiers the modules report (identifier to type). A type named by an
// identifier is a sub-module type; every other type is a coupler type.
class DeviceDirectory
{
public:
    DeviceDirectory() = default;
    DeviceDirectory(const QMap<QString, QString> &devices, const QMap<int, QString> &submoduleIds);

    bool contains(const QString &type) const { return devices.contains(type); }
    QString family(const QString &type) const { return devices.value(type); }
    bool isSubmoduleType(const QString &type) const { return submoduleNames.contains(type); }
    // Sorted case-sensitively.
    QStringList couplerTypes() const;
    QStringList submoduleTypes(const QString &family) const;
    bool hasIdentifier(int id) const { return submoduleIds.contains(id); }
    QString submoduleName(int id) const { return submoduleIds.value(id); }
    // The smallest identifier of the type, or fallback when none names it.
    int identifierOf(const QString &type, int fallback) const;

private:
    QMap<QString, QString> devices;
    QMap<int, QString> submoduleIds;
    QSet<QString> submoduleNames;
};

// Reads the text of the sub-module identifier map: entries "[identifier:type]"
// separated by commas; an entry shorter than 11 characters or without both parts is skipped.
QMap<int, QString> parseSubmoduleIdentifierMap(const QString &text);
