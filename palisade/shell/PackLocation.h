#pragma once

#include <foundation/zip/ZipHelper.h>

#include <QString>

#include <memory>

class QTemporaryDir;

namespace Hmi {

struct PackIndex;

// Removes the temporary folders that zips were extracted into by runtimes no longer running (one killed
// leaves its folder behind); a folder of a running one, or not named by one, stays.
void removeEndedRunsExtractions();

// Bounds of an HMI zip, checked before any entry is read.
ZipHelper::Limits packZipLimits();

// Turns a pack folder or HMI zip into the folder that holds "index.json";
// a zip is extracted into the record's fresh temporary folder. The record's
// history folder is "data" in the pack folder, or beside the zip, which
// outlives the extraction: "data" beside a slot's zip named HMI, else
// "data/<the zip's name without its suffix>".
bool resolvePackPath(PackIndex &pack, const QString &path, QString &packRoot, QString &error);
bool extractPackZip(const QString &zipPath, const QString &targetFolder, QString *packRoot = nullptr,
                    QString *error = nullptr, const ZipHelper::Limits &limits = packZipLimits());
QString findPackRoot(const QString &folder);
// The file opens and starts with "PK".
bool isZipFile(const QString &path);
// Builds the simulation pack zip from the seed folder unless a valid zip is there.
bool seedSimPack(const QString &zipPath, const QString &seedFolder, QString *error = nullptr);

} // namespace Hmi
