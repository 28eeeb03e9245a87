/*
 * Decides whether a turn may end with the reply the model has just given. The check walks through
 * a fixed series of conditions on the reply and the turn's tool records, and the first one that
 * fails decides the verdict, so a turn with several open points learns of them one at a time. Each
 * refusal holds two texts: a reminder for the model, with the tool or step it still owes, and a
 * notice for the user about what stays undone. The gate has no state, so the same input can be
 * checked again after the model has continued.
 */
#include "TurnExitGate.h"

#include <agent/AgentV2Util.h>
#include <agent/chat/flow/ChartFlowSegments.h>

#include <QCoreApplication>

namespace AgentV2 {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TurnExitGate", text);
}

// The braces fill TurnExitVerdict by position: allow, code, message, notice. A field added or
// moved in that struct must be followed here, or the two texts could end up swapped without a
// compile error.
TurnExitVerdict refuse(const char *code, const QString &message, const QString &notice)
{
    return {false, QLatin1String(code), message, notice};
}

QString moduleOr(const QString &path)
{
    return path.isEmpty() ? tr("(module)") : path;
}

// One such skill among the matched ones is enough. These turns answer questions, so a request that
// sounds like a change does not have to lead to a write.
bool answersWithoutWrites(const QStringList &skills)
{
    for (const QString &skill : skills) {
        if (AgentV2Util::equalsTrimmedNoCase(skill, QStringLiteral("ide-manual"))
            || AgentV2Util::equalsTrimmedNoCase(skill, QStringLiteral("general-qa")))
            return true;
    }
    return false;
}

} // namespace

TurnExitVerdict TurnExitGate::check(const TurnExitInput &input) const
{
    const QJsonArray &records = input.turnToolCalls;
    // A reply of nothing but whitespace counts as empty. Later checks concern work left open,
    // which a missing answer would not explain to the user.
    if (input.reply.trimmed().isEmpty())
        return refuse("empty_assistant_content", tr("Reply to the user in natural language before ending the turn."),
                      tr("The assistant gave no answer."));
    // Looks at the last write only, so a declined write followed by another attempt is judged by
    // that attempt.
    if (AgentV2Util::lastWriteDeniedByUser(records))
        return refuse("user_denied",
                      tr("The last Write was user_denied (mutation preview declined). Acknowledge in natural language and "
                         "retry with an adjusted proposal; do not end the turn yet."),
                      tr("The change you declined was not proposed again."));
    // All three conditions must hold for a refusal. Either proof of a clean build is enough: a
    // ReadLints build among the records, or the writes' own reports. engineeringChanged is passed
    // along so that the need for a build does not rest on the records alone.
    if (AgentV2Util::writesNeedBuild(records, input.engineeringChanged) && !AgentV2Util::hasCleanBuildLint(records)
        && !AgentV2Util::writesReportedCleanBuild(records)) {
        // The errors change only the notice; the model gets the same reminder either way. With no
        // errors known, the user is told that no build checked the changes, otherwise the errors
        // are listed, separated by semicolons.
        const QStringList errors = AgentV2Util::writeCheckErrors(records);
        return refuse("mutate_without_readlints",
                      tr("Engineering changes were made this turn but ReadLints(build=true) has not succeeded yet. Call "
                         "ReadLints with build=true (no path) before replying with a summary — even if conversation "
                         "history was compressed and Write details are no longer visible."),
                      errors.isEmpty()
                          ? tr("The changes were not checked by a build of the project. Build the project before you "
                               "download it.")
                          : tr("The check of the changes found errors: %1. Fix them and build the project before you "
                               "download it.")
                                .arg(errors.join(QStringLiteral("; "))));
    }
    // Uses the same pendingCallerSync as CallerSyncHook. The hook holds back other writes during
    // the turn, and this check keeps the turn from ending while callers are still pending.
    const AgentV2Util::CallerSyncState callers = AgentV2Util::pendingCallerSync(records);
    if (!callers.pendingCallSites.isEmpty()) {
        const QString module = moduleOr(callers.changedPath);
        const QString sites = callers.pendingCallSites.join(QStringLiteral(", "));
        return refuse("caller_sync_required",
                      tr("Interface changed on %1; update pending callers before ending: %2").arg(module, sites),
                      tr("The interface of %1 changed and these callers were not updated: %2.").arg(module, sites));
    }
    // The counterpart of RenameCallerConfirmHook at turn end: pending comes from the same helper,
    // and the module name falls back from the new path to the old one and then to the placeholder.
    const AgentV2Util::RenameConfirmState rename = AgentV2Util::pendingRenameConfirmation(records);
    if (rename.pending) {
        const QString module = moduleOr(!rename.path.isEmpty() ? rename.path : rename.oldPath);
        const QString files = rename.affectedFiles.join(QStringLiteral(", "));
        return refuse("rename_caller_confirm_required",
                      tr("Rename of %1 may leave ST callers on %2. Tell the user those files, then call ask_user asking "
                         "whether to update ST callers before ending.")
                          .arg(module, files),
                      tr("After the rename of %1 these ST callers may still use the old name: %2.").arg(module, files));
    }
    // Refuses only if the user's text asks for a change, no question-answering skill matched, the
    // calls were not all read-only and no project write is recorded. One of these failing lets the
    // turn go on to the last check.
    if (AgentV2Util::hasWriteIntent(input.userText) && !answersWithoutWrites(input.matchedSkills)
        && !AgentV2Util::onlyReadOnlyTools(records) && !AgentV2Util::hasProjectWrite(records))
        return refuse("write_intent_unfulfilled",
                      tr("The user requested a change; use write tools or explain why you cannot."),
                      tr("Nothing in the project was changed."));
    // The validator fills flowError, which goes into both texts, so the model can repair the
    // diagram and the user sees why it is missing.
    QString flowError;
    if (!ChartRichRenderer::validateFlowFences(input.reply, &flowError))
        return refuse("corvid_flow_invalid",
                      tr("The ```corvid-flow diagram block is invalid: %1. Fix the JSON (version:1, type "
                         "call_graph|state_machine, nodes, edges) inside ```corvid-flow fences and reply again.")
                          .arg(flowError),
                      tr("A flow chart in the answer could not be read: %1.").arg(flowError));
    // A default verdict has allow set to true and all three texts empty.
    return {};
}

} // namespace AgentV2
