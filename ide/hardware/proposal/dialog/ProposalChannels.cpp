/*
 * Turns the mappings and bindings of one slot into the channel rows of the dialog, and a proposal
 * result into a report on allocation issues. For the view, collectChannelRows() builds a flat list
 * and buildChannelGroups() spreads it over the data groups that moduleDataGroups() reads from the
 * catalog. The report is a separate path through analyzeAllocationIssues(). Both paths classify
 * addresses with ioCategoryOfAddress(), so a change there affects the placement of rows as well as
 * the reported mismatches. The functions keep no state between calls.
 */
#include "ProposalChannels.h"

#include <agent/base/IoKindCatalog.h>
#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/ops/HardwareConfigDocument.h>

#include <QCoreApplication>
#include <QMap>

#include <algorithm>

namespace {

// Free functions have no tr() of their own. The context string must stay equal to the dialog's
// class name, or the texts here would be looked up apart from those of the dialog.
QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareConfigProposalDialog", text);
}

QLatin1String k(const char *key)
{
    return QLatin1String(key);
}

// A lone "-" is the display mark for a missing address and counts as none.
bool hasAddress(const QString &address)
{
    return !address.isEmpty() && address != QLatin1String("-");
}

// Brings an address into the form the prefix tests expect: " %ix3 " becomes "IX3".
QString plainAddress(const QString &address)
{
    QString text = address.trimmed().toUpper();
    if (text.startsWith(QLatin1Char('%')))
        text.remove(0, 1);
    return text;
}

// Compares through sameAddress() member by member, which a plain hash lookup for the identical
// string can't replace.
bool matchesAny(const AddressSet &set, const QString &normalised)
{
    return std::any_of(set.begin(), set.end(), [&](const QString &member) { return sameAddress(normalised, member); });
}

// The group of G whose module-wide channel range holds the channel; -1 when none does.
int groupOfModuleChannel(const QList<ModuleDataGroup> &groups, int channel)
{
    for (int g = 0; g < groups.size(); ++g) {
        // With two groups of 8 starting at 1 and 9, channel 10 gives index 1, while channels 0 and
        // 17 give -1.
        if (channel >= groups[g].firstChannel && channel <= groups[g].firstChannel + groups[g].channels - 1)
            return g;
    }
    return -1;
}

// Input and output can both be true, for a direction that contains both words; the callers that
// pick one test input first.
struct GroupTests
{
    bool input;
    bool output;
    bool boolean;
};

// The braces fill the struct by position, so the order here must follow that of its fields.
GroupTests testsOf(const QString &direction, const QString &dataType)
{
    return {direction.contains(QLatin1String("Input"), Qt::CaseInsensitive),
            direction.contains(QLatin1String("Output"), Qt::CaseInsensitive),
            dataType.contains(QLatin1String("BOOL"), Qt::CaseInsensitive)};
}

} // namespace

// Gathers rows from three sources in order of precedence: the mappings, then the bindings whose
// address no mapping has claimed, then, for slot 0, reserved pulse addresses that no row has yet.
// Later sources are checked against earlier ones, so changing the order would change which row
// represents a channel.
QList<ChannelRow> collectChannelRows(const ProposalSlotEntry &entry, const AddressSet &projectAddresses,
                                     const AddressSet &pulseAddresses)
{
    QList<ChannelRow> rows;
    AddressSet seen;
    for (int m = 0; m < entry.mappings.size(); ++m) {
        const QJsonObject mapping = entry.mappings.at(m).toObject();
        ChannelRow row;
        // Both start from the same number but serve different ends: channel is tried as a place
        // within a group, mappedChannel as a number counted through the whole module.
        row.channel = row.mappedChannel = jsonInt(mapping.value(k("channel")), -1);
        row.varName = mapping.value(k("var_name")).toString();
        row.ioKind = mapping.value(k("io_kind")).toString();
        row.atPending = mapping.value(k("at_pending")).toBool(false);
        // The index list runs parallel to the mappings; where it is shorter, -1 marks a row
        // without an index.
        row.mappingIndex = m < entry.mappingIndexes.size() ? entry.mappingIndexes.at(m) : -1;
        // A placeholder holds no real channel, so its address isn't put into the seen set and
        // can't hide a binding.
        if (mapping.value(k("placeholder")).toBool(false)) {
            row.status = UnassignedChannel;
            row.address = mapping.value(k("at")).toString().trimmed();
        } else {
            row.status = NewBinding;
            row.address = mapping.value(k("at")).toString();
            // A pending row keeps its empty address here; buildChannelGroups() places it by its
            // module channel and puts in the "-" itself.
            if (row.address.isEmpty() && !row.atPending)
                row.address = QStringLiteral("-");
            const QString normalised = normaliseAddress(row.address);
            if (!normalised.isEmpty()) {
                insertAddress(normalised, &seen);
                // Pulse reservations are applied to slot 0 alone. The row then shows the
                // reservation instead of the mapped variable's name.
                if (entry.slot == 0 && pulseAddresses.contains(normalised)) {
                    row.status = OccupiedChannel;
                    row.varName = QStringLiteral("(Pulse Wizard)");
                }
            }
        }
        rows.append(row);
    }
    for (const QJsonValue &value : entry.bindings) {
        const QJsonObject binding = value.toObject();
        const QString at = binding.value(k("at")).toString().trimmed();
        const QString normalised = normaliseAddress(at);
        // The exact lookup comes first because it is cheap; the scan then catches an address that
        // is the same but written differently.
        if (normalised.isEmpty() || seen.contains(normalised) || matchesAny(seen, normalised))
            continue;
        ChannelRow row;
        row.channel = jsonInt(binding.value(k("channel")), -1);
        row.ioKind = QStringLiteral("-");
        row.address = at.startsWith(QLatin1Char('%')) ? at : QStringLiteral("%") + at;
        // The pulse test comes before the project test, so an address found in both sets is
        // labelled as belonging to the wizard.
        if (entry.slot == 0 && pulseAddresses.contains(normalised)) {
            row.status = OccupiedChannel;
            row.varName = QStringLiteral("(Pulse Wizard)");
        } else if (projectAddresses.contains(normalised)) {
            row.status = OccupiedChannel;
            row.varName = QStringLiteral("(Previously Occupied)");
        } else {
            row.status = SpareChannel;
            row.varName = QStringLiteral("-");
        }
        rows.append(row);
    }
    if (entry.slot == 0) {
        QStringList added;
        QStringList members = pulseAddresses.values();
        // Sorted to give the same row order on each run. The order is that of text, so X10 comes
        // before X2.
        std::sort(members.begin(), members.end());
        for (const QString &member : members) {
            const QString normalised = normaliseAddress(member);
            // Just X and Y addresses with something after the letter get a row of their own.
            if (normalised.size() < 2 || !(normalised.startsWith(QLatin1Char('X')) || normalised.startsWith(QLatin1Char('Y'))))
                continue;
            const auto same = [&](const QString &other) { return sameAddress(other, normalised); };
            if (std::any_of(added.begin(), added.end(), same))
                continue;
            if (std::any_of(rows.begin(), rows.end(), [&](const ChannelRow &row) { return same(normaliseAddress(row.address)); }))
                continue;
            ChannelRow row;
            row.status = OccupiedChannel;
            row.varName = QStringLiteral("(Pulse Wizard)");
            row.address = displayAddress(normalised);
            rows.append(row);
            added.append(normalised);
        }
    }
    return rows;
}

// Numbers the channels through the whole module: 8 inputs followed by 8 outputs get first channels
// 1 and 9. An empty family or module gives an empty list, which buildChannelGroups() answers with
// a single group.
QList<ModuleDataGroup> moduleDataGroups(const QString &family, const QString &module)
{
    QList<ModuleDataGroup> groups;
    if (family.isEmpty() || module.isEmpty())
        return groups;
    const QJsonObject record = HardwareCatalogUtil::loadModule(family, module);
    int first = 1;
    for (const QJsonValue &value : record.value(k("data")).toArray()) {
        const QJsonObject data = value.toObject();
        ModuleDataGroup group;
        group.name = data.value(k("name")).toString().trimmed();
        group.direction = data.value(k("dir")).toString().trimmed();
        group.dataType = data.value(k("type")).toString().trimmed();
        // A missing or zero count still yields one channel, so each group covers a range that
        // isn't empty.
        group.channels = std::max(1, jsonInt(data.value(k("channels")), 1));
        if (group.name.isEmpty())
            group.name = group.direction;
        // Skipped before the counter moves on, so an entry with neither name nor direction uses up
        // no channel numbers.
        if (group.name.isEmpty())
            continue;
        group.firstChannel = first;
        first += group.channels;
        groups.append(group);
    }
    return groups;
}

// Analog means any type that isn't boolean, whatever the direction. A category other than the
// three named ones, such as "unknown", fits every group.
bool groupAcceptsCategory(const ModuleDataGroup &group, const QString &category)
{
    const GroupTests t = testsOf(group.direction, group.dataType);
    if (category == QLatin1String("di"))
        return t.input && t.boolean;
    if (category == QLatin1String("do"))
        return t.output && t.boolean;
    if (category == QLatin1String("analog"))
        return !t.boolean;
    return true;
}

// Ranks digital inputs 0, digital outputs 1, analog groups 2 and the rest 3. A boolean group with
// both directions counts as input.
int channelGroupRank(const ModuleDataGroup &group)
{
    const GroupTests t = testsOf(group.direction, group.dataType);
    if (t.boolean && t.input)
        return 0;
    if (t.boolean && t.output)
        return 1;
    if (!t.boolean && (t.input || t.output))
        return 2;
    return 3;
}

// Places rows in passes, from the most specific hint to the weakest: address category with channel
// number, then category with a running count, then the module-wide channel. What is left fills
// free places of a fitting category. At the end each group lists all its channels from 1 on, with
// spare rows in the gaps, and placeholders follow in a group of their own.
QList<ChannelGroup> buildChannelGroups(const ProposalSlotEntry &entry, const AddressSet &projectAddresses,
                                       const AddressSet &pulseAddresses, const QString &family)
{
    const QList<ModuleDataGroup> groups = moduleDataGroups(family, entry.module);
    const QList<ChannelRow> rows = collectChannelRows(entry, projectAddresses, pulseAddresses);
    const auto displayRow = [](const ChannelRow &row) {
        ChannelDisplayRow display;
        display.status = row.status;
        display.channel = row.channel;
        display.varName = row.varName;
        display.ioKind = row.ioKind;
        display.address = row.address;
        display.mappingIndex = row.mappingIndex;
        return display;
    };

    // Without catalog data there are no channel ranges to fill, so all rows go into one group,
    // sorted by status and then by channel. The stable sort leaves rows that are equal in both in
    // the order they were collected.
    if (groups.isEmpty()) {
        ChannelGroup other;
        other.name = tr("Other");
        for (const ChannelRow &row : rows)
            other.rows.append(displayRow(row));
        std::stable_sort(other.rows.begin(), other.rows.end(), [](const ChannelDisplayRow &a, const ChannelDisplayRow &b) {
            return a.status != b.status ? a.status < b.status : a.channel < b.channel;
        });
        return {other};
    }

    // For each group, a map from the place within the group, counted from 1, to its row. The
    // second list counts the rows that the fallback search has given to each group.
    QVector<QMap<int, ChannelRow>> placed(groups.size());
    QVector<int> counted(groups.size(), 0);
    QList<ChannelRow> unassigned, floating;
    const auto placeByModuleChannel = [&](const ChannelRow &row) {
        const int g = groupOfModuleChannel(groups, row.mappedChannel);
        if (g < 0)
            return false;
        // Converts a module-wide number into a place: channel 10 in a group that starts at 9 lands
        // on place 2.
        placed[g][row.mappedChannel - groups[g].firstChannel + 1] = row;
        return true;
    };
    for (const ChannelRow &row : rows) {
        // Kept out of the placement, since a requirement without a channel must not take a place
        // from a real one.
        if (row.status == UnassignedChannel) {
            unassigned.append(row);
            continue;
        }
        if (hasAddress(row.address)) {
            const QString category = ioCategoryOfAddress(row.address);
            int target = -1, index = 0;
            // Reads the channel as a place within a group. With two input groups of 8, two rows
            // for channel 3 go to place 3 of the first and place 3 of the second.
            if (row.channel > 0) {
                for (int g = 0; g < groups.size() && target < 0; ++g) {
                    if (groupAcceptsCategory(groups[g], category) && groups[g].channels >= row.channel
                        && !placed[g].contains(row.channel))
                        target = g;
                }
                index = row.channel;
            }
            // Reached by rows without a positive channel and by those the first search couldn't
            // seat. Each group takes as many of them as it has channels; a row without a number
            // gets the count as its place, so the first gets 1.
            if (target < 0) {
                for (int g = 0; g < groups.size() && target < 0; ++g) {
                    if (groupAcceptsCategory(groups[g], category) && counted[g] < groups[g].channels) {
                        target = g;
                        ++counted[g];
                        index = row.channel >= 1 ? row.channel : counted[g];
                    }
                }
            }
            if (target >= 0) {
                placed[target][std::max(index, 1)] = row;
                continue;
            }
        }
        // A pending row has no address to judge by, so its module channel decides. If no group
        // covers that channel, the tests below deal with the row.
        if (row.atPending && row.mappedChannel > 0 && placeByModuleChannel(row))
            continue;
        // Spare and occupied rows, and those without a module channel, wait for whatever places
        // remain; other rows still get a try by module channel.
        if (row.status == SpareChannel || row.status == OccupiedChannel || row.mappedChannel < 1) {
            floating.append(row);
            continue;
        }
        if (!placeByModuleChannel(row))
            floating.append(row);
    }

    int cursor = 0;
    for (int g = 0; g < groups.size(); ++g) {
        for (int j = 1; j <= groups[g].channels && cursor < floating.size(); ++j) {
            // Places filled by the passes above stay as they are; floating rows go into the gaps.
            if (placed[g].contains(j))
                continue;
            while (cursor < floating.size()) {
                const ChannelRow &row = floating.at(cursor++);
                if (groupAcceptsCategory(groups[g], ioCategoryOfAddress(row.address))) {
                    placed[g][j] = row;
                    break;
                }
            }
        }
    }

    QList<ChannelGroup> result;
    for (int g = 0; g < groups.size(); ++g) {
        ChannelGroup group{groups[g].name, groups[g].direction, groups[g].dataType, {}};
        for (int j = 1; j <= groups[g].channels; ++j) {
            if (placed[g].contains(j)) {
                const ChannelRow &row = placed[g][j];
                ChannelDisplayRow display = displayRow(row);
                // The place within the group replaces the collected number, so module channel 10
                // in a group starting at 9 is displayed as 2.
                display.channel = j;
                if (row.atPending && row.address.isEmpty())
                    display.address = QStringLiteral("-");
                group.rows.append(display);
            } else {
                // Index -1 marks a row with no mapping behind it.
                group.rows.append({SpareChannel, j, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), -1});
            }
        }
        result.append(group);
    }
    if (!unassigned.isEmpty()) {
        ChannelGroup group;
        group.name = tr("Unassigned");
        for (const ChannelRow &row : unassigned) {
            ChannelDisplayRow display = displayRow(row);
            // Zero and negative numbers are folded into -1, the one value for a placeholder
            // without a channel.
            if (display.channel < 1)
                display.channel = -1;
            group.rows.append(display);
        }
        result.append(group);
    }
    return result;
}

// Gives the decimal number after a known prefix: "%IW4" yields 4. A known prefix followed by
// something else, as in "%QX0.3", yields -1, while an unknown prefix returns the fallback.
int addressChannelNumber(const QString &address, int fallback)
{
    const QString text = plainAddress(address);
    // Longer prefixes must precede the single letters they start with. If "I" were tried first,
    // "IX3" would leave "X3", which is no number.
    static const char *const prefixes[] = {"IX", "X", "IW", "QX", "Y", "QW", "Q", "I"};
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix))) {
            bool ok = false;
            const int number = text.mid(int(qstrlen(prefix))).toInt(&ok, 10);
            return ok ? number : -1;
        }
    }
    return fallback;
}

// Labels count from 0, so channel 1 without an address becomes number 0. An address decides the
// letters where it can; otherwise direction and type do. An integer input on channel 3 at "%D100"
// has no listed prefix, keeps the fallback 2 and is labelled "AI2".
QString channelLabel(const QString &direction, const QString &dataType, int channel, const QString &address)
{
    int n = channel > 1 ? channel - 1 : 0;
    if (hasAddress(address))
        n = addressChannelNumber(address, n);
    // Negative here means that the address has a known prefix but no plain number after it.
    if (n < 0)
        return QStringLiteral("?");
    const QString number = QString::number(n);
    if (hasAddress(address)) {
        const QString text = plainAddress(address);
        // The word forms have to be tested before the single letter Q further down, which would
        // turn "QW2" into a digital output.
        if (text.startsWith(QLatin1String("IW")) || text.startsWith(QLatin1String("QW")))
            return (text.startsWith(QLatin1String("IW")) ? QStringLiteral("AI") : QStringLiteral("AO")) + number;
        if (text.startsWith(QLatin1Char('X')) || text.startsWith(QLatin1String("IX")))
            return QStringLiteral("X") + number;
        if (text.startsWith(QLatin1Char('Y')) || text.startsWith(QLatin1Char('Q')))
            return QStringLiteral("Y") + number;
    }
    const GroupTests t = testsOf(direction, dataType);
    if (t.boolean)
        return (t.input ? QStringLiteral("X") : t.output ? QStringLiteral("Y") : QStringLiteral("CH")) + number;
    return (t.input ? QStringLiteral("AI") : t.output ? QStringLiteral("AO") : QStringLiteral("CH")) + number;
}

// Gives an empty string for the "-" mark and for spare channels, so such marks aren't taken for
// variable names.
QString channelVarNameText(const ChannelDisplayRow &row)
{
    const QString name = row.varName.trimmed();
    if (name.isEmpty() || name == QLatin1String("-") || row.status == SpareChannel)
        return QString();
    return name;
}

QString ioCategoryOfKind(const QString &kind)
{
    const QString id = kind.trimmed().toLower();
    // The two digital Modbus kinds are matched by their full names, before the general "modbus_"
    // prefix below would class them as analog.
    if (id == QLatin1String("di") || id.startsWith(QLatin1String("di_")) || id == QLatin1String("modbus_discrete"))
        return QStringLiteral("di");
    if (id == QLatin1String("do") || id.startsWith(QLatin1String("do_")) || id == QLatin1String("modbus_coil"))
        return QStringLiteral("do");
    if (id.startsWith(QLatin1String("ai_")) || id.startsWith(QLatin1String("ao_")) || id.startsWith(QLatin1String("modbus_")))
        return QStringLiteral("analog");
    // Empty for a kind outside the known families, unlike ioCategoryOfAddress(), which answers
    // "unknown".
    return QString();
}

QString ioCategoryOfAddress(const QString &address)
{
    const QString text = plainAddress(address);
    if (text.startsWith(QLatin1String("IW")) || text.startsWith(QLatin1String("QW")))
        return QStringLiteral("analog");
    if (text.startsWith(QLatin1Char('X')) || text.startsWith(QLatin1Char('I')))
        return QStringLiteral("di");
    if (text.startsWith(QLatin1Char('Y')) || text.startsWith(QLatin1Char('Q')))
        return QStringLiteral("do");
    if (text.startsWith(QLatin1Char('D')))
        return QStringLiteral("analog");
    return QStringLiteral("unknown");
}

// Prefers the kind, with its count if that is positive, as in "modbus_coil × 4"; without a kind
// the module reference is used, and "-" if that is empty too.
QString requirementLabel(const QJsonObject &request)
{
    const QJsonObject require = request.value(k("require")).toObject();
    const QString kind = require.value(k("io_kind")).toString().trimmed();
    if (!kind.isEmpty()) {
        const int points = jsonInt(require.value(k("points")), 0);
        return points > 0 ? QStringLiteral("%1 × %2").arg(kind).arg(points) : kind;
    }
    const QString ref = request.value(k("module_ref")).toString().trimmed();
    return ref.isEmpty() ? QStringLiteral("-") : ref;
}

namespace {

// Everything other than "di" and "do" is labelled analog, including an empty category.
QString categoryLabel(const QString &category)
{
    if (category == QLatin1String("di"))
        return tr("Digital Input (DI)");
    if (category == QLatin1String("do"))
        return tr("Digital Output (DO)");
    return tr("Analog");
}

QString kindLabel(const QString &kind)
{
    return IoKindCatalog::instance().labelFor(kind);
}

} // namespace

// Collects issues from the mappings, the skipped requirements and the diagnostics, in that order
// and under one running number. Each issue is written twice, translated for the user and in fixed
// English for the assistant, so the numbers in both texts refer to the same issue.
AllocationIssueReport analyzeAllocationIssues(const QJsonObject &result)
{
    AllocationIssueReport report;
    QStringList user, agent, notes;
    int n = 0;
    // The callers format their lines with n + 1, as the arguments are built before the counter
    // moves on.
    const auto issue = [&](const QString &userLine, const QString &agentLine) {
        ++n;
        user.append(userLine);
        agent.append(agentLine);
    };
    for (const QJsonValue &value : result.value(k("requirement_mappings")).toArray()) {
        const QJsonObject mapping = value.toObject();
        const QString varName = mapping.value(k("var_name")).toString().trimmed();
        const QString kind = mapping.value(k("io_kind")).toString().trimmed();
        const QString at = mapping.value(k("at")).toString().trimmed();
        const QString name = varName.isEmpty() ? QStringLiteral("-") : varName;
        const QString label = kindLabel(kind);
        // One of the three signs is enough. Such a mapping is reported as unallocated and isn't
        // also checked for a mismatch.
        if (mapping.value(k("placeholder")).toBool(false) || mapping.value(k("source")).toString() == QLatin1String("placeholder")
            || at.compare(QLatin1String("%D8000"), Qt::CaseInsensitive) == 0) {
            // Name and label go into one arg() call, which replaces both markers at once, so a
            // "%3" inside a variable name stays as it is.
            issue(tr("%1. Variable \"%2\" (%3) has no free physical channel; an address will be auto-allocated from the current project")
                      .arg(n + 1).arg(name, label),
                  QStringLiteral("%1. AUTO_ALLOCATE: variable \"%2\" (io_kind=%3) — no free channel; omit at and let engine auto-allocate from current project")
                      .arg(n + 1).arg(name, label));
        } else if (!kind.isEmpty() && !at.isEmpty() && at != QLatin1String("-")) {
            // Example: kind "modbus_coil" expects "do", so an address of "%X3", which is "di", is
            // reported. An address of unknown category isn't judged.
            const QString expected = ioCategoryOfKind(kind);
            const QString mapped = ioCategoryOfAddress(at);
            if (!mapped.isEmpty() && mapped != QLatin1String("unknown") && expected != mapped) {
                issue(tr("%1. Variable \"%2\" requires %3 but is mapped to %4 address %5")
                          .arg(n + 1).arg(name, categoryLabel(expected), categoryLabel(mapped), at),
                      QStringLiteral("%1. KIND_MISMATCH: variable \"%2\" requires io_kind=%3 (%4) but mapped to %5 (%6 address)")
                          .arg(n + 1).arg(name, label, expected.toUpper(), at, mapped.toUpper()));
            }
        }
    }
    for (const QJsonValue &value : result.value(k("skipped_requirements")).toArray()) {
        const QString label = requirementLabel(value.toObject().value(k("request")).toObject());
        issue(tr("%1. Catalog cannot match IO requirement: %2").arg(n + 1).arg(label),
              QStringLiteral("%1. SKIPPED_REQUIREMENT: no catalog module for %2").arg(n + 1).arg(label));
    }
    for (const QJsonValue &value : result.value(k("diagnostics")).toArray()) {
        const QJsonObject diagnostic = value.toObject();
        const QString message = diagnostic.value(k("message")).toString().trimmed();
        if (message.isEmpty())
            continue;
        const QString code = diagnostic.value(k("code")).toString().trimmed();
        // Such a message is a note: it is added to a report that has issues but doesn't cause one,
        // so it takes no number.
        if (code == QLatin1String("pinned_io_kind_subtype"))
            notes.append(message);
        else
            issue(QStringLiteral("%1. %2").arg(n + 1).arg(message), QStringLiteral("%1. %2: %3").arg(n + 1).arg(code, message));
    }
    // Nothing counted means the default report, and accept() goes on without asking. Notes
    // gathered so far are dropped.
    if (n == 0)
        return report;
    user.append(notes);
    agent.append(notes);

    QStringList reserved;
    // Context for the issues rather than an issue itself, hence added after the early return and
    // without a number.
    for (const QJsonValue &value : result.value(k("pulse_wizard_io_addresses")).toArray()) {
        const QString address = value.toString().trimmed();
        if (!address.isEmpty())
            reserved.append(displayAddress(address));
    }
    if (!reserved.isEmpty()) {
        const QString ports = reserved.join(QStringLiteral(", "));
        user.append(tr("Note: High-speed pulse wizard has reserved port %1, reducing DI/DO channels available for user signals.").arg(ports));
        agent.append(QStringLiteral("Pulse wizard reserved ports: %1 — reduces free DI/DO for user signals.").arg(ports));
    }
    const QJsonObject usage = result.value(k("io_usage")).toObject();
    if (!usage.isEmpty()) {
        // The default -1 marks a missing figure, and the line is written when both are present.
        // With 32 channels in total and 10 free it reports 22 used.
        const int free = jsonInt(usage.value(k("free_channels")), -1);
        const int total = jsonInt(usage.value(k("total_channels")), -1);
        if (free >= 0 && total >= 0) {
            user.append(tr("Project IO channels: %1 used / %2 total, %3 remaining.").arg(total - free).arg(total).arg(free));
            agent.append(QStringLiteral("IO usage: %1/%2 channels used, %3 free.").arg(total - free).arg(total).arg(free));
        }
    }
    // Put in front once the issues are complete. This heading and the closing instructions go into
    // the assistant's text alone; the user decides through the buttons of the dialog.
    agent.prepend(QStringLiteral("Hardware allocation is insufficient. User must choose how to proceed. Issues:"));
    agent.append(QStringLiteral("Suggested fix for AI: increase require points or add extension modules in slots[]; adjust "
                                "pulse_wizard to avoid port conflicts; then Write(mode=propose) again. Do NOT use "
                                "Write(mode=confirm)."));
    report.hasIssues = true;
    report.userText = user.join(QLatin1Char('\n'));
    report.aiText = agent.join(QLatin1Char('\n'));
    return report;
}
