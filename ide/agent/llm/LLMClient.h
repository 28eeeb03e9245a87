#pragma once

#include "LlmRequestOptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

class LLMChart;

// One model connection of the agent: keeps the connection settings, checks
// the key before each request and relays the transport's signals. The
// transport is created on first need.
class LLMClient : public QObject
{
    Q_OBJECT
public:
    explicit LLMClient(QObject *parent = nullptr);

    void setApiKey(const QString &key);
    void setBaseUrl(const QString &url);
    void setChannel(const QString &channel);
    void setConversationId(const QString &id);
    void setRequestOptions(const LlmRequestOptions &options);
    void setStreamEnabled(bool enabled);

    QString baseUrl() const { return m_baseUrl; }
    QString channel() const { return m_channel; }
    QString conversationId() const { return m_conversationId; }
    bool streamEnabled() const { return m_stream; }
    LlmRequestOptions requestOptions() const { return m_options; }
    LLMChart *chart() const { return m_chart; }

    void cancel();
    // Without a key only replyReceived comes, at once, with "api_key_empty".
    void sendRequest(const QJsonArray &messages, const QString &model, const QJsonArray &tools,
                     const QString &toolChoice, const std::optional<LlmRequestOptions> &options,
                     const QString &purposeText, bool stream);

signals:
    void replyReceived(const QJsonObject &obj, bool success);
    void streamContentDelta(const QString &delta);
    void streamReasoningDelta(const QString &delta);
    void requestSent(const QJsonObject &requestBody);
    void responseReceived(const QJsonObject &responseBody, bool success);
    void streamWaiting(const QString &status);

private:
    LLMChart *ensureChart();

    QString m_apiKey;
    QString m_baseUrl;
    QString m_channel = QStringLiteral("MainLLM");
    QString m_conversationId;
    bool m_stream = true;
    LlmRequestOptions m_options;
    LLMChart *m_chart = nullptr;
};
