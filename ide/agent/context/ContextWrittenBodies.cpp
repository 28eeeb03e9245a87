/*
 * Shortens file-write calls whose bodies the model no longer needs in full. elideWrittenBodies
 * finds the last round that wrote a body and asks isLastWriteRoundOpen whether that body must
 * remain visible. It then strips the bodies from the other write calls, and from the last round
 * too when it is closed, and finally slims the matching results. The call ids link the two passes,
 * so the calls have to be handled before the results.
 */
#include <agent/context/ContextManager.h>

#include <agent/base/AiOutcome.h>

#include <agent/AgentV2Util.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

// The write arguments that count as a body; the remaining arguments, such as a path, stay in the
// elided call.
const char *const kBodyKeys[] = {"content", "new_string", "upsert", "delete", "rename"};
// The members of a write result that survive slimming; anything not listed, such as "content" or
// "variables", is dropped.
const char *const kSlimMembers[] = {"ok",       "path",      "lint",         "lint_clean",        "pins",
                                    "created",  "existed",   "interface_changed", "noop",         "diagnostics_summary",
                                    "fix_hint", "mutate",    "_elided_lint", "_body_discarded"};

QString roleOf(const QJsonObject &message)
{
    return message.value(QStringLiteral("role")).toString().trimmed().toLower();
}

// The call with its body members removed and the "_elided" note; false when it has no body.
bool elideCall(QJsonObject &call)
{
    // Calls to other tools, calls with unparseable arguments and calls without a body are left
    // exactly as they are.
    QJsonObject function = call.value(QStringLiteral("function")).toObject();
    QJsonObject arguments;
    if (!ContextManager::isFileWriteTool(function.value(QStringLiteral("name")).toString())
        || !AgentV2Util::parseJsonObject(function.value(QStringLiteral("arguments")).toString(), &arguments)
        || !ContextManager::stripBodyKeys(arguments))
        return false;
    // The arguments remain a valid JSON object, and the note tells the model that the body was
    // written rather than never given.
    arguments.insert(QStringLiteral("_elided"),
                     QCoreApplication::translate("ContextManager",
                                                 "content omitted (already written; see Written/[Sub-steps done])"));
    function.insert(QStringLiteral("arguments"), compactJson(arguments));
    call.insert(QStringLiteral("function"), function);
    return true;
}

} // namespace

// Tests for presence, not value, so an empty "content" counts as a body too.
bool ContextManager::hasBodyKeys(const QJsonObject &arguments)
{
    for (const char *key : kBodyKeys) {
        if (arguments.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

bool ContextManager::stripBodyKeys(QJsonObject &arguments)
{
    bool removed = false;
    for (const char *key : kBodyKeys) {
        if (arguments.contains(QLatin1String(key))) {
            arguments.remove(QLatin1String(key));
            removed = true;
        }
    }
    return removed;
}

// Decides whether the body of the write round at the index has to stay. A round is closed once its
// results echo the body or report clean lint, and a later ReadLints problem opens it again. A
// result of only "ok": true leaves it open; adding "lint_clean": true closes it. An index out of
// range, or a message without body writes, counts as open.
bool ContextManager::isLastWriteRoundOpen(const QJsonArray &messages, int assistantIndex)
{
    if (assistantIndex < 0 || assistantIndex >= messages.size())
        return true;
    const QStringList ids = writeCallIdsWithBody(messages.at(assistantIndex).toObject());
    if (ids.isEmpty())
        return true;
    bool echoed = false;
    bool lintClean = false;
    bool lintProblem = false;
    QStringList lintIds;
    for (int i = assistantIndex + 1; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString role = roleOf(message);
        if (role == QLatin1String("assistant")) {
            // Lint results are matched against the calls of the nearest assistant message before
            // them only.
            lintIds.clear();
            for (const QJsonValue &entry : message.value(QStringLiteral("tool_calls")).toArray()) {
                const QJsonObject call = entry.toObject();
                if (call.value(QStringLiteral("function")).toObject().value(QStringLiteral("name")).toString().compare(
                        QLatin1String("ReadLints"), Qt::CaseInsensitive)
                    == 0)
                    lintIds << call.value(QStringLiteral("id")).toString();
            }
        } else if (role == QLatin1String("tool")) {
            const QString content = message.value(QStringLiteral("content")).toString();
            QJsonObject result;
            // An unparseable result becomes an empty object. For ReadLints the missing "ok" then
            // reads as false and counts as a problem.
            if (!AgentV2Util::parseJsonObject(content, &result))
                result = QJsonObject();
            const QString callId = message.value(QStringLiteral("tool_call_id")).toString();
            if (ids.contains(callId)) {
                // An explicit "lint_clean" takes precedence over the error scan. With several
                // write results, the last one that says anything about lint decides.
                if (result.contains(QStringLiteral("lint_clean")))
                    lintClean = result.value(QStringLiteral("lint_clean")).toBool();
                else if (AgentV2Util::lintHasErrors(content))
                    lintClean = false;
                if (hasNonEmptyContent(result) || !result.value(QStringLiteral("variables")).toString().isEmpty())
                    echoed = true;
            } else if (lintIds.contains(callId)) {
                if (!result.value(QStringLiteral("ok")).toBool() || AgentV2Util::lintHasErrors(content))
                    lintProblem = true;
            }
        }
    }
    // A lint problem outweighs an echo or a clean write result, since the model may need the body
    // to correct it.
    return lintProblem || (!echoed && !lintClean);
}

// Text that is not JSON is trimmed and cut to 200 characters plus an ellipsis, so 250 characters
// become 201. A JSON result keeps the listed members and gains "_slim"; for instance "ok", "path"
// and "content" become "ok", "path" and "_slim" when there are no lint errors.
QString ContextManager::slimWriteResult(const QString &resultText)
{
    QJsonObject result;
    if (!AgentV2Util::parseJsonObject(resultText, &result)) {
        const QString text = resultText.trimmed();
        return text.size() > 200 ? text.left(200) + QStringLiteral("…") : text;
    }
    QJsonObject slim;
    for (const char *key : kSlimMembers) {
        if (result.contains(QLatin1String(key)))
            slim.insert(QLatin1String(key), result.value(QLatin1String(key)));
    }
    // The full diagnostics are not among the kept members, so a short summary is derived from the
    // original text before they are lost. A summary or hint that the result already has is not
    // overwritten.
    if (!slim.contains(QStringLiteral("diagnostics_summary")) && AgentV2Util::lintHasErrors(resultText)) {
        const QString summary = AgentV2Util::lintErrorSummary(resultText, 3);
        if (!summary.isEmpty())
            slim.insert(QStringLiteral("diagnostics_summary"), summary);
        if (!slim.contains(QStringLiteral("fix_hint")))
            slim.insert(QStringLiteral("fix_hint"),
                        QCoreApplication::translate("ContextManager",
                                                    "Fix with StrReplace/Write on the same path; do NOT Read again."));
        // Overrides a copied "lint_clean", so the slim result cannot claim clean lint next to
        // reported errors.
        slim.insert(QStringLiteral("lint_clean"), false);
    }
    slim.insert(QStringLiteral("_slim"), true);
    return compactJson(slim);
}

// With body writes at 4, 9 and 14, an open last round means 4 and 9 are stripped and 14 stays
// whole; a closed one means all three are stripped.
void ContextManager::elideWrittenBodies(QJsonArray &messages)
{
    int last = -1;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (roleOf(message) == QLatin1String("assistant") && !writeCallIdsWithBody(message).isEmpty())
            last = i;
    }
    if (last < 0)
        return;
    const bool open = isLastWriteRoundOpen(messages, last);
    const QStringList latest = writeCallIdsWithBody(messages.at(last).toObject());
    QSet<QString> elided;
    for (int i = 0; i < messages.size(); ++i) {
        QJsonObject message = messages.at(i).toObject();
        if ((open && i == last) || roleOf(message) != QLatin1String("assistant"))
            continue;
        QJsonArray calls = message.value(QStringLiteral("tool_calls")).toArray();
        bool changed = false;
        for (int c = 0; c < calls.size(); ++c) {
            QJsonObject call = calls.at(c).toObject();
            if (!elideCall(call))
                continue;
            // The JSON accessors return copies, so each change has to be put back level by level:
            // the call into the calls, the calls into the message, the message into the array.
            calls[c] = call;
            elided.insert(call.value(QStringLiteral("id")).toString());
            changed = true;
        }
        if (changed) {
            message.insert(QStringLiteral("tool_calls"), calls);
            messages[i] = message;
        }
    }
    if (elided.isEmpty())
        return;
    for (int i = 0; i < messages.size(); ++i) {
        QJsonObject message = messages.at(i).toObject();
        const QString callId = message.value(QStringLiteral("tool_call_id")).toString();
        if (roleOf(message) != QLatin1String("tool") || !elided.contains(callId))
            continue;
        const QString content = message.value(QStringLiteral("content")).toString();
        // A closed last round has lost the body in its call, so a result that carries the body
        // stays in full; slimming it as well would leave the model without the latest text.
        if (latest.contains(callId) && resultCarriesBody(content))
            continue;
        message.insert(QStringLiteral("content"), slimWriteResult(content));
        messages[i] = message;
    }
}

} // namespace AgentV2
