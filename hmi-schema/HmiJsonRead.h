#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

namespace Hmi {

// The one set of typing rules for reading packs, services and the documents
// the designer writes: a value of another JSON type, a number that is not
// finite, and for integers a number that is not a whole 32-bit value, reads
// as the fallback. The designer and the runtime read one file alike. Calls
// inside are qualified, as argument lookup in Qt's global namespace would find
// the IDE's own one-line readers of the same names.

inline bool jsonWholeInt(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(d);
    return true;
}

inline QString jsonText(const QJsonValue &value, const QString &fallback = QString())
{
    return value.isString() ? value.toString() : fallback;
}

inline int jsonInt(const QJsonValue &value, int fallback)
{
    int v = fallback;
    return Hmi::jsonWholeInt(value, &v) ? v : fallback;
}

inline double jsonDouble(const QJsonValue &value, double fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    return std::isfinite(d) ? d : fallback;
}

inline bool jsonBool(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

// The same reads of one member of an object.

inline QString keyText(const QJsonObject &object, const char *key, const QString &fallback = QString())
{
    return Hmi::jsonText(object.value(QLatin1String(key)), fallback);
}

inline int keyInt(const QJsonObject &object, const char *key, int fallback)
{
    return Hmi::jsonInt(object.value(QLatin1String(key)), fallback);
}

inline double keyDouble(const QJsonObject &object, const char *key, double fallback)
{
    return Hmi::jsonDouble(object.value(QLatin1String(key)), fallback);
}

inline bool keyBool(const QJsonObject &object, const char *key, bool fallback)
{
    return Hmi::jsonBool(object.value(QLatin1String(key)), fallback);
}

inline QJsonObject keyObject(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject();
}

inline QJsonArray keyArray(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toArray();
}

// The texts of an array member, trimmed; other values and empty texts are dropped.
inline QStringList keyTrimmedTexts(const QJsonObject &object, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : Hmi::keyArray(object, key)) {
        const QString text = Hmi::jsonText(v).trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

} // namespace Hmi
