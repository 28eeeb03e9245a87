#pragma once

#include <agent/runtime/LlmRequest.h>

struct LlmResponse;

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

} // namespace AgentV2Util
