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
    void streamDelta(const QString &chunk);
};

} // namespace AgentV2
