#pragma once

#include <QMap>
#include <QString>

class moduleslot;

// The files that say which remote devices a module links to: the type codes
// of names ("Sublistmap.map"), the module's device list ("%2_Deviceslist.xml")
// and the family catalogues that describe each device and sub-module.
class RemoteDeviceCatalogue
{
public:
    RemoteDeviceCatalogue() = default;
    ~RemoteDeviceCatalogue();
    RemoteDeviceCatalogue(const RemoteDeviceCatalogue &) = delete;
    RemoteDeviceCatalogue &operator=(const RemoteDeviceCatalogue &) = delete;

    // False when the map file cannot be read; the codes are then empty.
    bool loadSublistMap();
    // Adds the devices of a module's list; a missing or broken file changes nothing.
    void loadDeviceList(const QString &family, const QString &moduleName);
    // Completes a record from its family's catalogue; false when it is not described there.
    static bool readModuleParameter(moduleslot *record);
    // The code of a name, 65535 for a name without one.
    int typeCodeOf(const QString &name) const;

    QMap<int, QString> typeCodes;
    QMap<QString, moduleslot *> devices;  // owned
};
