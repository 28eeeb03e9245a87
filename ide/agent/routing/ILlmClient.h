#pragma once

#include "LlmRequest.h"

#include <agent/llm/LlmResponse.h>

#include <QObject>

namespace AgentV2 {

// A language model as the agent core sees it: exactly one responseReady per sendRequest.
class ILlmClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void sendRequest(const LlmRequest &request) = 0;
    virtual void cancel() = 0;
    virtual QString baseUrl() const = 0;

signals:
    void responseReady(const LlmResponse &response);
    // A piece of the reply as it streams: its text, or (reasoning) the model's reasoning before it.
    void streamDelta(const QString &chunk, bool reasoning);
};

} // namespace AgentV2
