#pragma once

#include <tavrel/TavrelModelExport.h>
#include <tavrel/store/HmiFinding.h>

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

struct HmiScreenRef;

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
// Why an index entry's screen id breaks the panel's rule (Hmi::isValidScreenId), naming it.
TAVREL_MODEL_EXPORT QString hmiInvalidScreenIdText(const QString &screenId);
// The one rule of an index's screen entries, read or written alike: why each entry cannot stand as it is,
// one text per entry (empty when it can). An id must keep the panel's rule and differ from every earlier
// entry's in more than case; a file must be a screen file ("<name>.json" right below screens, templates or
// dialogs, or at the pack's root beside none of its own files) that no earlier entry names, in any case.
TAVREL_MODEL_EXPORT QStringList hmiScreenEntryFaults(const QVector<HmiScreenRef> &entries);
// The files a pack holds at its root besides screens and theme, by name.
TAVREL_MODEL_EXPORT QStringList hmiPackRootFiles();
// Why a screen entry's file cannot be taken: it leads out of the pack folder.
TAVREL_MODEL_EXPORT QString hmiScreenFileOutsideText(const QString &screenId, const QString &file);
// Writes an object as indented JSON, creating missing parent folders.
TAVREL_MODEL_EXPORT bool hmiWriteJsonFile(const QString &path, const QJsonObject &object, QString *error);

// Whether a file name taken from a pack names a place inside the pack: relative,
// without "..", a drive name or a backslash, and not leading out through a
// symbolic link. The folder must exist.
TAVREL_MODEL_EXPORT bool hmiPackPathIsConfined(const QString &folder, const QString &relativePath);
// The part of that rule that needs no folder: the text alone.
TAVREL_MODEL_EXPORT bool hmiPackPathIsRelativeInside(const QString &relativePath);

// The largest asset file a load holds in memory.
constexpr qint64 hmiMaxAssetBytes = qint64(1) << 30;

// Every regular file below folder/sub (no links followed, no hidden files, no
// FIFOs or devices) into assets, keyed "sub/relative/path". False with an error
// naming a file too large to hold.
TAVREL_MODEL_EXPORT bool hmiScanPackAssets(const QString &folder, const QString &sub, QHash<QString, QByteArray> *assets,
                                     QString *error);
