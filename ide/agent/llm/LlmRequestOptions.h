#pragma once

// The per-request model options, passed by value from the agent down to the
// transport. Unset values are never sent.
struct LlmRequestOptions
{
    bool enableThinking = false;
    int thinkingBudget = 0;     // 0 or less means 1024
    double temperature = -1.0;  // sent only when 0 or more
    double topP = -1.0;         // sent only when 0 or more
    int maxTokens = 0;          // sent only when above 0
    int seed = -1;              // sent only when 0 or more
    int timeoutMs = 0;          // below 1 means 120000; a stream ends by its silences instead
};
