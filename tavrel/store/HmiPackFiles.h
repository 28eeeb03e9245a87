#pragma once

#include <tavrel/TavrelModelExport.h>
#include <tavrel/store/HmiFinding.h>
#include <hmi-schema/HmiPackScreenIndex.h>

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads one pack JSON file whose root must be an object: "Cannot read <path>"
// when it cannot be opened (or is no regular file; past the panel's bounds of one
// pack file the error says so), "Invalid JSON: <path>" when
// it does not parse or its root is not an object. out and error may be null;
// error is assigned only on failure.
TAVREL_MODEL_EXPORT bool hmiReadJsonFile(const QString &path, QJsonObject *out, QString *error);
// Why the panel would refuse a screen object of that many elements; empty when it takes it.
TAVREL_MODEL_EXPORT QString hmiScreenBoundFault(const QJsonObject &screen);
// The geometry numbers of a screen object's elements that read as their
// default because they are no whole 32-bit values (w = 1e308, say), one finding each.
TAVREL_MODEL_EXPORT QVector<HmiFinding> hmiScreenNumberFindings(const QString &screenId, const QJsonObject &screen);
// Writes an object as indented JSON, creating missing parent folders.
TAVREL_MODEL_EXPORT bool hmiWriteJsonFile(const QString &path, const QJsonObject &object, QString *error);


// The largest asset file a load holds in memory.
constexpr qint64 hmiMaxAssetBytes = qint64(1) << 30;

// Every regular file below folder/sub (no links followed, no hidden files, no
// FIFOs or devices) into assets, keyed "sub/relative/path". False with an error
// naming a file too large to hold.
TAVREL_MODEL_EXPORT bool hmiScanPackAssets(const QString &folder, const QString &sub, QHash<QString, QByteArray> *assets,
                                     QString *error);
