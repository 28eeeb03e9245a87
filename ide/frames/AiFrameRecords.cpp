/*
 * Wraps frame content in a JSON envelope for the assistant and unwraps what comes back, so a write
 * may carry either the envelope or the bare content.
 */
#include "AiFrameRecords.h"

#include <QJsonDocument>

QString aiJsonContentText(const QJsonObject &content, const QJsonObject &catalog, const QJsonObject &hints)
{
    QJsonObject envelope;
    envelope.insert(QStringLiteral("content_shape"), QStringLiteral("json"));
    envelope.insert(QStringLiteral("content"), content);
    if (!catalog.isEmpty())
        envelope.insert(QStringLiteral("catalog"), catalog);
    if (!hints.isEmpty())
        envelope.insert(QStringLiteral("hints"), hints);
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

QJsonObject aiUnwrapJsonContent(const QJsonObject &object)
{
    const QJsonValue shape = object.value(QStringLiteral("content_shape"));
    const QJsonValue inner = object.value(QStringLiteral("content"));
    // An envelope whose content is empty or not an object is returned whole, so the caller then
    // sees the keys content_shape and content.
    if (shape.isString() && shape.toString() == QLatin1String("json") && inner.isObject() && !inner.toObject().isEmpty())
        return inner.toObject();
    return object;
}
