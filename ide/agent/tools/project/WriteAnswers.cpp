/*
 * Builds the JSON answers for writes and patches from the frame's result and the resolved path.
 * Both success forms go through successOf, while the failure forms start from the frame's error
 * and add its data.
 */
#include "WriteAnswers.h"

namespace WriteAnswers {

namespace {

QJsonObject successOf(const AiFrameResolveResult &resolved, const QJsonObject &data, const QString &hint,
                      const int *replacements)
{
    const QString trimmedHint = hint.trimmed();
    // The frame can ask for a minimal answer through its data. Path fields, replacements and the
    // data itself are then all left out.
    if (data.value(QStringLiteral("compact_ok_only")).toBool()) {
        QJsonObject answer{{QStringLiteral("ok"), true}};
        if (!trimmedHint.isEmpty())
            answer.insert(QStringLiteral("hint"), trimmedHint);
        return answer;
    }
    QJsonObject answer{{QStringLiteral("ok"), true}};
    AiFrameToolOps::putResolvedPathFields(answer, resolved);
    // A pointer keeps "no count" apart from a count of 0: writes pass null and get no such key,
    // patches always report theirs.
    if (replacements)
        answer.insert(QStringLiteral("replacements"), *replacements);
    AiFrameToolOps::mergeObject(answer, data);
    // Inserted after the merge, so a non-blank hint replaces a "hint" key that came with the data.
    if (!trimmedHint.isEmpty())
        answer.insert(QStringLiteral("hint"), trimmedHint);
    return answer;
}

} // namespace

QJsonObject success(const AiFrameResolveResult &resolved, const AiFrameWriteResult &result)
{
    return successOf(resolved, result.data, result.hint, nullptr);
}

QJsonObject writeFailure(const AiFrameWriteResult &result)
{
    QJsonObject answer = AiFrameToolOps::errorObject(result.errorCode, result.message, result.hint);
    // The result's own suggested call takes precedence; the one in the data is used when the first
    // is empty.
    const QJsonValue dataCall = result.data.value(QStringLiteral("suggested_call"));
    if (!result.suggestedCall.isEmpty())
        answer.insert(QStringLiteral("suggested_call"), result.suggestedCall);
    else if (dataCall.isObject())
        answer.insert(QStringLiteral("suggested_call"), dataCall);
    // Keys already in the answer are kept, so the data cannot overwrite the error fields or the
    // suggested call chosen above.
    for (auto it = result.data.begin(); it != result.data.end(); ++it) {
        if (!answer.contains(it.key()))
            answer.insert(it.key(), it.value());
    }
    return answer;
}

QJsonObject patchSuccess(const AiFrameResolveResult &resolved, const AiFramePatchResult &result)
{
    return successOf(resolved, result.details, result.hint, &result.replacements);
}

QJsonObject patchFailure(const AiFrameResolveResult &resolved, const AiFramePatchResult &result)
{
    QJsonObject answer = AiFrameToolOps::errorObject(result.errorCode, result.errorMessage, result.hint);
    AiFrameToolOps::putResolvedPathFields(answer, resolved);
    AiFrameToolOps::mergeObject(answer, result.details);
    return answer;
}

} // namespace WriteAnswers
