/*
 * Carries a JSON Write from the assistant into the hardware configuration and reports the outcome
 * as one result. hardwareAiWrite parses and normalises the arguments, then either hands them to
 * HardwareConfigOps::write or first runs propose and turns its answer into a confirm. Failures
 * reported by these operations pass through failureFrom, successes through applied. For a
 * configuration that needs no further review, applied also builds the variable manifest, which has
 * a side effect: writeIoMappingTab stores the I/O rows in the user variable form. The register and
 * unregister functions attach and detach the entry points.
 */
#include "HardwareAiWrite.h"

#include "HardwareConfigDocument.h"
#include "HardwareConfigOps.h"

#include <agent/base/AiOutcome.h>
#include <frames/commands/HardwareFrameCommands.h>
#include <hardware/frame/Hardwareconfig.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/Var_formForm.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>

namespace {

QString trAi(const char *text)
{
    return QCoreApplication::translate("HardwareconfigAi", text);
}

// A missing member and one that is not a string both read as empty text, so a number under "at"
// counts as no address.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// The whole result stays attached as data, so details beyond code, message and hint still reach
// the caller.
AiFrameWriteResult failureFrom(const QJsonObject &result)
{
    AiFrameWriteResult failure = AiOutcome::failure(text(result, "error"), result.value(QStringLiteral("message")).toString(),
                                                    hardwareErrorHint(text(result, "error"), text(result, "hint")))
                                     .to<AiFrameWriteResult>();
    failure.data = result;
    if (result.value(QStringLiteral("suggested_call")).isObject())
        failure.suggestedCall = result.value(QStringLiteral("suggested_call")).toObject();
    return failure;
}

QString channelRoundHint()
{
    return trAi("[Must continue — channel params round] IO in metadata.user_var_manifest; soft vars in pending_soft_vars. "
                "Read groups (+ hardware_bindings). Write mode=set_channel_params with groups{...} for user-requested "
                "menubase params (Pulse_config / AI/AO), or skip_channel_params:true if none. No mode=propose.");
}

// A successful operation: applied configurations carry their variables; a
// proposal still waiting for the user's review carries none.
AiFrameWriteResult applied(Hardwareconfig *frame, const QJsonObject &result, const QJsonObject &args, bool channelRound)
{
    AiFrameWriteResult answer;
    answer.ok = true;
    answer.writtenUnits = 1;
    answer.data = result;
    // A channel round ends here with its data unchanged: no manifest is built and no variable tab
    // is written.
    if (channelRound) {
        answer.hint = trAi("[Must continue — channel params ok] Channel parameters applied (or noop). Do not Write "
                           "Hardwareconfig again. The system will auto-advance this PLAN step.");
        return answer;
    }
    // Must come before the manifest, because building it writes the I/O rows into a tab, and a
    // proposal under review has no right to that yet.
    if (result.value(QStringLiteral("review_required")).toBool())
        return answer;
    // The order is fixed: the manifest is built from "user-variables", which the compaction then
    // deletes.
    appendUserVarManifest(&answer.data, frame->ownerProject(), args);
    compactHardwareWriteMetadata(&answer.data);
    answer.hint = channelRoundHint();
    return answer;
}

AiFramePatchResult refusePatch()
{
    return AiOutcome::failure(QStringLiteral("not_writable"), trAi("Hardware configuration is not editable via StrReplace"),
                              HardwareConfigOps::proposeExampleHint())
        .to<AiFramePatchResult>();
}

} // namespace

void registerHardwareAiWriter()
{
    // The command passes a general frame, so the cast decides. Any other frame type gets a
    // default-constructed result and nothing is written.
    IdeCommands::hardwareAiWrite.registerHandler([](Framebase *frame, const QString &content) {
        auto *hardware = qobject_cast<Hardwareconfig *>(frame);
        return hardware ? hardwareAiWrite(hardware, content) : AiFrameWriteResult();
    });
    IdeCommands::hardwareAiRefusePatch.registerHandler(&refusePatch);
}

void unregisterHardwareAiWriter()
{
    IdeCommands::hardwareAiWrite.unregister();
    IdeCommands::hardwareAiRefusePatch.unregister();
}

// An explicit mode decides before the content does: "confirm" with requirements is still no
// propose round. A missing or unknown mode falls through to the content, where filled requirements
// or modules, or a slot with module_ref or require, make it one. For slots only the key's presence
// counts, so {"slots":[{"require":{}}]} already returns true.
bool isProposeRound(const QJsonObject &arguments)
{
    const QString mode = text(arguments, "mode").toLower();
    if (mode == QLatin1String("set_channel_params") || mode == QLatin1String("confirm"))
        return false;
    if (mode == QLatin1String("propose"))
        return true;
    if (!arguments.value(QStringLiteral("requirements")).toArray().isEmpty()
        || !arguments.value(QStringLiteral("modules")).toArray().isEmpty())
        return true;
    for (const QJsonValue &slot : arguments.value(QStringLiteral("slots")).toArray())
        if (slot.toObject().contains(QStringLiteral("module_ref")) || slot.toObject().contains(QStringLiteral("require")))
            return true;
    return false;
}

// A hint from the operation wins over the examples. Codes are compared trimmed and in lower case,
// and a code outside the list, including an empty one, gets the propose example.
QString hardwareErrorHint(const QString &code, const QString &hint)
{
    if (!hint.trimmed().isEmpty())
        return hint.trimmed();
    static const QStringList channelCodes{"invalid_items", "missing_items", "missing_groups", "channel_params_required",
                                          "set_channel_param_failed"};
    return channelCodes.contains(code.trimmed().toLower()) ? HardwareConfigOps::channelParamsExampleHint()
                                                           : HardwareConfigOps::proposeExampleHint();
}

// A propose round makes two calls, propose and then a confirm built from its answer, and a failure
// of either ends the write with that call's own error.
AiFrameWriteResult hardwareAiWrite(Hardwareconfig *frame, const QString &content)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.trimmed().toUtf8(), &error);
    // Valid JSON is not enough: an array at the top level is refused too, since the steps below
    // read named members.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return AiOutcome::failure(QStringLiteral("invalid_json"),
                                  trAi("Hardware Write expects JSON with mode/propose + requirements[] (optional modules[])"),
                                  HardwareConfigOps::proposeExampleHint())
            .to<AiFrameWriteResult>();
    const QJsonObject prepared = HardwareConfigOps::normalizeWriteArgs(aiUnwrapJsonContent(document.object()));
    if (!prepared.value(QStringLiteral("ok")).toBool())
        return failureFrom(prepared);
    const QJsonObject args = prepared.value(QStringLiteral("args")).toObject();
    if (!isProposeRound(args)) {
        const QJsonObject result = HardwareConfigOps::write(frame, args);
        if (!result.value(QStringLiteral("ok")).toBool())
            return failureFrom(result);
        // Only the explicit mode marks a channel round. A confirm, or a write without a mode,
        // takes the path that builds the manifest.
        return applied(frame, result, args, text(args, "mode").toLower() == QLatin1String("set_channel_params"));
    }
    const QJsonObject proposal = HardwareConfigOps::propose(frame, args);
    if (!proposal.value(QStringLiteral("ok")).toBool())
        return failureFrom(proposal);
    // The proposed changes are preferred. When they yield no modules, the slots of the proposal
    // are used instead.
    QJsonArray slotModules = proposedSlotModules(proposal.value(QStringLiteral("proposed_slot_changes")).toArray());
    if (slotModules.isEmpty())
        slotModules = proposedSlotModules(proposal.value(QStringLiteral("slots")).toArray());
    // Starts from the caller's arguments so that other members, such as "tab", survive. The demand
    // itself is removed, because the slots now hold the modules the proposal worked out for it.
    QJsonObject confirmArgs = args;
    confirmArgs.insert(QStringLiteral("mode"), QStringLiteral("confirm"));
    confirmArgs.insert(QStringLiteral("slots"), slotModules);
    confirmArgs.remove(QStringLiteral("requirements"));
    confirmArgs.remove(QStringLiteral("modules"));
    const QJsonArray skipped = proposal.value(QStringLiteral("skipped_requirements")).toArray();
    if (!skipped.isEmpty())
        confirmArgs.insert(QStringLiteral("skipped_requirements"), skipped);
    // Reads the slots from args and not from confirmArgs, whose "slots" was replaced above. The
    // per-slot demands therefore travel on under "io_requirements".
    QJsonArray demands;
    for (const QJsonValue &slot : args.value(QStringLiteral("slots")).toArray())
        if (slot.toObject().contains(QStringLiteral("require")))
            demands.append(slot);
    if (!demands.isEmpty())
        confirmArgs.insert(QStringLiteral("io_requirements"), demands);
    // The confirm goes through the review gate: without the user's acceptance of
    // exactly this document it stays a proposal.
    const QJsonObject confirmation = HardwareConfigOps::write(frame, confirmArgs);
    if (!confirmation.value(QStringLiteral("ok")).toBool())
        return failureFrom(confirmation);
    return applied(frame, confirmation, args, false);
}

// ---- the user-variable manifest

bool isAxisOrHscRefType(const QString &type)
{
    // Compares the whole type name, so " axis_ref " matches, while an array of AXIS_REF does not.
    const QString upper = type.trimmed().toUpper();
    return upper == QLatin1String("AXIS_REF") || upper == QLatin1String("HSC_REF");
}

// Either placeholder mark, the flag or the source text, rules a row out, and an address is
// required as well. Rows refused here, other than references, end up as soft variables.
bool isBoundIoRow(const QJsonObject &row)
{
    return !row.value(QStringLiteral("placeholder")).toBool()
           && text(row, "source").compare(QLatin1String("placeholder"), Qt::CaseInsensitive) != 0
           && !text(row, "at").isEmpty();
}

// A value that is not an object turns into an empty one and drops out with the nameless rows.
// Members besides the three trimmed ones pass through untouched.
QJsonArray normalizeUserVarRows(const QJsonArray &rows)
{
    QJsonArray normalized;
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        if (text(row, "name").isEmpty())
            continue;
        // Only keys already present are rewritten, so no empty type or address appears on a row
        // that had none.
        for (const char *key : {"name", "type", "at"})
            if (row.contains(QLatin1String(key)))
                row.insert(QLatin1String(key), text(row, key));
        normalized.append(row);
    }
    return normalized;
}

// Builds new entries instead of editing the rows, so members outside the list, such as "source" or
// "placeholder", disappear.
QJsonArray compactUserVarManifest(const QJsonArray &rows)
{
    QJsonArray compact;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        QJsonObject entry;
        for (const char *key : {"name", "type", "at", "comment", "init"})
            if (!text(row, key).isEmpty())
                entry.insert(QLatin1String(key), text(row, key));
        if (entry.contains(QStringLiteral("name")))
            compact.append(entry);
    }
    return compact;
}

// Splits the rows three ways and treats each differently: bound I/O is written to a tab,
// references are only reported, and soft rows are left pending. For example, a BOOL at "I0.0" goes
// to io, an AXIS_REF to references and an INT without address to soft. The type is tested first,
// so a reference with an address still counts as a reference.
void appendUserVarManifest(QJsonObject *details, PLC_Project *plc, const QJsonObject &arguments)
{
    const QJsonArray rows = normalizeUserVarRows(details->value(QStringLiteral("user-variables")).toArray());
    if (rows.isEmpty())
        return;
    QJsonArray references, io, soft;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        if (isAxisOrHscRefType(text(row, "type")))
            references.append(row);
        else if (isBoundIoRow(row))
            io.append(row);
        else
            soft.append(row);
    }
    // The default tab applies only when there is I/O to write. Otherwise the name stays empty,
    // which selects "SoftVars" for the pending rows below.
    QString ioTab = text(arguments, "tab");
    if (ioTab.isEmpty() && !io.isEmpty())
        ioTab = QStringLiteral("ProcessVars");
    QJsonArray manifest;
    if (!io.isEmpty() && !ioTab.isEmpty())
        manifest = writeIoMappingTab(plc, io, ioTab).value(QStringLiteral("user-variables")).toArray();
    // A failed write, or one that reports no rows, leaves the manifest empty. The requested rows
    // then stand in, with the addresses they came with.
    if (manifest.isEmpty() && !io.isEmpty())
        manifest = compactUserVarManifest(io);
    // Added after the tab write, so references appear in the manifest without being passed to the
    // form.
    for (const QJsonValue &row : references)
        manifest.append(row);
    manifest = normalizeUserVarRows(manifest);
    if (!manifest.isEmpty())
        details->insert(QStringLiteral("user_var_manifest"), compactUserVarManifest(manifest));
    if (soft.isEmpty())
        return;
    // With tab "Line1" the soft rows are meant for "Line1_Soft", and "io_tab" names "Line1".
    QJsonObject pending{{"tab", ioTab.isEmpty() ? QStringLiteral("SoftVars") : ioTab + QStringLiteral("_Soft")},
                        {"count", soft.size()},
                        {"items", compactUserVarManifest(soft)}};
    if (!ioTab.isEmpty())
        pending.insert(QStringLiteral("io_tab"), ioTab);
    details->insert(QStringLiteral("pending_soft_vars"), pending);
}

// Must run after appendUserVarManifest, whose input it removes. Keys that are absent are simply
// skipped.
void compactHardwareWriteMetadata(QJsonObject *details)
{
    details->remove(QStringLiteral("io_mapping"));
    details->remove(QStringLiteral("user-variables"));
    if (details->contains(QStringLiteral("user_var_manifest")))
        details->insert(QStringLiteral("user_var_manifest"),
                        compactUserVarManifest(details->value(QStringLiteral("user_var_manifest")).toArray()));
}

// Overlays the requested rows on the tab's present rows and hands the form the full merged list,
// including rows the request does not mention. Names are matched in lower case.
QJsonObject writeIoMappingTab(PLC_Project *plc, const QJsonArray &rows, const QString &tab)
{
    QJsonObject answer{{"tab", tab}};
    auto fail = [&answer](const char *code, const QString &message) {
        answer.insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("error"), QLatin1String(code));
        answer.insert(QStringLiteral("message"), message);
        return answer;
    };
    if (!plc)
        return fail("plc_unavailable", trAi("PLC project is null"));
    auto *form = userVariableFrame<Var_formForm>(plc);
    if (!form)
        return fail("user_var_form_unavailable", trAi("User variable form not available"));
    QJsonArray merged = form->exportTabVarManifest(tab);
    QHash<QString, int> index;
    // QHash::insert replaces an earlier entry, so if the tab holds a name twice, the position of
    // the last one is used.
    for (int i = 0; i < merged.size(); ++i)
        index.insert(text(merged.at(i).toObject(), "name").toLower(), i);
    int appended = 0;
    int overridden = 0;
    for (const QJsonValue &value : rows) {
        const QJsonObject requested = value.toObject();
        const QString name = text(requested, "name");
        if (name.isEmpty())
            continue;
        // Built from selected members only, so planning data such as "source" or "placeholder"
        // does not reach the form.
        QJsonObject row{{"name", name}};
        for (const char *key : {"type", "at"})
            if (!text(requested, key).isEmpty())
                row.insert(QLatin1String(key), text(requested, key));
        if (requested.contains(QStringLiteral("comment")))
            row.insert(QStringLiteral("comment"), requested.value(QStringLiteral("comment")));
        const auto found = index.constFind(name.toLower());
        if (found == index.constEnd()) {
            // The position is recorded before the append, while size() still equals the new row's
            // index. In a tab of 3 rows, requests "Run" and "RUN" first add index 3 and then
            // replace it, giving one appended and one overridden.
            index.insert(name.toLower(), merged.size());
            merged.append(row);
            ++appended;
            continue;
        }
        // The row is replaced as a whole, so values worth keeping are copied first. The old
        // comment stays only if the request has none; the old init stays whenever there is one, as
        // the request's init is not read.
        const QJsonObject existing = merged.at(*found).toObject();
        if (!row.contains(QStringLiteral("comment")) && existing.contains(QStringLiteral("comment")))
            row.insert(QStringLiteral("comment"), existing.value(QStringLiteral("comment")));
        if (existing.contains(QStringLiteral("init")))
            row.insert(QStringLiteral("init"), existing.value(QStringLiteral("init")));
        merged.replace(*found, row);
        ++overridden;
    }
    const AiFrameWriteResult written = form->aiWriteUserVarRows(merged, tab, true, true, QStringLiteral("Write"));
    if (!written.ok) {
        answer.insert(QStringLiteral("ok"), false);
        // The form's own code and message take precedence; the general ones fill in only where it
        // gave none.
        answer.insert(QStringLiteral("error"), written.errorCode.isEmpty() ? QStringLiteral("io_mapping_write_failed")
                                                                           : written.errorCode);
        answer.insert(QStringLiteral("message"),
                      written.message.isEmpty() ? trAi("Failed to write IO_Mapping tab") : written.message);
        return answer;
    }
    const QString framePath = form->fullPath(true).trimmed();
    answer.insert(QStringLiteral("ok"), true);
    // Falls back to a fixed frame name, so tab "ProcessVars" of a form without a path reads
    // "PLC/User variable/ProcessVars".
    answer.insert(QStringLiteral("path"), (framePath.isEmpty() ? QStringLiteral("PLC/User variable") : framePath)
                                              + QLatin1Char('/') + tab);
    // Counts the whole merged list, not just the request: 5 rows in the tab and 2 new ones give
    // written 7 and appended 2.
    answer.insert(QStringLiteral("written"), merged.size());
    answer.insert(QStringLiteral("appended"), appended);
    answer.insert(QStringLiteral("overridden"), overridden);
    if (written.data.value(QStringLiteral("created")).toBool())
        answer.insert(QStringLiteral("created"), true);
    const QJsonArray vars =
        written.data.value(QStringLiteral("user_var_tab_entry")).toObject().value(QStringLiteral("vars")).toArray();
    if (!vars.isEmpty())
        answer.insert(QStringLiteral("user-variables"), mergeResolvedIoRows(rows, vars));
    if (written.data.value(QStringLiteral("placeholder_addresses_resolved")).toBool())
        answer.insert(QStringLiteral("placeholder_addresses_resolved"), true);
    return answer;
}

// Keeps the order and members of the requested rows and takes only address and type from the
// written row of the same name. A blank written value does not erase the requested one, and rows
// found only in the tab are left out.
QJsonArray mergeResolvedIoRows(const QJsonArray &requested, const QJsonArray &written)
{
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue &value : written)
        if (!text(value.toObject(), "name").isEmpty())
            byName.insert(text(value.toObject(), "name").toLower(), value.toObject());
    QJsonArray merged;
    for (const QJsonValue &value : requested) {
        QJsonObject row = value.toObject();
        const auto found = byName.constFind(text(row, "name").toLower());
        if (found != byName.constEnd()) {
            for (const char *key : {"at", "type"})
                if (!text(*found, key).isEmpty())
                    row.insert(QLatin1String(key), text(*found, key));
            // A row the form reports as written is no longer a placeholder, so the mark goes even
            // if its address did not change.
            row.remove(QStringLiteral("placeholder"));
        }
        merged.append(row);
    }
    return merged;
}
