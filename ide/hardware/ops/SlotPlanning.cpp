/*
 * Plans which modules go into which extend slots so that a proposal's channel requirements are
 * met. Requirements are read from the document, their io kinds are matched to the catalog, free
 * channels of installed hardware can be used first, and the points still open are covered with new
 * modules. The plan is then merged with the installed layout, from which slot changes and channel
 * rows can be derived. The steps exchange plain JSON arrays, and problems are reported as
 * diagnostics or skipped entries where planning can go on.
 */
#include "SlotPlanning.h"

#include "ChannelAddresses.h"
#include "ChannelMapping.h"
#include "HardwareConfigDocument.h"
#include "PulseReservations.h"

#include <agent/base/IoKindCatalog.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/HardwareModuleResolver.h>
#include <hardware/catalog/IoKinds.h>
#include <hardware/frame/Hardwareconfig.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

// A proposal without a known slot count plans up to this many slots.
constexpr int kDefaultSlotLimit = 64;

} // namespace

// Looks through four places in order and returns the first that yields entries; they are never
// combined. The last one recovers the original requests from skipped_requirements, so requirements
// that could not be placed earlier can be planned again.
QJsonArray requirementEntries(const QJsonObject &arguments)
{
    QJsonArray entries;
    for (const QJsonValue &value : arguments.value(k("requirements")).toArray()) {
        const QJsonObject entry = HardwareConfigOps::normalizeRequirementEntry(value);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    if (!entries.isEmpty())
        return entries;
    // This list is returned as given, without the normalisation applied to "requirements".
    const QJsonArray given = arguments.value(k("io_requirements")).toArray();
    if (!given.isEmpty())
        return given;
    for (const QJsonValue &value : arguments.value(k("slots")).toArray()) {
        if (value.toObject().contains(k("require")))
            entries.append(value);
    }
    if (!entries.isEmpty())
        return entries;
    for (const QJsonValue &value : arguments.value(k("skipped_requirements")).toArray()) {
        const QJsonObject request = value.toObject().value(k("request")).toObject();
        if (request.contains(k("require")))
            entries.append(request);
    }
    return entries;
}

// Replaces the io kind with the one resolved from the module records. If nothing resolves, the
// requested kind stays.
QJsonObject RequirementKinds::normalizeRequireIoKind(const QJsonObject &requirement)
{
    QJsonObject result = requirement;
    const QString kind = jsonText(requirement.value(k("io_kind")));
    if (kind.isEmpty())
        return result;
    // Empty results are cached too, so a kind that cannot be resolved is looked up once per
    // RequirementKinds object.
    auto cached = m_cache.find(kind);
    if (cached == m_cache.end())
        cached = m_cache.insert(kind, resolveIoKindForCatalog(m_records, kind));
    // Every kind seen is recorded, with itself as the value when it did not change.
    // pinnedKindDiagnostics relies on this to tell real replacements from the rest.
    m_pins.insert(kind, cached.value().isEmpty() ? kind : cached.value());
    if (!cached.value().isEmpty() && cached.value() != kind)
        result.insert(k("io_kind"), cached.value());
    return result;
}

// Keeps the order and number of entries; those without a requirement or io kind are copied
// unchanged.
QJsonArray RequirementKinds::normalizeRequirementKinds(const QJsonArray &entries)
{
    QJsonArray result;
    for (const QJsonValue &value : entries) {
        QJsonObject entry = value.toObject();
        if (!value.isObject()) {
            result.append(value);
        } else if (entry.contains(k("require"))) {
            entry.insert(k("require"), normalizeRequireIoKind(entry.value(k("require")).toObject()));
            result.append(entry);
        } else if (entry.contains(k("io_kind"))) {
            result.append(normalizeRequireIoKind(entry));
        } else {
            result.append(entry);
        }
    }
    return result;
}

QJsonObject pinnedKindDiagnostics(const QJsonObject &document, const QJsonArray &moduleRecords, QJsonArray *diagnostics)
{
    QJsonObject result = document;
    RequirementKinds kinds(moduleRecords);
    for (const char *key : {"requirements", "io_requirements", "slots"}) {
        if (result.contains(k(key)))
            result.insert(k(key), kinds.normalizeRequirementKinds(result.value(k(key)).toArray()));
    }
    if (diagnostics) {
        const IoKindCatalog &catalog = IoKindCatalog::instance();
        // The pins are keyed by kind, so several requirements with the same replaced kind produce
        // one diagnostic.
        for (auto it = kinds.pins().begin(); it != kinds.pins().end(); ++it) {
            if (it.value() == it.key())
                continue;
            diagnostics->append(makeIssue(QStringLiteral("pinned_io_kind_subtype"),
                                          QCoreApplication::translate("HardwareConfigOps",
                                                                      "No extend module declares %1; all points of this "
                                                                      "requirement use %2.")
                                              .arg(catalog.labelFor(it.key()), catalog.labelFor(it.value())),
                                          it.value()));
        }
    }
    return result;
}

// Covers requirements with free channels of the installed hardware and splits each entry into a
// satisfied and a remaining part. Both output arrays are emptied first, except when a pointer is
// null, in which case nothing is touched.
void reuseExistingChannels(const Hardwareconfig *frame, const QJsonArray &slotEntries, const QJsonObject &pulseWizard,
                           const QJsonObject &arguments, QJsonArray *remaining, QJsonArray *satisfied)
{
    if (!frame || !remaining || !satisfied)
        return;
    *remaining = QJsonArray();
    *satisfied = QJsonArray();
    const QString family = frameFamily(frame);
    const QJsonArray rows = frame->ioChannelRows();
    AddressSet occupied = occupiedAddresses(frame, rows, pulseWizard);
    // Addresses claimed by pulse blocks in the requirements count as occupied, so ordinary points
    // are not placed on them.
    occupied.unite(requirementPinAddresses(arguments));
    for (const QJsonValue &value : slotEntries) {
        const QJsonObject entry = value.toObject();
        const QJsonObject requirement = entry.value(k("require")).toObject();
        const QString kind = jsonText(requirement.value(k("io_kind")));
        const int points = requirementPoints(requirement);
        // Entries without a countable ordinary requirement, for instance those that name a module
        // or ask for a pulse kind, go on to slot planning unchanged.
        if (!entry.contains(k("require")) || isPulseIoKind(kind) || kind.isEmpty() || points <= 0) {
            remaining->append(value);
            continue;
        }
        QJsonArray mappings;
        // The same occupied set is handed to every call, so that channels taken for one entry can
        // be kept from the next.
        const int taken = takeFreeRows(rows, &occupied, family, kind, points, &mappings);
        if (taken > 0) {
            QJsonObject done{{k("request"), entry},
                             {k("satisfied_channels"), taken},
                             {k("source"), k("existing_hardware")},
                             {k("channel_mappings"), mappings}};
            if (taken >= points)
                done.insert(k("fully_satisfied"), true);
            satisfied->append(done);
        }
        // With 8 points wanted and 5 taken, the entry goes on with points 3. Its first 5 names are
        // treated as used, and the names from index 5 onward stay with it.
        if (points - taken > 0) {
            QJsonObject rest = requirement;
            rest.insert(k("points"), points - taken);
            if (requirement.contains(k("varName"))) {
                const QJsonArray names = requirement.value(k("varName")).toArray();
                QJsonArray left;
                for (int i = taken; i < names.size(); ++i)
                    left.append(names.at(i));
                rest.insert(k("varName"), left);
            }
            QJsonObject copy = entry;
            copy.insert(k("require"), rest);
            remaining->append(copy);
        }
    }
}

// Turns requirements into module entries. Unnamed requirements are covered from the candidates for
// their io kind, and everything else goes through the module resolver. An unmatched requirement or
// module_ref is recorded as skipped, whereas any other resolver error ends planning and marks the
// plan as failed.
SlotPlan planSlotEntries(const QJsonArray &moduleRecords, const QJsonArray &entries, int slotCount, int installedCount)
{
    SlotPlan plan;
    const IoKindCatalog &catalog = IoKindCatalog::instance();
    // Takes the entry by value so the request fields can be removed without changing the caller's
    // copy, which is still needed for skipped entries.
    const auto planned = [&plan](QJsonObject entry, const QString &module) {
        entry.remove(k("require"));
        entry.remove(k("module_ref"));
        entry.insert(k("module"), module);
        plan.planned.append(entry);
    };
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QJsonObject requirement = entry.value(k("require")).toObject();
        const QString kind = jsonText(requirement.value(k("io_kind")));
        const int points = requirementPoints(requirement);
        const bool named = !jsonText(entry.value(k("module"))).isEmpty() || entry.contains(k("module_ref"));
        // Pulse functions are set up on the CPU, so without a named module they take no extend
        // slot.
        if (isPulseIoKind(kind) && !named)
            continue;
        const QList<ModuleCandidate> candidates =
            !kind.isEmpty() && points > 0 && !named ? ioKindCandidates(moduleRecords, kind) : QList<ModuleCandidate>();
        if (!candidates.isEmpty()) {
            // Modules planned so far and modules already installed both use up slots: with 8
            // slots, 3 installed and 2 planned, at most 3 more may be chosen. The limit never goes
            // below 0.
            const int limit = std::max(0, slotCount - plan.planned.size() - installedCount);
            const ModuleChoice choice = chooseModulesForPoints(candidates, points, limit);
            for (int i = 0; i < choice.chosen.size(); ++i)
                planned(i == 0 ? entry : QJsonObject(), choice.chosen.at(i).name);
            // Partial coverage is accepted: the chosen modules stay in the plan and the diagnostic
            // gives the number of points left over.
            if (choice.uncovered > 0)
                plan.diagnostics.append(makeIssue(
                    QStringLiteral("extend_slots_exhausted"),
                    QCoreApplication::translate("HardwareConfigOps", "Extend slots are full: %1 of %2 %3 points remain unassigned.")
                        .arg(choice.uncovered)
                        .arg(points)
                        .arg(catalog.labelFor(kind)),
                    kind));
            // When not even one module fits, the whole request is kept as skipped, in a form that
            // requirementEntries can read back.
            if (choice.chosen.isEmpty())
                plan.skipped.append(skippedRequirementEntry(
                    entry, QStringLiteral("no_free_extend_slot"),
                    QCoreApplication::translate("HardwareConfigOps", "No free extend slot for %1 (%2 points)")
                        .arg(catalog.labelFor(kind))
                        .arg(points)));
            continue;
        }
        const ModuleResolution resolved = HardwareModuleResolver::resolve(moduleRecords, entry);
        if (resolved.ok) {
            planned(entry, resolved.module);
        } else if (resolved.error == QLatin1String("no_matching_module")
                   && (entry.contains(k("require")) || entry.contains(k("module_ref")))) {
            plan.skipped.append(skippedRequirementEntry(entry, resolved.error, resolved.message));
        } else {
            // The candidates are passed on with the error so the caller can offer them. Entries
            // planned before this point remain in the returned plan.
            plan.failed = true;
            plan.error = resolved.error;
            plan.message = resolved.message;
            plan.candidates = resolved.candidates;
            return plan;
        }
    }
    return plan;
}

QJsonObject skippedRequirementEntry(const QJsonObject &request, const QString &error, const QString &message)
{
    return {{k("request"), request}, {k("error"), error}, {k("message"), message}};
}

// Puts the proposal's modules on top of the installed layout and returns the proposal with the
// full slot list. An entry with a slot number replaces what the layout has there, and one without
// takes the lowest free slot. With slots 1, 2 and 4 in use, it goes to slot 3.
QJsonObject mergeSlotPlan(const QJsonObject &layout, const QJsonObject &proposal, QJsonArray *diagnostics)
{
    const int count = jsonInt(layout.value(k("max_slots")));
    const int limit = count > 0 ? count : kDefaultSlotLimit;
    // QMap iterates in key order, so the merged list comes out sorted by slot number.
    QMap<int, QString> plan;
    for (const QJsonValue &value : layout.value(k("slots")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int slot = jsonInt(entry.value(k("slot")));
        const QString module = jsonText(entry.value(k("module")));
        if (slot > 0 && !module.isEmpty())
            plan.insert(slot, module);
    }
    for (const QJsonValue &value : proposal.value(k("slots")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString module = jsonText(entry.value(k("module")));
        if (module.isEmpty())
            continue;
        int slot = 0;
        if (entry.contains(k("slot"))) {
            slot = jsonInt(entry.value(k("slot")));
            // A slot key with a number below 1 drops the entry; it is not treated as a request for
            // automatic placement.
            if (slot < 1)
                continue;
        } else {
            slot = 1;
            while (plan.contains(slot))
                ++slot;
            if (slot > limit) {
                if (diagnostics)
                    diagnostics->append(makeIssue(QStringLiteral("extend_slots_exhausted"),
                                                  QCoreApplication::translate("HardwareConfigOps",
                                                                              "Extend slots are full: module %1 was left out.")
                                                      .arg(module),
                                                  QString()));
                continue;
            }
        }
        plan.insert(slot, module);
    }
    QJsonArray merged;
    for (auto it = plan.begin(); it != plan.end(); ++it)
        merged.append(QJsonObject{{k("slot"), it.key()}, {k("module"), it.value()}});
    QJsonObject result = proposal;
    result.insert(k("slots"), merged);
    // The default limit is not written out, so an unknown slot count stays unknown to readers of
    // the result.
    if (count > 0)
        result.insert(k("max_slots"), count);
    return result;
}

// Lists merged slots whose module is new or differs from the installed one. Slots that appear only
// in the installed list are not reported.
QJsonArray proposedSlotChanges(const QJsonArray &installedSlots, const QJsonArray &mergedSlots)
{
    QMap<int, QString> installed;
    for (const QJsonValue &value : installedSlots) {
        const int slot = jsonInt(value.toObject().value(k("slot")), -1);
        const QString module = jsonText(value.toObject().value(k("module")));
        if (slot > 0 && !module.isEmpty())
            installed.insert(slot, module);
    }
    QJsonArray changes;
    for (const QJsonValue &value : mergedSlots) {
        const int slot = jsonInt(value.toObject().value(k("slot")), -1);
        const QString module = jsonText(value.toObject().value(k("module")));
        // QMap::value gives an empty string for a slot that is not installed, so a newly filled
        // slot counts as a change.
        if (slot > 0 && !module.isEmpty() && installed.value(slot) != module)
            changes.append(value);
    }
    return changes;
}

// Counts slots that hold a module; an entry flagged "empty" is left out even if it has a module
// name.
int installedModuleCount(const QJsonArray &layoutSlots)
{
    return int(std::count_if(layoutSlots.begin(), layoutSlots.end(), [](const QJsonValue &value) {
        const QJsonObject entry = value.toObject();
        return jsonInt(entry.value(k("slot")), -1) > 0 && !jsonText(entry.value(k("module"))).isEmpty()
               && !entry.value(k("empty")).toBool();
    }));
}

// Repeated slot numbers count once: with 8 slots and entries for 1, 1 and 3 the result is 6. Any
// positive slot number counts as used, whether or not its entry names a module.
int freeExtendSlotCount(const QJsonArray &slotList, int slotCount)
{
    QSet<int> used;
    for (const QJsonValue &value : slotList) {
        const int slot = jsonInt(value.toObject().value(k("slot")));
        if (slot > 0)
            used.insert(slot);
    }
    return std::max(0, slotCount - used.size());
}

// Lists the channels that the modules in the slot list would provide, one row per channel, using
// the module records of the family.
QJsonArray proposedChannels(const QString &family, const QJsonArray &slotList)
{
    QJsonArray channels;
    for (const QJsonValue &value : slotList) {
        const int slot = jsonInt(value.toObject().value(k("slot")));
        const QString module = jsonText(value.toObject().value(k("module")));
        if (slot <= 0 || module.isEmpty())
            continue;
        const QJsonObject record = HardwareCatalogUtil::loadModule(family, module);
        const QJsonArray data = record.value(k("data")).toArray();
        // Numbering starts at 1 for each module and runs on across its groups: groups of 8 and 4
        // channels give 1 to 8 and 9 to 12.
        int channel = 1;
        // Without channel groups the record's own count is used, and at least one row is produced.
        // These rows carry no kind or direction.
        if (data.isEmpty()) {
            for (int i = 0; i < std::max(1, jsonInt(record.value(k("channels")))); ++i)
                channels.append(QJsonObject{{k("slot"), slot}, {k("module"), module}, {k("channel"), channel++}});
            continue;
        }
        for (const QJsonValue &group : data) {
            const QJsonObject entry = group.toObject();
            // A group without a valid channel count still stands for one channel.
            const int count = std::max(1, jsonInt(entry.value(k("channels")), 1));
            const QJsonArray kinds = entry.value(k("supported_io_kinds")).toArray();
            const QString dir = jsonText(entry.value(k("dir")));
            for (int i = 0; i < count; ++i) {
                QJsonObject row{{k("slot"), slot}, {k("module"), module}, {k("channel"), channel++}};
                if (!kinds.isEmpty())
                    row.insert(k("supported_io_kinds"), kinds);
                if (!dir.isEmpty())
                    row.insert(k("dir"), dir);
                channels.append(row);
            }
        }
    }
    return channels;
}
