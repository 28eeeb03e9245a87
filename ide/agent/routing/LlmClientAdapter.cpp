/*
 * Hands the agent core's requests to an LLMClient and turns that client's signals into streamDelta
 * and responseReady. sendRequest notes whether the request is silent and whether it streams, and
 * the slots read both flags when signals come back. The flags describe one request at a time, so
 * the next request belongs after the reply to the last.
 */
#include "LlmClientAdapter.h"

#include <agent/llm/LLMClient.h>

#include <optional>

namespace AgentV2 {

LlmClientAdapter::LlmClientAdapter(LLMClient *client, QObject *parent) : ILlmClient(parent)
{
    setClient(client);
}

void LlmClientAdapter::setClient(LLMClient *client)
{
    if (client == m_client)
        return;
    // Only the connections made here are cut; other listeners of the old client keep theirs.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_client = client;
    if (!m_client)
        return;
    m_connections << connect(m_client, &LLMClient::replyReceived, this, &LlmClientAdapter::onReplyReceived)
                  << connect(m_client, &LLMClient::streamReasoningDelta, this, &LlmClientAdapter::onStreamReasoningDelta)
                  << connect(m_client, &LLMClient::streamContentDelta, this, &LlmClientAdapter::onStreamContentDelta);
}

void LlmClientAdapter::sendRequest(const LlmRequest &request)
{
    // With no client the error reply is emitted before sendRequest returns, so a listener has to
    // be connected to responseReady before the call.
    if (!m_client) {
        LlmResponse response;
        response.errorCode = QStringLiteral("llm_client_null");
        emit responseReady(response);
        return;
    }
    // Set before the client is called, because the slots judge its signals by these flags. Silent
    // wins over stream: with both true, m_streamed is false and the transport is not asked to
    // stream.
    m_silent = request.silent;
    m_streamed = request.stream && !request.silent;
    const QString model = request.model.trimmed().isEmpty() ? m_model : request.model.trimmed();
    const QString purpose = request.purpose.trimmed();
    const QString purposeTag = purpose.isEmpty() ? QString() : QStringLiteral("purpose=%1").arg(purpose);
    const std::optional<LlmRequestOptions> options =
        request.hasOptions ? std::optional<LlmRequestOptions>(request.options) : std::nullopt;
    m_client->sendRequest(request.messages, model, request.tools, request.toolChoice, options, purposeTag, m_streamed);
}

void LlmClientAdapter::cancel()
{
    if (m_client)
        m_client->cancel();
}

QString LlmClientAdapter::baseUrl() const
{
    return m_client ? m_client->baseUrl() : QString();
}

void LlmClientAdapter::onReplyReceived(const QJsonObject &obj, bool success)
{
    const LlmResponse response = LlmResponse::fromReply(obj, success);
    // A reasoning that was not streamed still reaches the chat once.
    if (response.ok && !m_silent && !m_streamed && !response.reasoningContent.isEmpty())
        emit streamDelta(response.reasoningContent, true);
    emit responseReady(response);
}

void LlmClientAdapter::onStreamReasoningDelta(const QString &delta)
{
    if (!m_silent && !delta.isEmpty())
        emit streamDelta(delta, true);
}

void LlmClientAdapter::onStreamContentDelta(const QString &chunk)
{
    if (!m_silent && !chunk.isEmpty())
        emit streamDelta(chunk, false);
}

} // namespace AgentV2
