/*
 * Flattens a reply object into the fields of LlmResponse, on one of three paths: a failed request,
 * a success without a usable choice, or a normal answer, which alone sets ok.
 */
#include "LlmResponse.h"

#include "TokenCostTracker.h"

#include <QCoreApplication>

LlmResponse LlmResponse::fromReply(const QJsonObject &reply, bool success)
{
    LlmResponse r;
    if (!success) {
        const QJsonObject other = reply.value(QStringLiteral("other")).toObject();
        r.errorMessage = other.value(QStringLiteral("error")).toString().trimmed();
        r.errorCode = other.value(QStringLiteral("error_class")).toString().trimmed();
        // The code ends up non-empty in any case: the class, else the message, else "llm_error".
        if (r.errorCode.isEmpty())
            r.errorCode = r.errorMessage.isEmpty() ? QStringLiteral("llm_error") : r.errorMessage;
        return r;
    }
    const QJsonArray choices = reply.value(QStringLiteral("choices")).toArray();
    if (choices.isEmpty() || !choices.first().isObject()) {
        r.errorCode = QStringLiteral("empty_choices");
        r.errorMessage = QCoreApplication::translate("LLMChart", "LLM returned no choices.");
        return r;
    }
    const QJsonObject message = choices.first().toObject().value(QStringLiteral("message")).toObject();
    // ok says only that a first choice exists; content is empty when the model sends null there,
    // as with a reply made of tool calls.
    r.ok = true;
    r.content = message.value(QStringLiteral("content")).toString();
    r.reasoningContent = message.value(QStringLiteral("reasoning_content")).toString();
    r.toolCalls = message.value(QStringLiteral("tool_calls")).toArray();
    (void)extractUsageCounts(reply.value(QStringLiteral("usage")).toObject(), &r.promptTokens, &r.completionTokens,
                             &r.totalTokens);
    return r;
}
