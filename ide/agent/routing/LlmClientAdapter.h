#pragma once

#include "ILlmClient.h"

#include <QJsonObject>
#include <QMetaObject>

class LLMClient;

namespace AgentV2 {

// An LLMClient behind the agent core's model interface. Replacing the client
// disconnects the old one first, so its late replies never reach the agent.
class LlmClientAdapter : public ILlmClient
{
    Q_OBJECT
public:
    explicit LlmClientAdapter(LLMClient *client = nullptr, QObject *parent = nullptr);

    void setClient(LLMClient *client);
    void setModel(const QString &model) { m_model = model.trimmed(); }
    void sendRequest(const LlmRequest &request) override;
    void cancel() override;
    QString baseUrl() const override;

private slots:
    void onReplyReceived(const QJsonObject &obj, bool success);
    void onStreamReasoningDelta(const QString &delta);

private:
    void onStreamContentDelta(const QString &chunk);

    LLMClient *m_client = nullptr;  // not owned
    QString m_model;
    bool m_silent = false;
    bool m_streamed = false;  // the request in flight asked the transport to stream
    QList<QMetaObject::Connection> m_connections;
};

} // namespace AgentV2
