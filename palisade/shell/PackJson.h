#pragma once

#include <hmi-schema/HmiPackBounds.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Hmi {

// Numbers become doubles, arrays and objects lists and maps, null invalid.
QVariant jsonToVariant(const QJsonValue &value);

// The whole file parsed as JSON; false when it cannot be opened. A parse
// error, or a file past the pack bounds (its reason logged and given in
// refusal), leaves an undefined document.
bool readJsonFile(const QString &path, QJsonValue &document, QString *refusal = nullptr);

// A file that must hold one JSON object: false with "cannot open %1", the
// refusal of a file past the bounds, or the given text when it holds anything else.
bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error);

} // namespace Hmi
