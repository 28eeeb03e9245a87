#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One model reply as the agent core reads it.
struct LlmResponse
{
    bool ok = false;
    QString content;
    QString reasoningContent;
    QJsonArray toolCalls;
    QString errorCode;
    QString errorMessage;
    int promptTokens = 0;
    int completionTokens = 0;
    int totalTokens = 0;

    // From the reply object of a request and its success flag.
    static LlmResponse fromReply(const QJsonObject &reply, bool success);
};
Q_DECLARE_METATYPE(LlmResponse)
