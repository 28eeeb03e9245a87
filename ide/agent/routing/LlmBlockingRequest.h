#pragma once

#include <agent/llm/LlmResponse.h>
#include <agent/routing/LlmRequest.h>

#include <QJsonObject>
#include <QString>

#include <functional>

namespace AgentV2 {
class ILlmClient;
}

namespace AgentV2Util {

// Sends the request and waits for its one reply in a nested event loop inside
// the chat panes' nested-loop guard. True when the reply is ok with content
// that is not blank; the reply goes to response whenever a request was sent.
// When the flag at stopRequested turns true meanwhile, the request is
// cancelled and the wait ends at once with the error "stopped".
bool requestLlmBlocking(AgentV2::ILlmClient *client, const AgentV2::LlmRequest &request, LlmResponse *response,
                        const bool *stopRequested = nullptr);
// A pause that keeps the window painting, inside the same guard.
void waitInNestedLoop(int milliseconds);

// The text of the first complete top-level JSON object in a reply: prose and
// code fences around it are skipped, braces inside strings and escaped quotes
// are respected, a braced span that is no JSON object is passed over. Empty
// when no object is complete (a reply cut inside its object gives nothing,
// not an object nested in it).
QString firstJsonObjectText(const QString &text);
// The reply as one JSON object: the whole trimmed text, else its first complete object.
bool replyJsonObject(const QString &reply, QJsonObject *out);

// One request to the auxiliary model, waited for as requestLlmBlocking does.
struct AuxiliaryCall
{
    // Tries at most this many times; a failed request is tried again only
    // when its error is one to retry, after llmRetryDelayMs.
    int attempts = 1;
    const bool *stopRequested = nullptr;
    // Reads an answered reply; false with a code when it cannot be used, which is retried too.
    std::function<bool(const LlmResponse &reply, QString *code)> accept;
};

struct AuxiliaryOutcome
{
    bool ok = false;
    LlmResponse response;  // the last reply
    int attempts = 0;
    // Of the last failure: the error code ("empty_content" for a blank answer, or accept's code) and its detail.
    QString code;
    QString detail;
};

AuxiliaryOutcome askAuxiliaryModel(AgentV2::ILlmClient *client, const AgentV2::LlmRequest &request,
                                   const AuxiliaryCall &call = AuxiliaryCall());

} // namespace AgentV2Util
