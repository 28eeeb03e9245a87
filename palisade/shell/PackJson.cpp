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

bool readJsonFile(const QString &path, QJsonValue &document, QString *refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    document = QJsonValue(QJsonValue::Undefined);
    auto refuse = [&path, refusal](const QString &reason) {
        const QString line = QStringLiteral("pack file %1 refused: %2").arg(path, reason);
        logWarn(line);
        if (refusal)
            *refusal = line;
        return true;
    };
    if (file.size() > kMaxPackJsonBytes)
        return refuse(QStringLiteral("%1 bytes, more than %2").arg(file.size()).arg(kMaxPackJsonBytes));
    const QByteArray text = file.read(kMaxPackJsonBytes + 1);
    if (text.size() > kMaxPackJsonBytes)
        return refuse(QStringLiteral("more than %1 bytes").arg(kMaxPackJsonBytes));
    if (jsonContainerCount(text, kMaxPackJsonContainers) > kMaxPackJsonContainers)
        return refuse(QStringLiteral("more than %1 objects and arrays").arg(kMaxPackJsonContainers));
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
    QString refusal;
    const bool opened = readJsonFile(path, document, &refusal);
    if (opened && document.isObject()) {
        object = document.toObject();
        return true;
    }
    if (error)
        *error = !opened ? cannotOpen : refusal.isEmpty() ? notObject : refusal;
    return false;
}

} // namespace Hmi
