/*
 * Holds the connection settings and passes them on to an LLMChart that is created on first need,
 * whose signals it relays unchanged. Setters store the value first and then update the chart if
 * there is one, so settings made early are not lost. sendRequest stops at an empty key and
 * otherwise hands its arguments to the chart.
 */
#include "LLMClient.h"

#include "LLMChart.h"
#include "LlmModels.h"

LLMClient::LLMClient(QObject *parent)
    : QObject(parent)
    , m_baseUrl(platformBaseUrl())
{
}

// Copies channel, conversation and stream mode only. Key and address come from setApiKey, and the
// options are set anew by each sendRequest.
LLMChart *LLMClient::ensureChart()
{
    if (m_chart)
        return m_chart;
    m_chart = new LLMChart(this);
    m_chart->setChannel(m_channel);
    m_chart->setConversationId(m_conversationId);
    m_chart->setStreamEnabled(m_stream);
    connect(m_chart, &LLMChart::replyReceived, this, &LLMClient::replyReceived);
    connect(m_chart, &LLMChart::streamContentDelta, this, &LLMClient::streamContentDelta);
    connect(m_chart, &LLMChart::streamReasoningDelta, this, &LLMClient::streamReasoningDelta);
    connect(m_chart, &LLMChart::requestSent, this, &LLMClient::requestSent);
    connect(m_chart, &LLMChart::responseReceived, this, &LLMClient::responseReceived);
    connect(m_chart, &LLMChart::streamWaiting, this, &LLMClient::streamWaiting);
    return m_chart;
}

void LLMClient::setApiKey(const QString &key)
{
    m_apiKey = key.trimmed();
    // The chart is not told of an emptied key and keeps the earlier one; the test in sendRequest
    // is what stops further requests.
    if (m_apiKey.isEmpty())
        return;
    ensureChart()->setApiKey(m_apiKey);
    // Needed here because an address set before the chart existed was only stored.
    m_chart->setBaseUrl(m_baseUrl);
}

void LLMClient::setBaseUrl(const QString &url)
{
    // An emptied address is the platform's, as at the start, never the server of before: without a
    // platform the next request fails rather than carrying the key elsewhere.
    m_baseUrl = url.trimmed().isEmpty() ? platformBaseUrl() : url.trimmed();
    if (m_chart)
        m_chart->setBaseUrl(m_baseUrl);
}

void LLMClient::setChannel(const QString &channel)
{
    if (!channel.trimmed().isEmpty())
        m_channel = channel.trimmed();
    if (m_chart)
        m_chart->setChannel(m_channel);
}

void LLMClient::setConversationId(const QString &id)
{
    m_conversationId = id.trimmed();
    if (m_chart)
        m_chart->setConversationId(m_conversationId);
}

void LLMClient::setRequestOptions(const LlmRequestOptions &options)
{
    m_options = options;
    if (m_chart)
        m_chart->setRequestOptions(m_options);
}

void LLMClient::setStreamEnabled(bool enabled)
{
    m_stream = enabled;
    if (m_chart)
        m_chart->setStreamEnabled(m_stream);
}

void LLMClient::cancel()
{
    if (m_chart)
        m_chart->cancel();
}

void LLMClient::sendRequest(const QJsonArray &messages, const QString &model, const QJsonArray &tools,
                            const QString &toolChoice, const std::optional<LlmRequestOptions> &options,
                            const QString &purposeText, bool stream)
{
    // A refused call leaves a request that is still running untouched.
    if (m_apiKey.isEmpty()) {
        emit replyReceived({{QStringLiteral("other"), QJsonObject{{QStringLiteral("error"), QStringLiteral("api_key_empty")}}}},
                           false);
        return;
    }
    LLMChart *chart = ensureChart();
    // Applies to the chart alone; m_stream and the stored options keep their values.
    chart->setStreamEnabled(stream);
    chart->setRequestOptions(options ? *options : m_options);
    chart->sendRequest(messages, model, tools, toolChoice, purposeText);
}
