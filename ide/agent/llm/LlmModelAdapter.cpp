/*
 * Turns a provider-neutral chat-completions body into the form chosen for its model.
 * applyModelRequestOptions has selectModelAdapter pick an adapter by URL and model, and the
 * adapter edits the body in place; the platform's plan model takes a shorter path without one. An
 * adapter strips the vendor fields before it adds its own, and the order matters because the strip
 * removes the very keys that are inserted next. normalizeToolChoice uses the same selection but
 * only returns the tool choice to send.
 */
#include "LlmModelAdapter.h"

#include "LlmModels.h"
#include <agent/plan/PlanRequestBlock.h>

#include <QJsonArray>

namespace LlmModelAdapter {
namespace {

// Clears thinking fields already in the body, since an adapter inserts only those it uses. Without
// this, a DeepSeek request with thinking off could still carry an old reasoning_effort.
void stripVendorOptions(QJsonObject &body)
{
    for (const char *key : {"extra_body", "enable_thinking", "thinking_budget", "thinking", "reasoning_effort"})
        body.remove(QLatin1String(key));
}

void stripSamplingOptions(QJsonObject &body)
{
    for (const char *key : {"temperature", "top_p", "seed"})
        body.remove(QLatin1String(key));
}

void applyMaxTokens(QJsonObject &body, const LlmRequestOptions &options)
{
    if (options.maxTokens > 0)
        body.insert(QStringLiteral("max_tokens"), options.maxTokens);
}

void applySamplingOptions(QJsonObject &body, const LlmRequestOptions &options)
{
    // 0.0 is a real temperature and is sent; only a negative value means unset. An unset option
    // does not clear the key: a body with temperature 0.7 keeps it when the option is -1.0.
    if (options.temperature >= 0.0)
        body.insert(QStringLiteral("temperature"), options.temperature);
    if (options.topP >= 0.0)
        body.insert(QStringLiteral("top_p"), options.topP);
    applyMaxTokens(body, options);
    if (options.seed >= 0)
        body.insert(QStringLiteral("seed"), options.seed);
}

void setParallelToolCalls(QJsonObject &body, const LlmAdapterContext &context)
{
    if (context.hasTools)
        body.insert(QStringLiteral("parallel_tool_calls"), true);
}

// Expects the vendor keys to be stripped already, so the off case has no old thinking_budget to
// remove. Off is sent as an explicit false, not left to the server's default. With thinking on, a
// budget of 0 goes out as 1024 and one of 3000 as 3000.
void applyQwenThinking(QJsonObject &body, const LlmRequestOptions &options)
{
    if (options.enableThinking) {
        body.insert(QStringLiteral("enable_thinking"), true);
        body.insert(QStringLiteral("thinking_budget"),
                    options.thinkingBudget > 0 ? options.thinkingBudget : defaultThinkingBudget());
    } else {
        body.insert(QStringLiteral("enable_thinking"), false);
    }
}

QJsonObject thinkingType(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

// Reads both forms of content: a plain string, or an array of parts whose texts are joined without
// a separator, so "ab" and "cd" give "abcd". Absent or null content gives an empty string.
QString messageText(const QJsonObject &message)
{
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (content.isString())
        return content.toString();
    QString text;
    for (const QJsonValue &part : content.toArray()) {
        if (part.isObject())
            text += part.toObject().value(QStringLiteral("text")).toString();
    }
    return text;
}

// Returns whether the message now carries a cache marker; on false it is left unchanged.
bool markMessageCacheable(QJsonObject &message)
{
    const QJsonObject ephemeral{{QStringLiteral("type"), QStringLiteral("ephemeral")}};
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (content.isString()) {
        if (content.toString().trimmed().isEmpty())
            return false;
        // A bare string has no place for cache_control, so it becomes a one-part array with the
        // same, untrimmed text.
        message.insert(QStringLiteral("content"),
                       QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                              {QStringLiteral("text"), content.toString()},
                                              {QStringLiteral("cache_control"), ephemeral}}});
        return true;
    }
    QJsonArray parts = content.toArray();
    if (!content.isArray() || parts.isEmpty())
        return false;
    // A marker already present counts as success, so a second pass over the same body adds no
    // other.
    for (const QJsonValue &part : qAsConst(parts)) {
        if (part.isObject() && part.toObject().contains(QStringLiteral("cache_control")))
            return true;
    }
    QJsonObject last = parts.last().toObject();
    if (last.isEmpty()) {
        last.insert(QStringLiteral("type"), QStringLiteral("text"));
        last.insert(QStringLiteral("text"), QString());
    }
    last.insert(QStringLiteral("cache_control"), ephemeral);
    parts.replace(parts.size() - 1, last);
    message.insert(QStringLiteral("content"), parts);
    return true;
}

// Marks up to three messages: a system message, a later system message with the plan artifacts,
// and a user message that PlanRequestBlock::opens accepts. Each flag takes the result of
// markMessageCacheable, so a blank message does not use up a slot: after a blank system message,
// the next system message is tried for the same slot.
void applyPromptCacheMarkers(QJsonObject &body, const LlmAdapterContext &context)
{
    if (!isQwenServiceOrPlatformUrl(context.baseUrl))
        return;
    QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    if (messages.isEmpty())
        return;
    bool system = false, artifacts = false, request = false;
    for (int i = 0; i < messages.size(); ++i) {
        if (!messages.at(i).isObject())
            continue;
        QJsonObject message = messages.at(i).toObject();
        const QString role = message.value(QStringLiteral("role")).toString().trimmed();
        const bool isSystem = role.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0;
        bool marked = false;
        if (isSystem && !system) {
            marked = system = markMessageCacheable(message);
        } else if (isSystem && !artifacts && messageText(message).contains(QLatin1String("[Plan artifacts"))) {
            marked = artifacts = markMessageCacheable(message);
        } else if (role == QLatin1String("user") && !request && PlanRequestBlock::opens(messageText(message))) {
            marked = request = markMessageCacheable(message);
        }
        if (marked)
            messages.replace(i, message);
        if (!isSystem && system && artifacts && request)
            break;
    }
    body.insert(QStringLiteral("messages"), messages);
}

// Both the fallback and the base of the other adapters, which inherit its trimming of the tool
// choice unless they override it. It matches everything, so it must stay behind the specific
// adapters.
class DefaultOpenAiAdapter : public ILlmModelAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("openai-compatible"); }
    bool matchesModel(const QString &, const QString &) const override { return true; }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        // No thinking field is put back, so enableThinking has no effect through this adapter.
        stripVendorOptions(body);
        applySamplingOptions(body, context.options);
        setParallelToolCalls(body, context);
    }
    QString normalizeToolChoice(const QString &requested, const LlmAdapterContext &) const override
    {
        return requested.trimmed();
    }
};

// Also serves the platform's audit model, which isDeepSeekFamilyModel accepts. The sampling
// options are sent whether thinking is on or off.
class DeepSeekV4Adapter : public DefaultOpenAiAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("deepseek-v4"); }
    bool matchesModel(const QString &, const QString &model) const override { return isDeepSeekFamilyModel(model); }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        stripVendorOptions(body);
        if (context.options.enableThinking) {
            body.insert(QStringLiteral("thinking"), thinkingType("enabled"));
            body.insert(QStringLiteral("reasoning_effort"), QStringLiteral("max"));
        } else {
            body.insert(QStringLiteral("thinking"), thinkingType("disabled"));
        }
        applySamplingOptions(body, context.options);
        setParallelToolCalls(body, context);
    }
};

// Takes every id that isGlm5Model accepts, glm-5.1 among them. Of the options only enableThinking
// and maxTokens count here.
class Glm52Adapter : public DefaultOpenAiAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("glm-5.2"); }
    bool matchesModel(const QString &, const QString &model) const override { return isGlm5Model(model); }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        stripVendorOptions(body);
        if (context.options.enableThinking) {
            body.insert(QStringLiteral("thinking"), thinkingType("enabled"));
            body.insert(QStringLiteral("reasoning_effort"), QStringLiteral("max"));
            stripSamplingOptions(body);
        } else {
            body.insert(QStringLiteral("thinking"), thinkingType("disabled"));
            // With thinking off the temperature is fixed: 0.7 in the body or the options still
            // goes out as 0.2.
            body.remove(QStringLiteral("top_p"));
            body.insert(QStringLiteral("temperature"), 0.2);
        }
        applyMaxTokens(body, context.options);
        setParallelToolCalls(body, context);
    }
};

// Thinking is on whatever enableThinking says, and sampling is pinned: a request for temperature
// 0.7 goes out with 0.1, top_p 0.2 and seed 42.
class KimiK27CodeAdapter : public DefaultOpenAiAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("kimi-k2.7-code"); }
    bool matchesModel(const QString &, const QString &model) const override { return isKimiK27CodeModel(model); }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        stripVendorOptions(body);
        QJsonObject thinking = thinkingType("enabled");
        thinking.insert(QStringLiteral("keep"), QStringLiteral("all"));
        body.insert(QStringLiteral("thinking"), thinking);
        body.insert(QStringLiteral("temperature"), 0.1);
        body.insert(QStringLiteral("top_p"), 0.2);
        body.insert(QStringLiteral("seed"), defaultSeed());
        applyMaxTokens(body, context.options);
        setParallelToolCalls(body, context);
    }
    QString normalizeToolChoice(const QString &requested, const LlmAdapterContext &context) const override
    {
        const QString choice = requested.trimmed();
        // "auto" leaves the model free to answer without a tool call, so a caller that asked for
        // "required" must cope with a reply that has none.
        if (context.hasTools && choice.compare(QLatin1String("required"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("auto");
        return choice;
    }
};

// Steers reasoning through reasoning_effort alone: thinking off means "low", not none, and no
// thinking object is sent. Temperature, top_p and seed are removed and their options ignored.
class KimiK3Adapter : public DefaultOpenAiAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("kimi-k3"); }
    bool matchesModel(const QString &, const QString &model) const override { return isKimiK3Model(model); }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        stripVendorOptions(body);
        stripSamplingOptions(body);
        body.insert(QStringLiteral("reasoning_effort"),
                    context.options.enableThinking ? QStringLiteral("max") : QStringLiteral("low"));
        applyMaxTokens(body, context.options);
        setParallelToolCalls(body, context);
    }
};

class QwenAdapter : public DefaultOpenAiAdapter
{
public:
    QString adapterId() const override { return QStringLiteral("qwen"); }
    // The URL alone is enough, so an unrelated model id at a Qwen or platform address comes here
    // too; elsewhere the id must start with "qwen". The plan, audit and DeepSeek ids are refused
    // at any address.
    bool matchesModel(const QString &baseUrl, const QString &model) const override
    {
        if (isPlatformPlanModel(model) || isPlatformAuditModel(model) || isDeepSeekFamilyModel(model))
            return false;
        return isQwenServiceOrPlatformUrl(baseUrl) || isQwenModel(model);
    }
    void applyRequestOptions(QJsonObject &body, const LlmAdapterContext &context) const override
    {
        stripVendorOptions(body);
        applyPromptCacheMarkers(body, context);
        applySamplingOptions(body, context.options);
        // A Qwen model hosted elsewhere gets no thinking fields, just as it gets no cache markers.
        if (isQwenServiceOrPlatformUrl(context.baseUrl))
            applyQwenThinking(body, context.options);
        setParallelToolCalls(body, context);
    }
    QString normalizeToolChoice(const QString &requested, const LlmAdapterContext &context) const override
    {
        const QString choice = requested.trimmed();
        // Depends on what the model can do, not on whether thinking is on, because the free
        // normalizeToolChoice passes default options. At a Qwen service address "qwen3-max" turns
        // "required" into "auto", while "qwen-plus" keeps it.
        if (context.hasTools && !choice.isEmpty() && choice.compare(QLatin1String("required"), Qt::CaseInsensitive) == 0
            && isQwenThinkingCapable(context.baseUrl, context.model))
            return QStringLiteral("auto");
        return choice;
    }
};

} // namespace
} // namespace LlmModelAdapter

const LlmModelAdapter::ILlmModelAdapter &selectModelAdapter(const QString &baseUrl, const QString &model)
{
    using namespace LlmModelAdapter;
    // Local statics live to the end of the program, so the returned reference stays valid.
    static const KimiK27CodeAdapter kimiK27;
    static const KimiK3Adapter kimiK3;
    static const DeepSeekV4Adapter deepSeek;
    static const Glm52Adapter glm;
    static const QwenAdapter qwen;
    static const DefaultOpenAiAdapter fallback;
    // The first match wins. Qwen must come last because it accepts ids by address: "glm-5.2" at a
    // Qwen URL would otherwise get enable_thinking in place of GLM's thinking object.
    for (const ILlmModelAdapter *adapter :
         std::initializer_list<const ILlmModelAdapter *>{&kimiK27, &kimiK3, &deepSeek, &glm, &qwen}) {
        if (adapter->matchesModel(baseUrl, model))
            return *adapter;
    }
    return fallback;
}

void applyModelRequestOptions(QJsonObject &body, const QString &baseUrl, const QString &model, bool hasTools,
                              const LlmRequestOptions &options)
{
    // Needed for the plan path, which returns before an adapter could strip this key.
    body.remove(QStringLiteral("extra_body"));
    // The plan model has thinking switched off whatever the options say, and gets neither cache
    // markers nor parallel_tool_calls.
    if (model.trimmed().compare(platformPlanModelId(), Qt::CaseInsensitive) == 0) {
        body.insert(QStringLiteral("enable_thinking"), false);
        LlmModelAdapter::applySamplingOptions(body, options);
        return;
    }
    const LlmAdapterContext context{baseUrl, model, hasTools, options};
    selectModelAdapter(baseUrl, model).applyRequestOptions(body, context);
}

QString normalizeToolChoice(const QString &baseUrl, const QString &model, const QString &requested, bool hasTools)
{
    const LlmAdapterContext context{baseUrl, model, hasTools, LlmRequestOptions()};
    return selectModelAdapter(baseUrl, model).normalizeToolChoice(requested, context);
}
