/*
 * Holds the fixed model ids and default values, and classifies models and URLs for the code that
 * shapes requests. The tests normalise their input through modelKey or urlKey and then compare it
 * with lower-case literals or configured host names. The broader tests are built from the narrow
 * ones, so a change to isPlatformUrl or isDeepSeekFamilyModel also shifts the thinking tests and
 * the choice of adapter.
 */
#include "LlmModels.h"

#include "AiServiceSettings.h"

#include <QStringList>

namespace {

QString modelKey(const QString &model)
{
    return model.trimmed().toLower();
}

QString urlKey(const QString &url)
{
    return url.trimmed().toLower();
}

} // namespace

QString platformBaseUrl()
{
    return AiServiceSettings::current().platformBaseUrl;
}

// Must stay lower case: modelKey lowers the other side of the comparison, so a capital here would
// never match.
QString platformPlanModelId() { return QStringLiteral("kestrel-plan"); }
QString platformAuditModelId() { return QStringLiteral("kestrel-audit"); }
QString platformPicModelId() { return QStringLiteral("kestrel-pic"); }

QString qwenBaseUrl()
{
    return AiServiceSettings::current().qwenBaseUrl;
}

QString qwenDefaultModelId() { return QStringLiteral("qwen-plus"); }
QString qwenAuxModelId() { return QStringLiteral("qwen-turbo"); }
double defaultTemperature() { return 0.2; }
double defaultTopP() { return 0.9; }
// Zero still reaches the server, since LlmRequestOptions treats only negative temperatures as
// unset.
double deepSeekTemperature() { return 0.0; }
double deepSeekTopP() { return 0.95; }
int defaultMaxTokens() { return 4096; }
int longMaxTokens() { return 8192; }
int defaultThinkingBudget() { return 1024; }
int defaultTimeoutMs() { return 120000; }
int longTimeoutMs() { return 240000; }
int defaultSeed() { return 42; }

bool isPlatformPlanModel(const QString &model)
{
    return modelKey(model) == platformPlanModelId();
}

bool isPlatformAuditModel(const QString &model)
{
    return modelKey(model) == platformAuditModelId();
}

bool isDeepSeekFamilyModel(const QString &model)
{
    return isPlatformAuditModel(model) || modelKey(model).contains(QLatin1String("deepseek"));
}

bool isGlm5Model(const QString &model)
{
    const QString m = modelKey(model);
    // The bare "glm-5" is compared whole so that an id like "glm-50" is not taken in.
    return m.startsWith(QLatin1String("glm-5.2")) || m.startsWith(QLatin1String("glm-5.1")) || m == QLatin1String("glm-5")
        || m.startsWith(QLatin1String("glm-5-")) || m.startsWith(QLatin1String("glm-5v"));
}

bool isKimiK27CodeModel(const QString &model)
{
    return modelKey(model).startsWith(QLatin1String("kimi-k2.7-code"));
}

bool isKimiK3Model(const QString &model)
{
    const QString m = modelKey(model);
    return m == QLatin1String("kimi-k3") || m.startsWith(QLatin1String("kimi-k3-"));
}

bool isQwenModel(const QString &model)
{
    return modelKey(model).startsWith(QLatin1String("qwen"));
}

bool isQwen3Model(const QString &model)
{
    const QString m = modelKey(model);
    // "qwen3-max" passes by its prefix, "qwen-3.5" by the "3." inside it; "qwen-plus" fails.
    return m.startsWith(QLatin1String("qwen"))
        && (m.startsWith(QLatin1String("qwen3")) || m.contains(QLatin1String("3.")) || m.contains(QLatin1String("3-")));
}

bool isPlatformUrl(const QString &url)
{
    const QString u = urlKey(url);
    const QString host = platformHostName();
    // Every string contains the empty one, so without the host check an unset host would match all
    // URLs. The host is not lowered here and must already be lower case.
    return !u.isEmpty() && !host.isEmpty() && u.contains(host);
}

bool isQwenServiceUrl(const QString &url)
{
    const QString u = urlKey(url);
    if (u.isEmpty())
        return false;
    for (const QString &host : qwenServiceHostNames()) {
        if (!host.isEmpty() && u.contains(host))
            return true;
    }
    return false;
}

bool isQwenServiceOrPlatformUrl(const QString &url)
{
    return isQwenServiceUrl(url) || isPlatformUrl(url);
}

bool isQwenThinkingCapable(const QString &url, const QString &model)
{
    if (isPlatformPlanModel(model) || isPlatformAuditModel(model) || isDeepSeekFamilyModel(model))
        return false;
    // At a platform address any model not refused above passes; at a Qwen service address only
    // Qwen3 models do.
    return isQwenServiceOrPlatformUrl(url) && (isPlatformUrl(url) || isQwen3Model(model));
}

bool isThinkingModel(const QString &url, const QString &model)
{
    if (isPlatformPlanModel(model) || isPlatformAuditModel(model) || isDeepSeekFamilyModel(model))
        return false;
    // Tested before the URL, so this model counts as thinking at any address, unlike in
    // isQwenThinkingCapable.
    if (isKimiK27CodeModel(model))
        return true;
    if (isPlatformUrl(url))
        return true;
    return isQwenServiceUrl(url) && isQwen3Model(model);
}

QString auxModelFor(const QString &baseUrl, const QString &configuredAuxModel)
{
    // The platform's own plan model wins even over a configured one.
    if (isPlatformUrl(baseUrl))
        return platformPlanModelId();
    if (!configuredAuxModel.trimmed().isEmpty())
        return configuredAuxModel.trimmed();
    if (isQwenServiceUrl(baseUrl))
        return qwenAuxModelId();
    return QString();
}
