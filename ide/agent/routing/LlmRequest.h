#pragma once

#include <agent/llm/LlmRequestOptions.h>

#include <QJsonArray>
#include <QString>

namespace AgentV2 {

// One request of the agent core to a language model.
struct LlmRequest
{
    QJsonArray messages;
    QString model;  // empty: the adapter's default model
    QJsonArray tools;
    QString toolChoice = QStringLiteral("auto");
    bool stream = false;
    bool silent = false;  // no stream deltas, never streamed
    QString purpose;      // "intent_route", "history_compress", audit tags ...
    bool hasOptions = false;
    LlmRequestOptions options;
};

} // namespace AgentV2
