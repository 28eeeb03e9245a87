#pragma once

#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/AiModelConfig.h>

// Makes a model of the user's own, answered at baseUrl, the active one, while
// the planning requests still go to the platform; false when the settings or
// the key's cipher refuse it.
inline bool useOwnModel(AiAgentSettings *settings, const QString &id, const QString &name, const QString &baseUrl,
                        const QString &apiKey)
{
    AiModelConfig own;
    own.id = id;
    own.name = name;
    own.baseUrl = baseUrl;
    own.modelId = QStringLiteral("kestrel-code");
    if (!settings || !own.setApiKey(apiKey))
        return false;
    // A model of that id kept by an earlier run would otherwise win over this one.
    QList<AiModelConfig> models;
    for (const AiModelConfig &model : settings->models()) {
        if (model.id != id)
            models.append(model);
    }
    models.append(own);
    return settings->applyAll(id, models, QString(), settings->skills(), false);
}
