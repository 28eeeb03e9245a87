#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QHash>
#include <QString>

class HmiProjectStore;

// "tarnlink_" + the driver id lower-cased with '-' as '_'.
TAVREL_MODEL_EXPORT QString hmiDriverLibraryBaseName(const QString &driverId);

// Copies the driver plug-ins of the enabled connections and the plug-ins of the
// enabled services from the device type directory into the pack. error is
// cleared first; on success it holds "packed drivers: ..." when anything was
// packed; on failure the first problem.
TAVREL_MODEL_EXPORT bool hmiPackDrivers(const HmiProjectStore &store, const QString &packRoot, const QString &storeDir,
                                  const QHash<QString, QString> &driverPaths, QString *error);
