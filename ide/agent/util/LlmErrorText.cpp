/*
 * Maps error codes from model requests to translated text for the user and decides whether and how
 * soon to retry. Both code lookups trim and lowercase first, then mostly match by substring, so
 * the order of the tests decides when a code fits several. Quota codes are tested first in both.
 */
#include <agent/AgentV2Util.h>

#include <QCoreApplication>

namespace AgentV2Util {

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

bool isQuotaCode(const QString &code)
{
    return containsAny(code, {"quota_exhausted", "insufficient_quota", "insufficient_user_quota"});
}

QString tr(const char *text)
{
    return QCoreApplication::translate("AgentV2Util", text);
}

} // namespace

QString llmErrorMessage(const QString &code, const QString &detail)
{
    const QString c = code.trimmed().toLower();
    const QString d = detail.trimmed();
    if (isQuotaCode(c))
        return tr("Account token quota is exhausted. Please top up or switch API key.");
    if (c == QLatin1String("empty_choices"))
        return tr("Model returned no choices.");
    if (c.contains(QLatin1String("empty_stream")) || c == QLatin1String("empty_content"))
        return tr("Empty or unparseable model response.");
    if (c.contains(QLatin1String("network_error")))
        return d.isEmpty() ? tr("Network error.") : tr("Network error: %1").arg(d);
    if (containsAny(c, {"parse_error", "json parse"}))
        return tr("Failed to parse model response.");
    // A stalled stream says which silence ended it.
    if (c == QLatin1String("stall_timeout") && !d.isEmpty())
        return tr("Request timed out: %1").arg(d);
    if (containsAny(c, {"timeout", "timed out"}))
        return tr("Request timed out.");
    if (c.contains(QLatin1String("http_error")))
        return d.isEmpty() ? tr("HTTP request failed.") : d;
    if (c == QLatin1String("invalid_intent"))
        return tr("Intent routing returned invalid JSON.");
    // An unrecognised code shows its detail, else the trimmed code in its original case.
    if (!d.isEmpty())
        return d;
    return code.trimmed().isEmpty() ? tr("Unknown LLM error.") : code.trimmed();
}

// An empty code counts as retryable, an unknown one does not. Quota is ruled out before the
// substring tests, so a code such as "http_error: insufficient_quota" is not retried.
bool isRetryableLlmError(const QString &code)
{
    const QString c = code.trimmed().toLower();
    if (c.isEmpty())
        return true;
    if (isQuotaCode(c))
        return false;
    if (containsAny(c, {"empty_stream", "empty_content", "http_error", "network_error", "parse_error", "json parse error",
                        "timeout", "timed out"}))
        return true;
    return c == QLatin1String("llm_error") || c == QLatin1String("empty_choices") || c == QLatin1String("invalid_intent");
}

// Retry 1 waits 2 seconds, retry 2 and later 5 seconds.
int llmRetryDelayMs(int retry)
{
    return retry <= 1 ? 2000 : 5000;
}

} // namespace AgentV2Util
