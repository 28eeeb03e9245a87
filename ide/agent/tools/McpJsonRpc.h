#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON-RPC pieces both plug-in transports share.
namespace McpJsonRpc {

inline QJsonObject toolsCall(double id, const QString &name, const QJsonObject &arguments)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("method"), QStringLiteral("tools/call")},
            {QStringLiteral("params"),
             QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}}}};
}

// The error's message; a bare numeric code is named rather than left blank.
inline QString errorText(const QJsonValue &error)
{
    const QJsonObject object = error.toObject();
    const QString message = object.value(QStringLiteral("message")).toString().trimmed();
    if (!message.isEmpty())
        return message;
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (code.isDouble())
        return QStringLiteral("JSON-RPC error %1").arg(code.toVariant().toLongLong());
    const QString codeText = code.toString().trimmed();
    return codeText.isEmpty() ? QStringLiteral("JSON-RPC error") : codeText;
}

} // namespace McpJsonRpc
