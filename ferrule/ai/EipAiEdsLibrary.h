#pragma once

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class EipConfigWidget;

// One EDS file of the application library: an official one of the maker or one the user imported.
struct EipEdsLibraryEntry
{
    QString edsKey;
    QString filePath;
    QString libraryPath;
    QString vendor;
    QString product;
    QString catalog;
    QString fileRevision;
    QString deviceRevision;
    bool official = false;
};

// A device's stored EDS path with a relative one taken inside the library root.
QString eipAiResolveEdsPath(const QString &edsPath);

// Every EDS file of the library, ordered by library path ignoring case; empty when there is no library.
QList<EipEdsLibraryEntry> eipAiScanEdsLibrary();
QString eipAiEdsLibraryPath(const QString &root, const QString &path);
// "eds1_" and the unpadded Base64url SHA-256 of the lower-cased library path.
QString eipAiEdsKey(const QString &libraryPath);
QJsonObject eipAiEdsEntryToJson(const EipEdsLibraryEntry &entry);
// The trimmed string terms of a scalar and an array key, each spelling taken once ignoring case.
QStringList eipAiCollectQueryTerms(const QJsonObject &query, const QString &scalarKey, const QString &arrayKey);

FieldbusAiReadResult eipAiListEds(EipConfigWidget *widget, const QString &query);
FieldbusAiResult eipAiImportEds(EipConfigWidget *widget, const QString &edsPath);
// Asks the user first: the file leaves the library for good, outside every checkpoint.
FieldbusAiResult eipAiUnloadEds(EipConfigWidget *widget, const QString &edsKey);
