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

bool PackJsonBudget::take(int values)
{
    if (values > m_left)
        return false;
    m_left -= values;
    return true;
}

bool readJsonFile(const QString &path, QJsonValue &document, PackJsonBudget *budget)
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
    // Read one byte past the bound: a file that grew since its size was taken is refused too.
    const QByteArray text = file.read(kMaxPackJsonBytes + 1);
    int values = 0;
    const QString fault = packJsonBoundFault(text, &values);
    if (!fault.isEmpty()) {
        logWarn(QStringLiteral("pack file %1 refused: %2").arg(path, fault));
        return true;
    }
    if (budget && !budget->take(values)) {
        logWarn(QStringLiteral("pack file %1 refused: %2 values, more than the %3 left of the pack's %4")
                    .arg(path).arg(values).arg(budget->left()).arg(kMaxPackJsonValuesTotal));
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
                        const QString &notObject, QString *error, PackJsonBudget *budget)
{
    QJsonValue document;
    const bool opened = readJsonFile(path, document, budget);
    if (opened && document.isObject()) {
        object = document.toObject();
        return true;
    }
    if (error)
        *error = opened ? notObject : cannotOpen;
    return false;
}

} // namespace Hmi
