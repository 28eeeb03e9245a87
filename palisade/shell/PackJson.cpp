#include "PackJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

namespace Hmi {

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
