/*
 * Judges the JSON results of write and ReadLints calls and attaches the agent's next instruction
 * while a plan step runs. applyPlanStepDirective first asks toolResultPassesLint: a pass leads to
 * a message to continue, chosen by the state of the sub-step queue, and a failure to a message to
 * fix, with a short error summary. hasSubStepEvidence replays the recorded calls to tell whether a
 * sub-step was edited and checked. elideLintResult shrinks a failed result to its essentials. Both
 * functions that rewrite results return text that doesn't parse unchanged.
 */
#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/plan/PlanDirectiveContext.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/ToolCall.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace AgentV2Util {

namespace {

bool resultObject(const QString &text, QJsonObject *out)
{
    return parseJsonObject(text.trimmed(), out);
}

// The severity has to be "error". A missing one or "fatal" doesn't count, unlike in
// isErrorSeverity().
bool isErrorDiagnostic(const QJsonValue &diagnostic)
{
    return diagnostic.toObject().value(QStringLiteral("severity")).toString().trimmed().compare(
               QLatin1String("error"), Qt::CaseInsensitive)
           == 0;
}

bool hasOwnErrorEntries(const QJsonObject &result)
{
    if (!result.value(QStringLiteral("errors")).toArray().isEmpty())
        return true;
    const QJsonArray diagnostics = result.value(QStringLiteral("diagnostics")).toArray();
    return std::any_of(diagnostics.begin(), diagnostics.end(), isErrorDiagnostic);
}

// A whole-project build reports its items under "results", each with its path and diagnostics.
QJsonObject firstFailingItem(const QJsonObject &result)
{
    for (const QJsonValue &value : result.value(QStringLiteral("results")).toArray()) {
        const QJsonObject item = value.toObject();
        // An entry that isn't an object converts to an empty one, has no errors and is passed
        // over.
        if (hasOwnErrorEntries(item))
            return item;
    }
    return {};
}

bool hasErrorEntries(const QJsonObject &result)
{
    // A failing item has at least its errors or diagnostics member, so an empty object can stand
    // for "none found".
    return hasOwnErrorEntries(result) || !firstFailingItem(result).isEmpty();
}

bool nameIs(const QString &name, const char *wanted)
{
    return name.trimmed().compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

bool isMutatingTool(const QString &name)
{
    // Rename is left out, so renaming a target doesn't count as editing it in
    // hasSubStepEvidence().
    return isProjectWriteTool(name) && !nameIs(name, "Rename");
}

bool isUserTypeTarget(const QString &path)
{
    return isUserTypeItemPath(path) || isUserTypeContainerPath(path);
}

// Also fills the parsed arguments for the caller, which reads "build" from them. Arguments that
// don't parse give an empty path.
QString argumentsPath(const QJsonObject &record, QJsonObject *arguments)
{
    return parseToolArgs(record.value(QStringLiteral("arguments")).toString(), arguments)
               ? arguments->value(QStringLiteral("path")).toString().trimmed()
               : QString();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("AgentV2Util", text);
}

// Picks the message for a passing result; the first matching case wins, so the order matters. The
// text keeps its "%1" for the caller to fill, and an empty string means that no directive is due.
QString passingDirectiveText(const AgentV2::ToolCall &call, const QString &resultText, const QJsonObject &result,
                             const AgentV2::PlanDirectiveContext &context, const QJsonArray &records)
{
    const QString path = toolArgPath(call.argumentsObject());
    const QString &target = context.subStepTarget;
    const bool write = isProjectWriteTool(call.name.trimmed());
    // Without a queue, or with an unfinished queue that names no target, advice can be given for
    // the whole step only.
    if (!context.subStepQueue || (!context.subStepQueueComplete && target.isEmpty()))
        return tr("[Must continue — compile/write succeeded] Do not end with text-only (no tool_calls). Keep editing "
                  "in-domain targets for this step, or after the gate passes call plan_advance(summary=\"…\") alone "
                  "(not with Write/Create/StrReplace/Delete).");
    if (context.subStepQueueComplete)
        return tr("[Must continue — sub-step queue complete] When evidence is ready the system auto-advances this PLAN "
                  "step; if still on this step, call plan_advance(summary=\"…\") alone (not in the same round as "
                  "mutate).");
    // A pass on some other path says nothing about the current sub-step. User types are exempt
    // because they may be written alongside it.
    if (!samePath(path, target) && !isUserTypeTarget(path))
        return QString();
    // The call just finished is added to a copy of the records, so that it counts as evidence
    // itself. Its ok flag is true because the caller has already seen it pass.
    QJsonArray withCall = records;
    withCall.append(toolCallRecordObject(call, resultText, true));
    if (hasSubStepEvidence(withCall, target, context.subStepFirstRecord))
        return tr("[Must continue — sub-step evidence ready] Do not end with text-only (no tool_calls). Next round: "
                  "keep editing %1 (Write/StrReplace), or call plan_substep_advance(summary=\"…\") alone (not in the "
                  "same round as Write/Create/StrReplace/Delete).");
    // Reached when the evidence is still lacking, for example when a user type was written but the
    // target wasn't edited yet.
    if (write && isUserTypeTarget(path))
        return tr("[Must continue — user type write ok] Do not end with text-only (no tool_calls). Continue current "
                  "sub-step %1: Write/StrReplace (lint_clean) → plan_substep_advance(summary=\"…\") alone (optional "
                  "ReadLints(build=true, path=\"%1\") if compile was not attached). Additional "
                  "GLOBAL/UserEnumForm|UserStructForm types may still be Written alongside.");
    if (write && result.value(QStringLiteral("lint_clean")).toBool())
        return tr("[Must continue — write ok and lint_clean] Call plan_substep_advance(summary=\"…\") alone (not in "
                  "the same round as Write/Create/StrReplace/Delete). Optional: ReadLints(build=true, path=\"%1\") if "
                  "you need a fresh compile check.");
    // A ReadLints can pass before the target was edited, so the message leaves open whether to
    // edit or to advance.
    if (nameIs(call.name, "ReadLints"))
        return tr("[Must continue — compile passed] If %1 still needs edits, continue Write/StrReplace; otherwise call "
                  "plan_substep_advance alone after mutate evidence is ready.");
    return QString();
}

} // namespace

bool lintHasErrors(const QString &resultText)
{
    QJsonObject result;
    if (!resultObject(resultText, &result))
        return false;
    // With true as the default, just a literal false counts as a failure. A value of another type
    // leaves the decision to the error entries.
    if (result.contains(QStringLiteral("lint_clean")) && !result.value(QStringLiteral("lint_clean")).toBool(true))
        return true;
    return hasErrorEntries(result);
}

// Joins up to maximum error messages with "; ". Sources are tried in turn: the result's own
// diagnostics, those of its "results" items, then the "errors" list.
QString lintErrorSummary(const QString &resultText, int maximum)
{
    QJsonObject result;
    if (!resultObject(resultText, &result))
        return QString();
    // A maximum of 0 or less still yields one message.
    const int limit = std::max(1, maximum);
    QStringList entries;
    const auto addDiagnostics = [&entries, limit](const QJsonArray &diagnostics, const QString &path) {
        for (const QJsonValue &value : diagnostics) {
            // The entries are shared between calls of this lambda, so the limit spans all items of
            // a project build and not each item separately.
            if (entries.size() >= limit)
                break;
            if (!isErrorDiagnostic(value))
                continue;
            const QJsonObject diagnostic = value.toObject();
            const int line = diagnostic.value(QStringLiteral("line")).toInt();
            const QString message = diagnostic.value(QStringLiteral("message")).toString().trimmed();
            if (message.isEmpty())
                continue;
            const QString entry = line < 1 ? message : QStringLiteral("line %1: %2").arg(line).arg(message);
            entries << (path.isEmpty() ? entry : path + QStringLiteral(" ") + entry);
        }
    };
    addDiagnostics(result.value(QStringLiteral("diagnostics")).toArray(), QString());
    // Items are consulted only when the result has no errors of its own to show. Their path is put
    // in front, as the messages may come from different files.
    if (entries.isEmpty() && result.value(QStringLiteral("errors")).toArray().isEmpty()) {
        for (const QJsonValue &value : result.value(QStringLiteral("results")).toArray())
            addDiagnostics(value.toObject().value(QStringLiteral("diagnostics")).toArray(),
                           value.toObject().value(QStringLiteral("path")).toString().trimmed());
    }
    if (entries.isEmpty()) {
        for (const QJsonValue &value : result.value(QStringLiteral("errors")).toArray()) {
            if (entries.size() >= limit)
                break;
            // An entry may be a plain string or an object with a "message".
            const QString message = value.isString() ? value.toString().trimmed()
                                                     : value.toObject().value(QStringLiteral("message")).toString().trimmed();
            if (!message.isEmpty())
                entries << message;
        }
    }
    return entries.join(QStringLiteral("; "));
}

// This is not the opposite of lintHasErrors(): a POU write with ok=true but neither "lint_clean"
// nor errors fails both tests, and applyPlanStepDirective() then leaves it as it is.
bool toolResultPassesLint(const AgentV2::ToolCall &call, const QString &resultText)
{
    QJsonObject result;
    if (!resultObject(resultText, &result) || !result.value(QStringLiteral("ok")).toBool())
        return false;
    if (nameIs(call.name, "ReadLints"))
        return !hasErrorEntries(result);
    if (!isProjectWriteTool(call.name.trimmed()))
        return false;
    // When present, "lint_clean" decides alone for a write.
    if (result.contains(QStringLiteral("lint_clean")))
        return result.value(QStringLiteral("lint_clean")).toBool(false);
    // Without "lint_clean" nothing shows that the written POU compiles, so it doesn't pass. Other
    // paths pass if "errors" is empty.
    if (isPouPath(toolArgPath(call.argumentsObject())))
        return false;
    return result.value(QStringLiteral("errors")).toArray().isEmpty();
}

// hasSubStepEvidence() reads these same four keys back, so the two must change together.
QJsonObject toolCallRecordObject(const AgentV2::ToolCall &call, const QString &resultText, bool ok)
{
    return {{QStringLiteral("name"), call.name},
            {QStringLiteral("ok"), ok},
            {QStringLiteral("arguments"), call.arguments},
            {QStringLiteral("result"), resultText}};
}

// Needs a successful edit of the target at or after firstRecord and, for targets that compile,
// proof that its last edit is clean. A Write with errors at 0 and a passing ReadLints(build=true)
// at 1 are enough; another unclean Write at 2 makes the check outdated, since 1 is not above 2.
bool hasSubStepEvidence(const QJsonArray &records, const QString &target, int firstRecord)
{
    const QString wanted = target.trimmed();
    if (wanted.isEmpty())
        return false;
    int lastMutation = -1;
    bool mutationClean = false;
    int lastBuildCheck = -1;
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject record = records.at(i).toObject();
        // Failed calls are skipped, so a failed write doesn't cancel the evidence of an earlier
        // good one.
        if (!record.value(QStringLiteral("ok")).toBool())
            continue;
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        QJsonObject arguments;
        const QString path = argumentsPath(record, &arguments);
        const bool namesTarget = !path.isEmpty() && samePath(path, wanted);
        const QString resultText = record.value(QStringLiteral("result")).toString();
        if (isMutatingTool(name) && namesTarget) {
            QJsonObject result;
            // Each later edit overwrites both values, so the state after the last edit is what
            // counts.
            lastMutation = i;
            mutationClean = resultObject(resultText, &result) && result.value(QStringLiteral("lint_clean")).toBool();
        } else if (nameIs(name, "ReadLints") && arguments.value(QStringLiteral("build")).toBool() && namesTarget
                   && toolResultSucceeded(resultText)) {
            lastBuildCheck = i;
        }
    }
    // An edit at 3 with firstRecord 5 belongs to earlier work and is refused. The second test
    // covers a negative firstRecord when no edit was found.
    if (lastMutation < firstRecord || lastMutation < 0)
        return false;
    // A target without a slash is a bare name and is held to the same proof as a POU path. For
    // other paths the edit alone is enough.
    if (isPouPath(wanted) || !wanted.contains(QLatin1Char('/')))
        return mutationClean || lastBuildCheck > lastMutation;
    return true;
}

// Works on its own copy of the result. Blank text adds no "mutate" object, but the result is still
// returned as compact JSON.
QString withMutateDirective(QJsonObject result, const QString &text, const QStringList &allowedTools)
{
    const QString message = text.trimmed();
    if (!message.isEmpty())
        result.insert(QStringLiteral("mutate"), QJsonObject{{QStringLiteral("required"), true},
                                                             {QStringLiteral("message"), message},
                                                             {QStringLiteral("allowed_tools"),
                                                              QJsonArray::fromStringList(allowedTools)}});
    return compactJson(result);
}

// Returns the result text unchanged wherever no directive applies. Otherwise it returns the result
// with a "mutate" object and, after errors, a summary and a fix hint.
QString applyPlanStepDirective(const AgentV2::ToolCall &call, const QString &resultText,
                               const AgentV2::PlanDirectiveContext &context, const QJsonArray &records,
                               const InterfaceHintFunction &addHints)
{
    const bool write = isProjectWriteTool(call.name.trimmed());
    if (!context.planActive || context.allowedTools.isEmpty() || (!write && !nameIs(call.name, "ReadLints")))
        return resultText;
    QJsonObject result;
    // A result marked by markEmptyProgramBody() already carries its own hint. That marking has to
    // happen before this call for the flag to be seen.
    if (!resultObject(resultText, &result) || result.value(QStringLiteral("program_body_empty")).toBool())
        return resultText;
    const QString path = toolArgPath(call.argumentsObject());
    const QString &target = context.subStepTarget;
    const bool hardwareWrite = write && PlanOrchestrator::isHardwareSkill(context.skillId) && isHardwareConfigPath(path);

    if (toolResultPassesLint(call, resultText)) {
        if (hardwareWrite)
            return resultText;
        // In the closing verify step a passing check needs no further edits, so the agent isn't
        // told to go on.
        if (!write && context.lastStep
            && context.skillId.compare(PlanOrchestrator::verifyStepId(), Qt::CaseInsensitive) == 0)
            return resultText;
        QString text = passingDirectiveText(call, resultText, result, context, records);
        if (text.isEmpty())
            return resultText;
        // replace() fills each "%1" and does nothing in texts without one, where arg() would print
        // a warning.
        return withMutateDirective(result, text.replace(QStringLiteral("%1"), target), context.allowedTools);
    }
    // Neither passed nor failed: there is no error to report, so nothing is added.
    if (!lintHasErrors(resultText))
        return resultText;
    // The hints go in before the text is chosen, because the compile messages send the agent to
    // "interface_hints". The function may be empty.
    if (addHints)
        result = addHints(result);
    if (hardwareWrite)
        return resultText;
    // With a queue, errors in a file other than the target don't redirect the agent. A check
    // without a path, such as one of the whole project, still goes on to the fix message.
    if (context.subStepQueue && !target.isEmpty() && !samePath(path, target) && !isUserTypeTarget(path)
        && !path.trimmed().isEmpty())
        return resultText;
    const QString summary = lintErrorSummary(resultText, 3);
    // The message names the sub-step target, else the path of the call, else the first failing
    // item of a project build.
    QString shown = target.isEmpty() ? path : target;
    if (shown.trimmed().isEmpty())
        shown = firstFailingItem(result).value(QStringLiteral("path")).toString().trimmed();
    const bool hmi = isHmiDocumentPath(path) || isHmiDocumentPath(shown);
    // Decides whether the agent can fix from the returned source or must Read it first. Only
    // non-empty strings count, so an array under "variables" reads as absent.
    const bool embedded = !result.value(QStringLiteral("content")).toString().isEmpty()
                          || !result.value(QStringLiteral("variables")).toString().isEmpty();
    QString text;
    QString fixHint;
    if (hmi) {
        text = tr("[Must fix HMI errors] Do NOT Read %1 again. Do NOT Write the full page. Upsert only the listed "
                  "element_id values (one widget or a batch), then ReadLints(build=true, path=\"%1\"). Same id may "
                  "full-Write only after 2 failed Upserts.");
        fixHint = tr("Fix with Upsert of the listed element_id values; do NOT Read or Write the full page.");
    } else if (embedded) {
        text = tr("[Must fix compile errors] Do NOT Read %1 again. Use returned content/variables/interface_hints; "
                  "StrReplace/Write on the same path, then retry until lint_clean (or ReadLints(build=true, "
                  "path=\"%1\")). For CALL pins use interface_hints or LookupBlockPins — do NOT Read FB/FC for pins. "
                  "Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT / DINT_TO_*.");
        fixHint = tr("Fix with StrReplace on the same path; use interface_hints for pins; do NOT Read again or Read "
                     "FB/FC for pins.");
    } else {
        text = tr("[Must fix compile errors] No embedded source on this result for %1. Call Read(\"%1\") for the "
                  "current body, then StrReplace/Write to fix diagnostics; retry until lint_clean (or "
                  "ReadLints(build=true, path=\"%1\")). For CALL pins use interface_hints or LookupBlockPins — do NOT "
                  "Read FB/FC for pins. Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT / "
                  "DINT_TO_*.");
        fixHint = tr("No embedded body; Call Read(path) for body then StrReplace/Write; use interface_hints or "
                     "LookupBlockPins for CALL pins — not Read FB/FC.");
    }
    // Has to come before the summary is added, or a "%1" inside an error message would be replaced
    // by the path too.
    text.replace(QStringLiteral("%1"), shown);
    if (!summary.isEmpty()) {
        text += QLatin1Char(' ') + QStringLiteral("First errors: %1").arg(summary);
        result.insert(QStringLiteral("diagnostics_summary"), summary);
    }
    result.insert(QStringLiteral("fix_hint"), fixHint);
    return withMutateDirective(result, text, context.allowedTools);
}

// Builds a small new object instead of deleting members, so whatever isn't copied below, such as
// source text and diagnostics, is gone. Results without errors come back unchanged.
QString elideLintResult(const QString &resultText, const InterfaceHintFunction &addHints)
{
    QJsonObject result;
    if (!resultObject(resultText, &result) || !lintHasErrors(resultText))
        return resultText;
    if (addHints)
        result = addHints(result);
    // Taken from the full text, since the diagnostics themselves aren't carried over.
    const QString summary = lintErrorSummary(resultText, 3);
    QJsonObject shrunk;
    for (const char *key : {"ok", "path"}) {
        if (result.contains(QLatin1String(key)))
            shrunk.insert(QLatin1String(key), result.value(QLatin1String(key)));
    }
    // Set even if the original had no such member: with the error entries gone, this is what makes
    // lintHasErrors() still report the shortened result as failed.
    shrunk.insert(QStringLiteral("lint_clean"), false);
    if (!summary.isEmpty())
        shrunk.insert(QStringLiteral("diagnostics_summary"), summary);
    // Keeps a directive that was attached earlier, and the hints that the text below refers to.
    for (const char *key : {"mutate", "interface_hints"}) {
        if (result.contains(QLatin1String(key)))
            shrunk.insert(QLatin1String(key), result.value(QLatin1String(key)));
    }
    // Replaces an earlier "fix_hint", which may point to embedded source that the shortened result
    // no longer holds.
    shrunk.insert(QStringLiteral("fix_hint"),
                  tr("Earlier lint failure body was discarded after use. Fix from the latest Write/StrReplace result on "
                     "this path; do NOT Read again. Use interface_hints for pins/struct fields; do NOT Read FB/FC for "
                     "pins. Enum→DINT: assign directly (e.g. o_Phase := ePhase); no Enum_TO_DINT."));
    shrunk.insert(QStringLiteral("_elided_lint"), true);
    shrunk.insert(QStringLiteral("_body_discarded"), true);
    return compactJson(shrunk);
}

} // namespace AgentV2Util
