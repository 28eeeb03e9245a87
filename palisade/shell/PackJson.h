#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Hmi {

// Numbers become doubles, arrays and objects lists and maps, null invalid.
QVariant jsonToVariant(const QJsonValue &value);

// The bounds of one JSON file of a pack, checked before it is parsed: far
// below what a zip entry may unpack to, far above what a panel's largest
// screen needs. Past them the parsed document alone would take gigabytes.
inline constexpr qint64 kMaxPackJsonBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPackJsonContainers = 250000; // objects and arrays

// The whole file parsed as JSON; false when it cannot be opened. A parse
// error, or a file past the bounds above (its reason logged), leaves an
// undefined document.
bool readJsonFile(const QString &path, QJsonValue &document);

// A file that must hold one JSON object: false with "cannot open %1" or the
// given text when it holds anything else.
bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error);

} // namespace Hmi
