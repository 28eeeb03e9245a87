#pragma once

#include <ferrule/editor/EipCanvasItems.h>

#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>

class QTreeWidgetItem;

struct EipDeviceTypeModule
{
    QString name;
    bool fixIO = false;
};

// The application folder the library lives under; empty restores the program's own folder.
void setEipApplicationFolder(const QString &folder);
QString eipApplicationFolder();
QString eipEdsLibraryRoot();
QString eipDeviceTypesPath();

bool isReservedEdsVendor(const QString &name);
QString edsVendorFolderName(const QString &vendname);
QMap<QString, QList<EipDeviceTypeModule>> readDeviceTypeModules(const QString &path);
QString firstEdsFileIn(const QString &folder);
QString findCatalogEds(const QString &catalogName, const QString &versionFolder);
QString resolveEdsPath(const QString &storedPath, const QString &catalogName, const QString &versionFolder);
QString edsLibraryRelativePath(const QString &path);
EipTreeDropPayload payloadFromTreeItem(const QTreeWidgetItem *item);
QIcon libraryTreeIcon(const QIcon &icon);
// A revision usable in a file name: decimal digits only.
bool isPlainEdsRevision(const QString &revision);
// The icon path of an EDS entry when it stays inside folder; empty otherwise.
QString edsIconInside(const QString &folder, const QString &iconEntry);
// True when path, resolved canonically, lies strictly inside the library root.
bool isInsideEdsLibrary(const QString &path);
