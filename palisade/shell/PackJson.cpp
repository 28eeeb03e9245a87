#include "PackJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <climits>
#include <cmath>

namespace Hmi {

QString jsonText(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

bool isWholeInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && d == std::floor(d) && d >= double(INT_MIN) && d <= double(INT_MAX);
}

int jsonInt(const QJsonValue &value, int fallback)
{
    return isWholeInt(value) ? int(value.toDouble()) : fallback;
}

double jsonDouble(const QJsonValue &value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

bool jsonBool(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

QString keyText(const QJsonObject &object, const char *key, const QString &fallback)
{
    return jsonText(object.value(QLatin1String(key)), fallback);
}

int keyInt(const QJsonObject &object, const char *key, int fallback)
{
    return jsonInt(object.value(QLatin1String(key)), fallback);
}

double keyDouble(const QJsonObject &object, const char *key, double fallback)
{
    return jsonDouble(object.value(QLatin1String(key)), fallback);
}

bool keyBool(const QJsonObject &object, const char *key, bool fallback)
{
    return jsonBool(object.value(QLatin1String(key)), fallback);
}

QJsonArray keyArray(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toArray();
}

QVariant jsonToVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array)
            list.append(jsonToVariant(item));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), jsonToVariant(it.value()));
        return map;
    }
    default:
        return QVariant();
    }
}

bool readJsonFile(const QString &path, QJsonValue &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (doc.isObject())
        document = doc.object();
    else if (doc.isArray())
        document = doc.array();
    else
        document = QJsonValue(QJsonValue::Undefined);
    return true;
}

bool readJsonObjectFile(const QString &path, QJsonObject &object, const QString &cannotOpen,
                        const QString &notObject, QString *error)
{
    QJsonValue document;
    const bool opened = readJsonFile(path, document);
    if (opened && document.isObject()) {
        object = document.toObject();
        return true;
    }
    if (error)
        *error = opened ? notObject : cannotOpen;
    return false;
}

} // namespace Hmi
