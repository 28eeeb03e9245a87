/*
 * Turns a slot entry into a module name from the JSON records of a catalogue, and separately plans
 * which modules cover a number of points. The keys of the entry select one of three paths; those
 * for a reference and for a requirement filter the records and hand them to one common picker. The
 * requirement path first replaces a record's channels with its capacity for the request, so the
 * picker compares the right number. The planning half depends on ioKindCandidates for its order.
 * Nothing is kept between calls.
 */
#include "HardwareModuleResolver.h"

#include "HardwareCatalogUtil.h"
#include "IoKinds.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareModuleResolver", text);
}

QString nameOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("name")).toString().trimmed();
}

bool isExtension(const QJsonObject &record)
{
    return record.value(QStringLiteral("module_type")).toString().contains(QLatin1String("Extend"), Qt::CaseInsensitive);
}

QJsonArray moduleCandidateSummaries(const QJsonArray &records)
{
    QJsonArray summaries;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        if (nameOf(record).isEmpty())
            continue;
        summaries.append(QJsonObject{{QStringLiteral("module"), nameOf(record)},
                                     {QStringLiteral("text"), record.value(QStringLiteral("text")).toString()},
                                     {QStringLiteral("channels"), record.value(QStringLiteral("channels")).toInt()},
                                     {QStringLiteral("module_type"), record.value(QStringLiteral("module_type")).toString()}});
    }
    return summaries;
}

// The name of the candidate with the fewest channels of at least points; empty when none qualifies.
QString pickSmallestModule(const QJsonArray &candidates, int points)
{
    QString winner;
    int winnerChannels = 0;
    for (const QJsonValue &value : candidates) {
        const QJsonObject record = value.toObject();
        const QString name = nameOf(record);
        const int channels = record.value(QStringLiteral("channels")).toInt();
        // A points value of 0 switches the capacity test off, as for a reference entry that states
        // no number; the smallest named module then wins.
        if (name.isEmpty() || (points > 0 && channels < points))
            continue;
        // Equal capacities go to the name that sorts first, so record order has no effect: for 8
        // points, B 16, C 8 and A 8 make the winner go B, C, A.
        if (winner.isEmpty() || channels < winnerChannels || (channels == winnerChannels && name < winner)) {
            winner = name;
            winnerChannels = channels;
        }
    }
    return winner;
}

QJsonArray modulesMatchingRef(const QJsonArray &records, const QString &reference)
{
    QJsonArray matches;
    const QString needle = reference.toLower();
    // Every text contains the empty string, so an empty reference would otherwise match the whole
    // catalogue.
    if (needle.isEmpty())
        return matches;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        if (nameOf(record).toLower().contains(needle)
            || record.value(QStringLiteral("text")).toString().trimmed().toLower().contains(needle))
            matches.append(record);
    }
    return matches;
}

// Keeps the extension modules whose usable channels reach points. capacityOf returns 0 for a
// module that does not serve the request, which drops it whatever points is.
template <typename Capacity>
QJsonArray extensionsWithCapacity(const QJsonArray &records, int points, Capacity capacityOf)
{
    QJsonArray result;
    for (const QJsonValue &value : records) {
        QJsonObject record = value.toObject();
        if (!isExtension(record))
            continue;
        const int capacity = capacityOf(record);
        if (capacity <= 0 || capacity < points)
            continue;
        // The record is a copy, so the caller's catalogue stays as it was. With channels
        // overwritten, a module of 16 channels with 4 for the kind competes as 4 in
        // pickSmallestModule.
        record.insert(QStringLiteral("channels"), capacity);
        result.append(record);
    }
    return result;
}

QJsonArray modulesForIoKind(const QJsonArray &records, const QString &kind, int points)
{
    return extensionsWithCapacity(records, points,
                                  [&kind](const QJsonObject &record) { return moduleChannelsForIoKind(record, kind); });
}

QJsonArray modulesForCategory(const QJsonArray &records, const QString &category, const QString &kind, int points)
{
    return extensionsWithCapacity(records, points, [&](const QJsonObject &record) {
        return moduleChannelsForCategory(record, category, kind);
    });
}

// The entry's own points win over require.points. A result of 0 means no lower bound on the
// channels.
int entryPoints(const QJsonObject &entry)
{
    const int points = entry.value(QStringLiteral("points")).toInt();
    if (points > 0)
        return points;
    return entry.value(QStringLiteral("require")).toObject().value(QStringLiteral("points")).toInt();
}

ModuleResolution failed(const char *code, const QString &message, const QJsonArray &candidates = QJsonArray())
{
    ModuleResolution resolution;
    resolution.error = QLatin1String(code);
    resolution.message = message;
    resolution.candidates = candidates;
    return resolution;
}

ModuleResolution found(const QString &module)
{
    ModuleResolution resolution;
    resolution.ok = true;
    resolution.module = module;
    return resolution;
}

} // namespace

// The presence of a key decides, not its value: an entry with an empty module fails in
// resolveByModule even if it also carries a module_ref that would match.
ModuleResolution HardwareModuleResolver::resolve(const QJsonArray &moduleRecords, const QJsonObject &slotEntry)
{
    if (slotEntry.contains(QStringLiteral("module")))
        return resolveByModule(moduleRecords, slotEntry);
    if (slotEntry.contains(QStringLiteral("module_ref")))
        return resolveByModuleRef(moduleRecords, slotEntry);
    if (slotEntry.contains(QStringLiteral("require")))
        return resolveByRequire(moduleRecords, slotEntry);
    return failed("invalid_require", tr("Slot entry must include module, module_ref, or require"));
}

ModuleResolution HardwareModuleResolver::resolve(const QString &family, const QJsonObject &slotEntry)
{
    return resolve(HardwareCatalogUtil::loadModules(family), slotEntry);
}

ModuleResolution HardwareModuleResolver::resolveByModule(const QJsonArray &records, const QJsonObject &entry)
{
    const QString name = entry.value(QStringLiteral("module")).toString().trimmed();
    if (name.isEmpty())
        return failed("no_matching_module", tr("module is empty"));
    for (const QJsonValue &value : records) {
        if (nameOf(value.toObject()) == name)
            return found(name);
    }
    return failed("no_matching_module", tr("Unknown module %1").arg(name), moduleCandidateSummaries(records));
}

ModuleResolution HardwareModuleResolver::resolveByModuleRef(const QJsonArray &records, const QJsonObject &entry)
{
    const QString reference = entry.value(QStringLiteral("module_ref")).toString().trimmed();
    const QJsonArray matches = modulesMatchingRef(records, reference);
    const QString module = pickSmallestModule(matches, entryPoints(entry));
    if (!module.isEmpty())
        return found(module);
    // Matches that were merely too small are offered as candidates; the whole catalogue is offered
    // when the text matched nothing.
    return failed("no_matching_module", tr("No module_ref match for %1").arg(reference),
                  moduleCandidateSummaries(matches.isEmpty() ? records : matches));
}

ModuleResolution HardwareModuleResolver::resolveByRequire(const QJsonArray &records, const QJsonObject &entry)
{
    const QJsonObject require = entry.value(QStringLiteral("require")).toObject();
    // The first positive source counts: points, then channels, then the number of varName items.
    // Three variable names without the other two ask for 3 points.
    int points = require.value(QStringLiteral("points")).toInt();
    if (points < 1)
        points = require.value(QStringLiteral("channels")).toInt();
    if (points < 1)
        points = require.value(QStringLiteral("varName")).toArray().size();
    if (require.isEmpty() || points < 1)
        return failed("invalid_require", tr("require must include points > 0 or non-empty varName"));
    bool known = false;
    // This comes before the search by kind, so a kind without a known category is refused even if
    // a module lists it.
    const QString category = requirementCategory(require, &known);
    if (!known)
        return failed("invalid_require", tr("require must include category or known io_kind"));
    const QString kind = require.value(QStringLiteral("io_kind")).toString().trimmed();
    if (!kind.isEmpty()) {
        // Modules that list the kind come first. The looser search by category runs when none of
        // them is large enough, so a bigger module listing the kind beats a smaller one that
        // merely looks suitable.
        const QString module = pickSmallestModule(modulesForIoKind(records, kind, points), points);
        if (!module.isEmpty())
            return found(module);
    }
    const QString module = pickSmallestModule(modulesForCategory(records, category, kind, points), points);
    if (!module.isEmpty())
        return found(module);
    return failed("no_matching_module", tr("No module matches require category %1 points %2").arg(category).arg(points),
                  moduleCandidateSummaries(records));
}

QList<ModuleCandidate> ioKindCandidates(const QJsonArray &moduleRecords, const QString &ioKind)
{
    QList<ModuleCandidate> candidates;
    for (const QJsonValue &value : moduleRecords) {
        const QJsonObject record = value.toObject();
        if (nameOf(record).isEmpty() || !isExtension(record))
            continue;
        const int count = moduleChannelsForIoKind(record, ioKind);
        if (count > 0)
            candidates.append({nameOf(record), count});
    }
    // chooseModulesForPoints takes the first sufficient entry as the smallest and the last entry
    // as the largest, so it breaks if this order changes.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ModuleCandidate &a, const ModuleCandidate &b) {
        return a.count != b.count ? a.count < b.count : a.name < b.name;
    });
    return candidates;
}

// The candidates must be in ascending order of count. For 20 points, modules of 4, 8 and 16 and a
// limit of 3, nothing reaches 20, so 16 is taken; the remaining 4 points take the module of 4,
// giving capacity 20 and uncovered 0. A limit of 1 stops at capacity 16 and uncovered 4.
ModuleChoice chooseModulesForPoints(const QList<ModuleCandidate> &candidates, int points, int limit)
{
    ModuleChoice choice;
    if (candidates.isEmpty() || points < 1 || limit < 1) {
        choice.uncovered = std::max(0, points);
        return choice;
    }
    int rest = points;
    while (choice.chosen.size() < limit) {
        const auto fit = std::find_if(candidates.begin(), candidates.end(),
                                      [rest](const ModuleCandidate &c) { return c.count >= rest; });
        const ModuleCandidate &pick = fit != candidates.end() ? *fit : candidates.last();
        choice.chosen.append(pick);
        choice.capacity += pick.count;
        rest -= pick.count;
        if (rest <= 0) {
            rest = 0;
            break;
        }
    }
    choice.uncovered = rest;
    return choice;
}
