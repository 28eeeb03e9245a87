#pragma once

#include <QString>

// The endpoint of the active model as the LLM clients use it; the auxiliary
// triple is the endpoint of the planning model. A key here is only ever for
// the base URL beside it.
struct AiModelEndpoint
{
    QString baseUrl;
    QString apiKey;
    QString modelId;
    QString auxModelId;
    QString auxBaseUrl;
    QString auxApiKey;
    double temperature = -1.0;
    double topP = -1.0;
};
