/*
 * Handles changes to a PLC's rack: planning modules, installing an accepted plan and setting
 * channel parameters. Requests enter through write(), which normalises the document and picks the
 * operation by its mode. A confirm runs there only if acceptReviewedConfirm() has stored the
 * digest of the same document; otherwise the request ends as a proposal. propose() and confirm()
 * share prepareDocument() for their refusals, and the normalised document it hands back is what
 * they work on. setChannelParams() checks the full entry list before setting anything, then
 * refreshes the pulse frames affected. Failures come back as JSON objects.
 */
#include "HardwareConfigOps.h"

#include "ChannelMapping.h"
#include "ChannelParameters.h"
#include "PulseReservations.h"
#include "SlotPlanning.h"
#include "VariableEntries.h"

#include <agent/base/AiOutcome.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSet>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

// The context is a fixed string, so translations are looked up under "HardwareConfigOps" although
// the callers are partly free functions. Renaming it would detach the existing translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigOps", text);
}

QJsonObject failure(const char *code, const QString &message)
{
    return AiOutcome::failure(k(code), message).toJson();
}

// Empty lists are left out of the answer, so a reader has to take a missing key as "none".
void insertIfAny(QJsonObject *object, const char *key, const QJsonArray &array)
{
    if (!array.isEmpty())
        object->insert(k(key), array);
}

// Copies a key whenever it is present, even with an empty or null value; absent keys are not
// created in the result.
void copyKeys(QJsonObject *result, const QJsonObject &document, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (document.contains(k(key)))
            result->insert(k(key), document.value(k(key)));
    }
}

// What propose and confirm check alike: the refusal, or an empty object and the normalised
// document without what the pulse functions reserve.
QJsonObject prepareDocument(const Hardwareconfig *frame, const QJsonObject &input, QJsonObject *documentOut)
{
    // The order of checks decides which refusal the caller sees: frame first, then the
    // normalisation, slots, allocation and user variables.
    if (!frame)
        return failure("hardware_not_found", tr("Hardwareconfig frame unavailable"));
    // A failed normalisation is already a complete answer with its own error, so it is passed on
    // unchanged.
    const QJsonObject normalised = HardwareConfigOps::normalizeWriteArgs(input);
    if (!normalised.value(k("ok")).toBool())
        return normalised;
    // The output is written before the remaining checks, so it may be filled although a refusal
    // follows. Callers must look at the returned object first.
    const QJsonObject document = stripPulseReserved(normalised.value(k("args")).toObject());
    *documentOut = document;
    if (!document.contains(k("slots")))
        return failure("missing_slots", tr("Hardware Write JSON must include slots array"));
    QString error;
    // Only the validity matters here. propose() parses the allocation again for its value and can
    // then ignore the error.
    if (!parseAllocation(document, nullptr, &error))
        return failure("invalid_allocation", error);
    // The key is optional, but once present it must be an array; a null or an object is refused.
    if (document.contains(k("user-variables")) && !document.value(k("user-variables")).isArray())
        return failure("invalid_user_variables", tr("user-variables must be a JSON array"));
    return {};
}

// Builds the rack in the same slot-to-module form that slotMapFromWriteSlots() fills, so confirm()
// can compare both with ==. Slot 0 and slots without a module are left out: slot 1 with "A" and
// slot 2 with an empty module give {1: "A"}. If a slot number occurs twice, the later entry wins.
QMap<int, QString> installedMap(const QJsonArray &layoutSlots)
{
    QMap<int, QString> map;
    for (const QJsonValue &value : layoutSlots) {
        const int slot = jsonInt(value.toObject().value(k("slot")));
        const QString module = jsonText(value.toObject().value(k("module")));
        if (slot > 0 && !module.isEmpty())
            map.insert(slot, module);
    }
    return map;
}

// One-time acceptances of reviewed confirm documents, by the digest of the normalised document.
QSet<QByteArray> &acceptances()
{
    // The set lives as long as the process and is shared by every frame, so an acceptance is tied
    // to the document's content and not to the frame it was reviewed for.
    static QSet<QByteArray> set;
    return set;
}

// The document normalised as written, then as a confirm: a mode-less document's modules[] become its slots first.
QJsonObject asConfirm(const QJsonObject &document)
{
    // Normalising twice is deliberate. Setting the mode to confirm before the first pass would
    // change how a document without a mode is read, and the digest would then belong to a
    // different document. An empty object means that one of the passes refused it.
    QJsonObject normalised = HardwareConfigOps::normalizeWriteArgs(document);
    if (!normalised.value(k("ok")).toBool())
        return {};
    QJsonObject args = normalised.value(k("args")).toObject();
    args.insert(k("mode"), k("confirm"));
    normalised = HardwareConfigOps::normalizeWriteArgs(args);
    return normalised.value(k("ok")).toBool() ? normalised.value(k("args")).toObject() : QJsonObject();
}

// Keys of a QJsonObject are kept sorted, so two documents that differ only in key order give the
// same digest. The order of array elements does count: the same slots listed in another order need
// their own acceptance. An empty document gives an empty digest, which is never stored.
QByteArray confirmDigest(const QJsonObject &confirmDocument)
{
    if (confirmDocument.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(QJsonDocument(confirmDocument).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
}

// Adds the mode and a usage hint to the plain failure. The suggested call is included for
// malformed entries, but not when the frame itself refused a well-formed one.
QJsonObject channelParamsFailure(const char *code, const QString &message, bool withCall)
{
    QJsonObject result = failure(code, message);
    result.insert(k("mode"), k("set_channel_params"));
    result.insert(k("hint"), HardwareConfigOps::channelParamsExampleHint());
    if (withCall)
        result.insert(k("suggested_call"), setChannelParamsExample());
    return result;
}

// Checks (apply false) or sets (apply true) every entry; the first refusal is the answer, else an empty object.
QJsonObject applyChannelParamItems(Hardwareconfig *frame, const QJsonArray &items, bool apply, QJsonArray *applied)
{
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        const int slot = jsonInt(item.value(k("slot")));
        // A missing channel becomes -1 and is caught by the channel < 1 test below.
        const int channel = jsonInt(item.value(k("channel")), -1);
        const QString group = jsonText(item.value(k("group")));
        const QJsonObject params = item.value(k("params")).toObject();
        QJsonObject result;
        QString error;
        // The branches run from shape to content, so setChannelParams() on the frame is reached
        // only with an object entry, slot >= 0, channel >= 1 and non-empty params. The last
        // argument, !apply, turns that call into a pure check during the first pass.
        if (!items.at(i).isObject()) {
            result = channelParamsFailure("invalid_items", tr("Entry %1 must be an object with slot, group, channel, params").arg(i), true);
        } else if (slot < 0 || channel < 1) {
            result = channelParamsFailure("invalid_items", tr("Entry %1 needs slot>=0 and channel>=1").arg(i), true);
        } else if (params.isEmpty()) {
            result = channelParamsFailure("invalid_items",
                                          tr("Entry %1 params must be a non-empty object (ParameterName keys from "
                                             "hardware_bindings[].parameters or Read groups)")
                                              .arg(i),
                                          true);
        } else if (!frame->setChannelParams(slot, channel, params, &error, group, !apply)) {
            result = channelParamsFailure(
                "set_channel_param_failed",
                error.isEmpty() ? tr("Failed to set channel parameters on slot %1 channel %2").arg(slot).arg(channel) : error,
                false);
            result.insert(k("slot"), slot);
            result.insert(k("channel"), channel);
            if (!group.isEmpty())
                result.insert(k("group"), group);
            // Only reachable when the frame changed between check and set: what was set is named.
            if (!applied->isEmpty())
                result.insert(k("applied"), channelParameterTree(*applied));
        }
        if (!result.isEmpty()) {
            // The index is zero-based and refers to the flattened entry list. If the second of
            // three entries is refused, item_index is 1.
            result.insert(k("item_index"), i);
            return result;
        }
        // Entries are recorded only after the frame took them in the apply pass, so the list is
        // still empty when the check pass ends.
        if (apply) {
            QJsonObject entry{{k("slot"), slot}, {k("channel"), channel}, {k("params"), params}};
            if (!group.isEmpty())
                entry.insert(k("group"), group);
            applied->append(entry);
        }
    }
    return {};
}

} // namespace

namespace HardwareConfigOps {

// Stores the digest of the document in the form write() will compute, so the review may pass it as
// written. A document that cannot be normalised is ignored. Accepting the same document twice
// still allows only one run, because the set holds each digest once.
void acceptReviewedConfirm(const QJsonObject &confirmDocument)
{
    const QByteArray digest = confirmDigest(asConfirm(confirmDocument));
    if (!digest.isEmpty())
        acceptances().insert(digest);
}

// Goes through the same normalisation as the acceptance; withdrawing one that was used up or never
// given has no effect.
void withdrawReviewedConfirm(const QJsonObject &confirmDocument)
{
    acceptances().remove(confirmDigest(asConfirm(confirmDocument)));
}

QJsonObject write(Hardwareconfig *frame, const QJsonObject &document)
{
    const QJsonObject normalised = normalizeWriteArgs(document);
    if (!normalised.value(k("ok")).toBool())
        return normalised;
    const QJsonObject args = normalised.value(k("args")).toObject();
    const QString mode = jsonText(args.value(k("mode"))).toLower();
    // The original document is handed on, because each operation normalises its input itself.
    if (mode == QLatin1String("set_channel_params"))
        return setChannelParams(frame, document);
    // An explicit "propose" always stays a dry run. With any other mode, or none, a document whose
    // slots all name a module counts as a confirm and so needs an acceptance.
    const bool wantsConfirm = mode == QLatin1String("confirm")
                              || (mode != QLatin1String("propose") && allSlotsNameModule(args.value(k("slots")).toArray()));
    if (!wantsConfirm)
        return propose(frame, document);
    const QJsonObject confirmDocument = asConfirm(document);
    // remove() tests and consumes the acceptance in one step, so a second identical call falls
    // through to the proposal, also when the first confirm failed. What runs is the very document
    // that was hashed. If asConfirm() gave nothing, the digest is empty and never matches.
    if (acceptances().remove(confirmDigest(confirmDocument)))
        return confirm(frame, confirmDocument);
    QJsonObject result = propose(frame, document);
    // Only a successful proposal can be reviewed; a failed one is returned with just its error.
    if (result.value(k("ok")).toBool())
        result.insert(k("review_required"), true);
    return result;
}

// Plans in stages: reuse existing channels, choose modules for what remains, merge them with the
// installed rack, then have the frame check the resulting slot map. The frame is only read, so the
// layout taken at the start stays valid for all answers below.
QJsonObject propose(Hardwareconfig *frame, const QJsonObject &input)
{
    QJsonObject document;
    const QJsonObject refused = prepareDocument(frame, input, &document);
    if (!refused.isEmpty())
        return refused;
    QString allocation;
    parseAllocation(document, &allocation, nullptr);

    const QString family = frameFamily(frame);
    const QJsonArray records = HardwareCatalogUtil::loadModules(family);
    QJsonArray diagnostics;
    // The document is replaced by the one returned here, so the later stages, including the
    // requirement mappings, work on this form of the slots.
    document = pinnedKindDiagnostics(document, records, &diagnostics);
    const QJsonObject layout = frame->slotLayoutJson();
    const QJsonArray layoutSlots = layout.value(k("slots")).toArray();
    const QJsonArray existing = installedSlotEntries(layoutSlots);
    const QJsonObject wizard = document.value(k("pulse_wizard")).toObject();

    // With "relative" allocation, requirements met by channels already in the rack move to
    // satisfied and need no module. With other allocations, satisfied stays empty and every slot
    // entry goes to the planner.
    QJsonArray remaining = document.value(k("slots")).toArray(), satisfied;
    if (allocation == QLatin1String("relative"))
        reuseExistingChannels(frame, document.value(k("slots")).toArray(), wizard, document, &remaining, &satisfied);
    const SlotPlan plan = planSlotEntries(records, remaining, frame->maxSlots(), installedModuleCount(layoutSlots));
    for (const QJsonValue &issue : plan.diagnostics)
        diagnostics.append(issue);
    const auto withLayout = [&](QJsonObject result) {
        result.insert(k("slots"), layoutSlots);
        result.insert(k("existing_slots"), existing);
        return result;
    };
    if (plan.failed) {
        // failure() takes a C string while the plan carries its code as a QString, so the code is
        // filled in afterwards.
        QJsonObject result = withLayout(failure("", plan.message));
        result.insert(k("error"), plan.error);
        result.insert(k("candidates"), plan.candidates);
        insertIfAny(&result, "skipped_requirements", plan.skipped);
        insertIfAny(&result, "satisfied_by_existing", satisfied);
        return result;
    }
    // This is an error only if nothing at all could be done. When some entries were planned or met
    // by existing channels, the proposal goes on and lists the rest under skipped_requirements.
    if (plan.planned.isEmpty() && !plan.skipped.isEmpty() && satisfied.isEmpty()) {
        QJsonObject result = withLayout(
            failure("all_requirements_unmatched", tr("No catalog module matches any require/module_ref in slots[]")));
        result.insert(k("skipped_requirements"), plan.skipped);
        insertIfAny(&result, "diagnostics", diagnostics);
        return result;
    }
    // The planned entries replace the slots in a copy only; the document itself is still needed
    // for its own requirements when the mappings are built.
    QJsonObject proposal = document;
    proposal.insert(k("slots"), plan.planned);
    const QJsonArray merged = mergeSlotPlan(layout, proposal, &diagnostics).value(k("slots")).toArray();
    const QJsonArray changes = proposedSlotChanges(layoutSlots, merged);
    QMap<int, QString> map;
    QString error;
    // The merged rack is checked and not just the new modules, so a proposal that succeeds has
    // passed the same two frame checks that confirm() makes.
    if (!frame->slotMapFromWriteSlots(merged, &map, &error))
        return withLayout(failure("invalid_slots", error));
    if (!frame->checkModulesInFamily(map, &error))
        return withLayout(failure("invalid_module", error));
    // Requirements satisfied by existing channels prevent the noop answer, because the caller
    // still needs the mappings that tell which channels serve them.
    if (changes.isEmpty() && !hasSoftChanges(document) && satisfied.isEmpty()) {
        QJsonObject result{{k("ok"), true}, {k("noop"), true}, {k("mode"), k("propose")}, {k("slots"), QJsonArray()},
                           {k("existing_slots"), existing}, {k("proposed_slot_changes"), QJsonArray()}};
        insertIfAny(&result, "skipped_requirements", plan.skipped);
        return result;
    }

    // The PLC named in the document's path takes precedence over the frame's own name.
    QString plcName = plcNameOfPath(document);
    if (plcName.isEmpty())
        plcName = frame->plcName();
    const QJsonArray rows = frame->ioChannelRows();
    QJsonObject result{{k("ok"), true},
                       {k("mode"), k("propose")},
                       {k("path"), plcName + QStringLiteral("/Hardwareconfig")},
                       {k("max_slots"), layout.value(k("max_slots"))},
                       {k("slots"), merged},
                       {k("existing_slots"), existing},
                       {k("proposed_slot_changes"), changes},
                       {k("requirement_mappings"),
                        buildRequirementMappings(document, frame, changes, satisfied, skippedRequirementKeys(plan.skipped))},
                       {k("hardware_bindings"), rows}};
    copyKeys(&result, document, {"pulse_wizard", "io_role_bindings"});
    // Without an owner project the usage keys are left out rather than reported as zero.
    if (frame->ownerProject()) {
        const AddressSet used = occupiedAddresses(frame, rows, wizard);
        int usedChannels = 0;
        for (const QJsonValue &row : rows) {
            const QString at = jsonText(row.toObject().value(k("at")));
            // Counts channel rows and not used addresses, so addresses outside the rows do not
            // lower the free count. With 24 rows, 10 of them used, free_channels is 14.
            usedChannels += !at.isEmpty() && containsAddress(used, at) ? 1 : 0;
        }
        insertIfAny(&result, "used_io_addresses", arrayFromStringSet(used));
        insertIfAny(&result, "pulse_wizard_io_addresses", arrayFromStringSet(wizardPinAddresses(wizard)));
        result.insert(k("io_usage"), QJsonObject{{k("used_channels"), usedChannels},
                                                 {k("total_channels"), rows.size()},
                                                 {k("free_channels"), rows.size() - usedChannels}});
    }
    insertIfAny(&result, "satisfied_by_existing", satisfied);
    insertIfAny(&result, "diagnostics", diagnostics);
    insertIfAny(&result, "skipped_requirements", plan.skipped);
    return result;
}

// Installs the modules first, then the pulse functions, and builds variables and bindings last,
// since those are read from the changed frame. It does not check the acceptance; that happens in
// write().
QJsonObject confirm(Hardwareconfig *frame, const QJsonObject &input)
{
    QJsonObject document;
    const QJsonObject refused = prepareDocument(frame, input, &document);
    if (!refused.isEmpty())
        return refused;
    // Reads the layout at each call, unlike the one in propose(), so a failure after a partial
    // change shows the rack as it is then.
    const auto withLayout = [frame](QJsonObject result) {
        result.insert(k("slots"), frame->slotLayoutJson().value(k("slots")));
        return result;
    };
    QMap<int, QString> map;
    QString error;
    if (!frame->slotMapFromWriteSlots(document.value(k("slots")).toArray(), &map, &error))
        return withLayout(failure("invalid_slots", error));
    if (!frame->checkModulesInFamily(map, &error))
        return withLayout(failure("invalid_module", error));
    const QJsonArray mappings = document.value(k("requirement_mappings")).toArray();
    const bool hasWizard = document.contains(k("pulse_wizard"));
    // The rack already matches and nothing else is to be changed, so the modules are not applied
    // again. The bindings are still returned, as the caller may need them for its variables.
    if (installedMap(frame->slotLayoutJson().value(k("slots")).toArray()) == map && !hasSoftChanges(document)) {
        QJsonObject result = withLayout({{k("ok"), true}, {k("noop"), true}, {k("proposed_slot_changes"), QJsonArray()}});
        insertIfAny(&result, "hardware_bindings", hardwareBindings(mappings, frame, document));
        copyKeys(&result, document, {"semantic_audit"});
        return result;
    }
    int failedSlot = 0;
    if (!frame->applySlotModules(map, &failedSlot, &error)) {
        QJsonObject result = withLayout(failure("slot_apply_failed", error));
        // failedSlot stays 0 when the frame names no slot, and the key is then omitted.
        if (failedSlot > 0)
            result.insert(k("failed_slot"), failedSlot);
        return result;
    }
    const QJsonObject wizard = document.value(k("pulse_wizard")).toObject();
    if (hasWizard) {
        QString wizardError;
        // At this point the modules have been applied, and a failure here does not take them out
        // again.
        if (!applyAcceptedPulseWizard(frame, wizard, &wizardError))
            return withLayout(failure("pulse_wizard_apply_failed",
                                      wizardError.isEmpty() ? tr("Failed to apply pulse_wizard configuration") : wizardError));
    }
    // The channel rows must be read after applySlotModules(), or the channels of the new modules
    // would be missing.
    QJsonArray variables = confirmUserVariables(frame->ioChannelRows(), document);
    if (hasWizard)
        appendNewNames(&variables, pulseReferenceVariables(frame, wizard));
    QJsonObject result{{k("ok"), true}, {k("user-variables"), variables}};
    insertIfAny(&result, "hardware_bindings", hardwareBindings(mappings, frame, document));
    copyKeys(&result, document, {"semantic_audit", "pulse_wizard", "io_role_bindings"});
    return result;
}

QJsonObject setChannelParams(Hardwareconfig *frame, const QJsonObject &input)
{
    if (!frame) {
        QJsonObject result = failure("hardware_not_found", tr("Hardwareconfig frame unavailable"));
        result.insert(k("mode"), k("set_channel_params"));
        return result;
    }
    QJsonObject document = input;
    // The mode is forced, so a direct caller may leave it out and the document is still normalised
    // as a parameter write.
    document.insert(k("mode"), k("set_channel_params"));
    const QJsonObject normalised = normalizeWriteArgs(document);
    if (!normalised.value(k("ok")).toBool()) {
        QJsonObject result = normalised;
        result.insert(k("mode"), k("set_channel_params"));
        return result;
    }
    document = normalised.value(k("args")).toObject();
    const QJsonArray items = channelParamItems(document);
    if (items.isEmpty()) {
        // An empty list is accepted only with the explicit skip flag. Given entries take
        // precedence: if both are present, the flag is not looked at.
        if (document.value(k("skip_channel_params")).toBool())
            return {{k("ok"), true}, {k("noop"), true}, {k("mode"), k("set_channel_params")}, {k("applied"), QJsonObject()},
                    {k("message"), tr("skip_channel_params set; parameter round complete")}};
        return channelParamsFailure(
            "channel_params_required",
            tr("Empty groups{} is not allowed. For ai_*/ao_* set channel params from hardware_bindings[].parameters "
               "(ParameterName + allowed value). Only pure DI/DO with no menubase changes may use "
               "{\"mode\":\"set_channel_params\",\"skip_channel_params\":true,\"groups\":{}}."),
            true);
    }
    // Every entry is checked, by the frame too, before the first one is applied: a refusal changes nothing.
    QJsonArray applied;
    // The first pass only checks and the second one sets. With two entries of which the second is
    // invalid, the first is therefore not set either.
    for (const bool apply : {false, true}) {
        const QJsonObject refused = applyChannelParamItems(frame, items, apply, &applied);
        if (!refused.isEmpty())
            return refused;
    }
    refreshPulseFrames(frame, applied);
    const QJsonObject tree = channelParameterTree(applied);
    QJsonObject result{{k("ok"), true}, {k("mode"), k("set_channel_params")}, {k("count"), applied.size()}};
    // When all entries belong to slot 0 and the request had no slots key, the answer uses the flat
    // groups form. Entries on slots 0 and 2 give a tree of two slots and take the slots form
    // instead.
    if (tree.size() == 1 && tree.contains(k("0")) && !document.contains(k("slots"))) {
        const QJsonValue groups = tree.value(k("0")).toObject().value(k("groups"));
        result.insert(k("slot"), 0);
        result.insert(k("groups"), groups);
        result.insert(k("applied"), groups);
    } else {
        result.insert(k("slots"), tree);
        result.insert(k("applied"), tree);
    }
    return result;
}

// Brings open axis and counter frames in line with parameters just set on slot 0; entries for
// other slots and other groups are passed over.
void refreshPulseFrames(Hardwareconfig *frame, const QJsonArray &applied)
{
    if (!frame || applied.isEmpty())
        return;
    QSet<int> axes, counters;
    bool refreshed = false;
    for (const QJsonValue &value : applied) {
        const QJsonObject entry = value.toObject();
        const int channel = jsonInt(entry.value(k("channel")));
        if (!value.isObject() || jsonInt(entry.value(k("slot"))) != 0 || channel <= 0)
            continue;
        const QString group = jsonText(entry.value(k("group")));
        // Each channel is refreshed once however many entries name it. Axes and counters have
        // separate sets, because channel 1 of one is unrelated to channel 1 of the other.
        if (group.compare(QLatin1String("Pulse_config"), Qt::CaseInsensitive) == 0 && !axes.contains(channel)) {
            axes.insert(channel);
            if (HSPulseForm *axis = frame->findAxisFrame(channel)) {
                // The reload must precede the commit, so that the commit works on the new
                // parameter values. The counter branch keeps the same order.
                axis->reloadPages();
                axis->commitChange(true);
                refreshed = true;
            }
        } else if (group.compare(QLatin1String("pulsecount_config"), Qt::CaseInsensitive) == 0 && !counters.contains(channel)) {
            counters.insert(channel);
            if (HSCForm *counter = frame->findHscFrame(channel)) {
                counter->reloadPage();
                counter->onItemValueChanged();
                refreshed = true;
            }
        }
    }
    // The pin check runs once after the loop, when all frames are up to date, and not at all if no
    // frame was found.
    if (refreshed)
        frame->checkPinUsage();
}

} // namespace HardwareConfigOps
