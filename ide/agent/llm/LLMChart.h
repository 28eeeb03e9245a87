#pragma once

#include "LlmRequestOptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The IDE's one HTTP client for language models: one OpenAI-style
// chat-completions request at a time, streamed as server-sent events or
// answered whole, ending in exactly one reply object (the completion, or an
// error object with its class). GUI thread only.
class LLMChart : public QObject
{
    Q_OBJECT
public:
    explicit LLMChart(QObject *parent = nullptr);

    void setBaseUrl(const QString &url);
    void setApiKey(const QString &key);
    void setChannel(const QString &channel);
    void setConversationId(const QString &id);
    void setRequestOptions(const LlmRequestOptions &options) { m_options = options; }
    void setStreamEnabled(bool enabled) { m_stream = enabled; }

    QString baseUrl() const { return m_baseUrl; }
    QString channel() const { return m_channel; }
    QString conversationId() const { return m_conversationId; }
    LlmRequestOptions requestOptions() const { return m_options; }
    bool streamEnabled() const { return m_stream; }
    bool hasApiKey() const { return !m_apiKey.isEmpty(); }

    // Never blocks; a request still running is cancelled first.
    void sendRequest(const QJsonArray &messages, const QString &model, const QJsonArray &tools,
                     const QString &toolChoice, const QString &purposeText);
    void cancel();

    // The chat-completions URL of a base URL: "/chat/completions" after a
    // "/v1" end (one trailing slash removed), "/v1/chat/completions" otherwise.
    static QString endpointUrl(const QString &baseUrl);
    // The whole-request time-out of the options (120000 ms for values below 1)
    // and its message. A streamed request is bounded by the stream limits of
    // AiServiceSettings instead.
    static int timeoutIntervalMs(const LlmRequestOptions &options);
    static QString timeoutText(int intervalMs);
    // The most characters of text, reasoning and tool calls a reply may bring: the
    // request's output limit (or a large one when none is set) with a margin for
    // reasoning, at eight characters a token.
    static qint64 replyCharLimit(const LlmRequestOptions &options);
    // The tools without the agent's own "for_agent" marks.
    static QJsonArray sanitizeTools(const QJsonArray &tools);

signals:
    void replyReceived(const QJsonObject &obj, bool success);
    void streamContentDelta(const QString &delta);
    void streamReasoningDelta(const QString &delta);
    void requestSent(const QJsonObject &requestBody);
    void responseReceived(const QJsonObject &responseBody, bool success);
    // What a streamed request waits for, in words for the user: its first byte, then the rest.
    void streamWaiting(const QString &status);

private:
    struct RequestState;
    void finishEarly(const QString &text);
    void emitReply(const QJsonObject &reply, bool success);
    void onData(QNetworkReply *reply, RequestState &state);
    void onTimeout(QNetworkReply *reply, RequestState &state, int intervalMs);
    void onStall(QNetworkReply *reply, RequestState &state);
    void noteBytes(RequestState &state);
    // Ends a request that is still running with an error: the reply is aborted,
    // the error reported, and logBody (what arrived, or the error) goes to the log.
    void failRequest(QNetworkReply *reply, RequestState &state, const QJsonObject &error, const QJsonObject &logBody,
                     const QString &meta);
    void failOnStreamFault(QNetworkReply *reply, RequestState &state);
    void onFinished(QNetworkReply *reply, RequestState &state);
    void takeStreamBytes(const QByteArray &bytes, RequestState &state, bool atEnd);

    QString m_baseUrl;
    QString m_apiKey;
    QString m_channel = QStringLiteral("LLM");
    QString m_conversationId;
    LlmRequestOptions m_options;
    bool m_stream = false;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_currentReply = nullptr;
};
