#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Hmi {

// Strict JSON typing of pack files: a value of another JSON type, and for
// integers a number that is not a whole 32-bit value, reads as the default.
QString jsonText(const QJsonValue &value, const QString &fallback = QString());
int jsonInt(const QJsonValue &value, int fallback);
double jsonDouble(const QJsonValue &value, double fallback);
bool jsonBool(const QJsonValue &value, bool fallback);
bool isWholeInt(const QJsonValue &value);

// The same reads of one member of an object.
QString keyText(const QJsonObject &object, const char *key, const QString &fallback = QString());
int keyInt(const QJsonObject &object, const char *key, int fallback);
double keyDouble(const QJsonObject &object, const char *key, double fallback);
bool keyBool(const QJsonObject &object, const char *key, bool fallback);
QJsonArray keyArray(const QJsonObject &object, const char *key);

// Numbers become doubles, arrays and objects lists and maps, null invalid.
QVariant jsonToVariant(const QJsonValue &value);

// The whole file parsed as JSON; false when it cannot be opened. A parse
// error leaves an undefined document.
bool readJsonFile(const QString &path, QJsonValue &document);

// A file that must hold one JSON object: false with "cannot open %1" or the
// given text when it holds anything else.
bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error);

} // namespace Hmi
