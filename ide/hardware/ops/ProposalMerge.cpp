/*
 * Works out which channel each variable row gets for a given slot list, without touching the
 * frame. mergeProposal() takes the frame's state from a snapshot, adds the channels of the
 * proposed modules and then serves the rows in order: an earlier mapping first, then a free
 * channel, then a module added for the purpose, and finally a placeholder. The caller's MergeCache
 * keeps the snapshot and the proposed channels between calls. The helpers at the end answer single
 * questions about rows and addresses.
 */
#include "ProposalMerge.h"

#include "ChannelMapping.h"
#include "HardwareConfigDocument.h"
#include "PulseReservations.h"
#include "SlotPlanning.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/HardwareModuleResolver.h>
#include <hardware/catalog/IoKinds.h>
#include <hardware/frame/Hardwareconfig.h>

#include <QJsonDocument>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

QString compactText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

AddressSet addressSetOf(const QStringList &keys)
{
    AddressSet set;
    for (const QString &key : keys)
        insertAddress(key, &set);
    return set;
}

// Sorted, so the cached list does not depend on the set's iteration order.
QStringList keysOf(const AddressSet &set)
{
    QStringList keys = set.values();
    keys.sort();
    return keys;
}

// The slot state of one merge, extended when a variable finds no channel.
struct MergeSlots
{
    QString family;
    QJsonArray modules;
    int slotCount = 0;
    QJsonArray installed;
    QJsonArray merged;
    QJsonArray changes;
    QJsonArray proposed;
    // Null when the caller of mergeProposal() passed no cache; the proposed channels are then not
    // kept for a next call.
    HardwareConfigOps::MergeCache *cache = nullptr;

    // Puts modules for the kind into free slots and recomputes changes and channels. False means
    // that merged was left as it was, either for want of a module or of a free slot.
    bool addModulesForKind(const QString &kind, int points)
    {
        // At least one point is requested, even if the count came out as zero.
        points = std::max(1, points);
        QStringList names;
        const QList<ModuleCandidate> candidates = ioKindCandidates(modules, kind);
        if (!candidates.isEmpty()) {
            for (const ModuleCandidate &chosen : chooseModulesForPoints(candidates, points, freeExtendSlotCount(merged, slotCount)).chosen)
                names << chosen.name;
        } else {
            // The resolver is asked only when the catalog list has no candidates for the kind.
            const ModuleResolution resolved = HardwareModuleResolver::resolve(
                modules, QJsonObject{{k("require"), QJsonObject{{k("io_kind"), kind}, {k("points"), points}}}});
            if (resolved.ok)
                names << resolved.module;
        }
        if (names.isEmpty())
            return false;
        for (int i = 0; i < names.size(); ++i) {
            const int slot = firstFreeExtendSlot(merged, slotCount);
            // Slot 0 stands for "no free slot". If two modules were chosen and one slot is free,
            // the first is added, the second dropped, and the result is still true.
            if (slot == 0) {
                if (i == 0)
                    return false;
                break;
            }
            merged.append(QJsonObject{{k("slot"), slot}, {k("module"), names.at(i)}});
        }
        changes = proposedSlotChanges(installed, merged);
        proposed = proposedChannels(family, changes);
        if (cache) {
            // The cache is keyed by the extended list, so a next call that passes the returned
            // merged_slots finds its channels ready.
            cache->slotsText = compactText(merged);
            cache->proposedChannels = proposed;
        }
        return true;
    }
};

} // namespace

// Reads the frame once: a valid cache returns at once, even if the frame or the document has
// changed since. To read the frame again, the owner has to pass a cache whose valid flag is false.
void fillProposalSnapshot(const Hardwareconfig *frame, const QJsonObject &document, HardwareConfigOps::MergeCache *cache)
{
    if (!frame || !cache || cache->valid)
        return;
    cache->installedSlots = frame->slotLayoutJson().value(k("slots")).toArray();
    cache->channelRows = frame->ioChannelRows();
    AddressSet used = occupiedAddresses(frame, cache->channelRows, document.value(k("pulse_wizard")).toObject());
    used.unite(reservedPulseAddresses(document));
    cache->usedAddressKeys = keysOf(used);
    cache->valid = true;
}

namespace HardwareConfigOps {

QJsonObject mergeProposal(Hardwareconfig *frame, const QJsonArray &slotList, const QJsonArray &variableRows,
                          const QJsonObject &document, const QJsonArray &previousMappings, MergeCache *cache)
{
    if (!frame)
        return {{k("ok"), false}};
    MergeSlots state;
    state.family = frameFamily(frame);
    state.modules = HardwareCatalogUtil::loadModules(state.family);
    state.slotCount = frame->maxSlots();
    state.cache = cache;

    MergeCache local;
    // Without a caller's cache a local one takes the snapshot, so the code below has a single
    // source for both cases.
    MergeCache *snapshot = cache ? cache : &local;
    fillProposalSnapshot(frame, document, snapshot);
    state.installed = snapshot->installedSlots;
    AddressSet used = addressSetOf(snapshot->usedAddressKeys);
    // The reservations are added again for the current document, since the snapshot may stem from
    // an earlier one.
    used.unite(reservedPulseAddresses(document));
    const PulseReservations reservations = pulseReservations(document);

    state.merged = slotList;
    state.changes = proposedSlotChanges(state.installed, state.merged);
    const QString slotsText = compactText(slotList);
    // The compact JSON text serves as the comparison key, so a different order of slots counts as
    // a change. An empty channel list is not taken as a hit and is computed anew.
    if (cache && cache->slotsText == slotsText && !cache->proposedChannels.isEmpty()) {
        state.proposed = cache->proposedChannels;
    } else {
        state.proposed = proposedChannels(state.family, state.changes);
        if (cache) {
            cache->slotsText = slotsText;
            cache->proposedChannels = state.proposed;
        }
    }

    ChannelSearch search(state.family, snapshot->channelRows, state.proposed, used);
    // Adding modules is allowed unless the document sets the key to false.
    const bool autoAdd = document.value(k("allow_auto_add_module")).toBool(true);
    // Shared by all rows of this run, so that the choice for one row can take account of previous
    // mappings already used.
    QSet<int> usedPrevious;
    QJsonArray mappings, unsupported;
    for (int i = 0; i < variableRows.size(); ++i) {
        const QJsonObject row = variableRows.at(i).toObject();
        const QString name = jsonText(row.value(k("var_name")));
        const QString requested = jsonText(row.value(k("io_kind")));
        const QString comment = jsonText(row.value(k("comment")));
        // Skipped rows produce no mapping, so the result can be shorter than variableRows and its
        // indexes need not match.
        if (name.isEmpty() || requested.isEmpty() || isPulseIoKind(requested) || isPulseReserved(row, reservations))
            continue;
        const QString resolved = resolveIoKindForCatalog(state.modules, requested);
        // A kind the catalog cannot resolve is kept as requested, and the row can still end as a
        // placeholder under that name.
        const QString kind = resolved.isEmpty() ? requested : resolved;
        const QString type = varTypeForIoKind(kind);

        if (!previousMappings.isEmpty()) {
            QJsonObject previous = pickRowForVariable(i, name, kind, previousMappings, &usedPrevious, state.family);
            if (!previous.isEmpty()) {
                // The row's comment replaces the earlier one only if it has text; an empty comment
                // keeps the old one.
                if (!comment.isEmpty())
                    previous.insert(k("comment"), comment);
                // The kept channel has to be marked, or the search could offer it to a later row.
                search.markBindingUsed(previous);
                mappings.append(previous);
                continue;
            }
        }
        QString source;
        QJsonObject channel = search.takeChannel(kind, type, &source);
        // The module is sized by the count of variables of this kind and not for this row alone,
        // so that later rows can share it. The search needs the extended channel list before it is
        // asked again.
        if (channel.isEmpty() && autoAdd && state.addModulesForKind(kind, countKindVariables(variableRows, requested, i))) {
            search.setProposed(state.proposed);
            channel = search.takeProposedChannel(kind);
            source = QStringLiteral("proposed_module");
        }
        // The variable is kept as a placeholder and also listed under unsupported_assignments,
        // while the merge as a whole still reports ok.
        if (channel.isEmpty()) {
            mappings.append(makeBindingEntry(name, kind, {}, k("placeholder"), comment));
            unsupported.append(QJsonObject{{k("var_name"), name}, {k("io_kind"), kind}});
        } else {
            mappings.append(makeBindingEntry(name, kind, channel, source, comment));
        }
    }
    if (!reservations.isEmpty())
        mappings = dropPulseReserved(mappings, reservations);
    return {{k("ok"), true},
            {k("requirement_mappings"), mappings},
            {k("merged_slots"), state.merged},
            {k("proposed_slot_changes"), state.changes},
            {k("unsupported_assignments"), unsupported}};
}

// Tells whether a row can serve the kind. Placeholder rows never can, while a row with neither
// address nor module passes, as there is nothing to test it against.
bool rowAcceptsKind(const QJsonObject &row, const QString &kind, const QString &family)
{
    const QString at = row.value(k("at")).toString().trimmed().toUpper();
    if (row.value(k("source")).toString() == QLatin1String("placeholder") || row.value(k("placeholder")).toBool()
        || at == QLatin1String("%D8000"))
        return false;
    if (!at.isEmpty() && !channelAcceptsKind(family, row, kind, varTypeForIoKind(kind), false))
        return false;
    const QString module = jsonText(row.value(k("module")));
    // The module's own kind list is consulted for word kinds only; for other kinds the address
    // check above decides.
    if (isWordIoKind(kind) && !module.isEmpty() && !HardwareCatalogUtil::moduleListsIoKind(family, module, kind))
        return false;
    return true;
}

QJsonArray usedIoAddresses(const Hardwareconfig *frame, const QJsonObject &pulseWizard)
{
    if (!frame)
        return {};
    return arrayFromStringSet(occupiedAddresses(frame, frame->ioChannelRows(), pulseWizard));
}

// The result depends on the wizard alone; the frame parameter is unnamed and a null frame makes no
// difference.
QJsonArray pulseWizardAddresses(const Hardwareconfig *, const QJsonObject &pulseWizard)
{
    return arrayFromStringSet(wizardPinAddresses(pulseWizard));
}

// Only the first part ignores case: "DI" and "Start" give "di|Start", which differs from
// "di|start". If either part is empty the key is empty, so callers should test for that before
// using it in a lookup.
QString kindNameKey(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return QString();
    return first.toLower() + QLatin1Char('|') + second;
}

} // namespace HardwareConfigOps
