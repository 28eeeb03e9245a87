#include "PackJson.h"

#include "RuntimeLog.h"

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
    document = QJsonValue(QJsonValue::Undefined);
    if (file.size() > kMaxPackJsonBytes) {
        logWarn(QStringLiteral("pack file %1 refused: %2 bytes, more than %3")
                    .arg(path).arg(file.size()).arg(kMaxPackJsonBytes));
        return true;
    }
    const QByteArray text = file.read(kMaxPackJsonBytes + 1);
    if (text.size() > kMaxPackJsonBytes) {
        logWarn(QStringLiteral("pack file %1 refused: more than %2 bytes").arg(path).arg(kMaxPackJsonBytes));
        return true;
    }
    if (jsonContainerCount(text, kMaxPackJsonContainers) > kMaxPackJsonContainers) {
        logWarn(QStringLiteral("pack file %1 refused: more than %2 objects and arrays")
                    .arg(path).arg(kMaxPackJsonContainers));
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        document = doc.object();
    else if (doc.isArray())
        document = doc.array();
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
