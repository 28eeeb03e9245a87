/*
 * Assigns the points that a set of I/O requirements asks for to hardware channels and returns them
 * as binding entries. buildRequirementMappings gathers the addresses already in use, hands them
 * with the existing and proposed channels to a ChannelSearch, and walks the requirements point by
 * point. A point that is not skipped tries its preferred address, an earlier mapping, a free
 * existing row and a proposed channel, and ends as a placeholder if none fits. ChannelSearch
 * carries used rows and occupied addresses from point to point, so the order of requirements
 * affects which channel each one gets.
 */
#include "ChannelMapping.h"

#include "HardwareConfigDocument.h"
#include "ProposalMerge.h"
#include "PulseReservations.h"
#include "SlotPlanning.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/frame/PulsePortInventory.h>
#include <hardware/rack/Module.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/UserVarAllocation.h>
#include <variables/frames/Var_formForm.h>

#include <algorithm>

namespace {

QString k(const char *text)
{
    return QLatin1String(text);
}

QString text(const QJsonObject &object, const char *key)
{
    return jsonText(object.value(k(key)));
}

QString atOf(const QJsonObject &object)
{
    return normaliseAddress(object.value(k("at")).toString());
}

} // namespace

// Copies just the fields that are present, so a binding with no address gives a key with no at,
// and sameChannel then compares slot, channel and module.
QJsonObject channelKeyOf(const QJsonObject &binding)
{
    QJsonObject key;
    for (const char *name : {"at", "slot", "channel", "module"}) {
        if (binding.contains(k(name)))
            key.insert(k(name), binding.value(k(name)));
    }
    return key;
}

namespace {

void addVariables(const std::vector<PLC_VAR_PTR> &variables, const AddressSet &candidates, AddressSet *result)
{
    for (const PLC_VAR_PTR &var : variables) {
        if (var)
            insertIfCandidate(candidates, result, var->address(), var->name());
    }
}

} // namespace

// Strict matching refuses an address in area 3 for a digital or word kind; relaxed lets it
// through. A di kind (0) with type BOOL on an area 3 address therefore fails at first and passes
// when relaxed. The type is checked afterwards either way: BOOL is refused on area 2, and any
// other type, blank included, needs area 2 or 3.
bool areasCompatible(int kindArea, int addressArea, const QString &varType, bool relaxed)
{
    const bool fit = kindArea == addressArea || kindArea == 3 || (addressArea == 3 && relaxed);
    if (!fit)
        return false;
    if (varType.trimmed().toUpper() == QLatin1String("BOOL"))
        return addressArea != 2;
    return addressArea == 2 || addressArea == 3;
}

bool channelAcceptsKind(const QString &family, const QJsonObject &row, const QString &kind, const QString &varType,
                        bool relaxed)
{
    const QString wanted = kind.trimmed();
    if (wanted.isEmpty())
        return true;
    // A catalogue verdict overrides the area and type rules in both directions, relaxed or not.
    // Passing true leaves out the module question when the family is unknown.
    const int verdict = catalogKindVerdict(family, row, wanted, true);
    if (verdict != 0)
        return verdict == 2;
    return areasCompatible(ioKindArea(wanted), addressArea(text(row, "at")), varType, relaxed);
}

bool sameChannel(const QJsonObject &a, const QJsonObject &b)
{
    const QString atA = atOf(a), atB = atOf(b);
    // Two known addresses settle the question alone, even if slot or module differ. Slot, channel
    // and module count when at least one side has no address.
    if (!atA.isEmpty() && !atB.isEmpty())
        return sameAddress(atA, atB);
    return jsonInt(a.value(k("slot"))) == jsonInt(b.value(k("slot")))
           && jsonInt(a.value(k("channel"))) == jsonInt(b.value(k("channel"))) && text(a, "module") == text(b, "module");
}

QHash<QString, QString> preferredAddresses(const QJsonObject &arguments)
{
    QHash<QString, QString> preferred;
    for (const QJsonValue &value : arguments.value(k("io_role_bindings")).toArray()) {
        const QString name = text(value.toObject(), "name");
        const QString at = text(value.toObject(), "preferred_at");
        if (!name.isEmpty() && !at.isEmpty())
            preferred.insert(name, at);
    }
    return preferred;
}

// Keys pair kind and point count, so four di points become di:4. buildRequirementMappings forms
// the same string to recognise a skipped requirement, so both places must change together.
QSet<QString> skippedRequirementKeys(const QJsonArray &skipped)
{
    QSet<QString> keys;
    for (const QJsonValue &value : skipped) {
        const QJsonObject requirement = value.toObject().value(k("request")).toObject().value(k("require")).toObject();
        const QString kind = text(requirement, "io_kind");
        const int points = requirementPoints(requirement);
        if (!kind.isEmpty() && points > 0)
            keys.insert(kind + QLatin1Char(':') + QString::number(points));
    }
    return keys;
}

// Matches need not be adjacent: di, do, di counted from 0 gives 2 for di. The result is at least 1
// even when nothing matches, and a negative start counts from the beginning.
int countKindVariables(const QJsonArray &variables, const QString &kind, int start)
{
    int count = 0;
    for (int i = std::max(0, start); i < variables.size(); ++i) {
        if (text(variables.at(i).toObject(), "io_kind") == kind)
            ++count;
    }
    return std::max(1, count);
}

QSet<QString> stringSetFromArray(const QJsonArray &array)
{
    QSet<QString> set;
    for (const QJsonValue &value : array) {
        const QString entry = value.toString().trimmed();
        if (!entry.isEmpty())
            set.insert(entry);
    }
    return set;
}

QJsonArray arrayFromStringSet(const QSet<QString> &set)
{
    QStringList sorted = set.values();
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

QString frameFamily(const Hardwareconfig *frame)
{
    return frame && frame->cpuModule() ? frame->cpuModule()->family : QString();
}

AddressSet usedAddressesInProject(PLC_Project *plc, const QJsonArray &candidateRows)
{
    AddressSet result;
    const AddressSet candidates = addressSetOfRows(candidateRows);
    if (!plc || candidates.isEmpty())
        return result;
    addVariables(plc->systemVars, candidates, &result);
    addVariables(plc->globalVars, candidates, &result);
    // Rows the user typed but has not saved yet, and operands the ladder uses without a declaration.
    const auto insert = [&](const QString &address, const QString &name, const PLC_DataType &) {
        insertIfCandidate(candidates, &result, address, name);
    };
    forEachUserVarRowAddress(userVariableFrame<const Var_formForm>(plc), QString(), insert);
    forEachLadderOperandAddress(plc, insert);
    return result;
}

AddressSet occupiedAddresses(const Hardwareconfig *frame, const QJsonArray &rows, const QJsonObject &pulseWizard)
{
    AddressSet occupied = wizardPinAddresses(pulseWizard);
    if (frame) {
        occupied.unite(usedAddressesInProject(frame->ownerProject(), rows));
        for (const QString &address : pulsePortsInUse(frame))
            insertAddress(address, &occupied);
    }
    // Runs after the last merge so that each numbered member, whichever source it came from, ends
    // up with the plain and padded forms that containsAddress looks for.
    canonicaliseAddressSet(&occupied);
    return occupied;
}

// A row that already carries this name and kind wins over preferredIndex, so a variable keeps its
// row when the order of variables changes. Otherwise the preferred row is taken if it is unused,
// of the same kind and no placeholder, and the returned copy gets the new name while rows stays
// unchanged. Either way the index enters usedIndices, which stops a later call from handing out
// the same row.
QJsonObject pickRowForVariable(int preferredIndex, const QString &name, const QString &kind, const QJsonArray &rows,
                               QSet<int> *usedIndices, const QString &family)
{
    if (!usedIndices || name.isEmpty() || kind.isEmpty())
        return {};
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        if (!usedIndices->contains(i) && text(row, "var_name") == name && text(row, "io_kind") == kind
            && HardwareConfigOps::rowAcceptsKind(row, kind, family)) {
            usedIndices->insert(i);
            return row;
        }
    }
    if (preferredIndex < 0 || preferredIndex >= rows.size() || usedIndices->contains(preferredIndex))
        return {};
    QJsonObject row = rows.at(preferredIndex).toObject();
    if (text(row, "io_kind") != kind || isPlaceholderRow(row) || !HardwareConfigOps::rowAcceptsKind(row, kind, family))
        return {};
    usedIndices->insert(preferredIndex);
    row.insert(k("var_name"), name);
    return row;
}

int firstMatchingFreeRow(const QJsonArray &rows, const QJsonObject &key, const QSet<int> &usedIndices,
                         const AddressSet &occupied)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QString at = text(row, "at");
        if (!usedIndices.contains(i) && !at.isEmpty() && !containsAddress(occupied, at) && sameChannel(row, key))
            return i;
    }
    return -1;
}

// Existing rows are searched before proposed ones and the first match ends the search, so one
// binding uses up at most one channel across the two lists. A placeholder binding claims nothing.
void markRowUsed(const QJsonObject &binding, const QJsonArray &rows, const QJsonArray &proposed, QSet<int> *usedRows,
                 QSet<int> *usedProposed, AddressSet *occupied)
{
    if (!usedRows || !usedProposed || !occupied || isPlaceholderRow(binding))
        return;
    insertAddress(atOf(binding), occupied);
    const QJsonObject key = channelKeyOf(binding);
    for (int i = 0; i < rows.size(); ++i) {
        if (!usedRows->contains(i) && sameChannel(rows.at(i).toObject(), key)) {
            usedRows->insert(i);
            return;
        }
    }
    for (int i = 0; i < proposed.size(); ++i) {
        if (!usedProposed->contains(i) && sameChannel(proposed.at(i).toObject(), key)) {
            usedProposed->insert(i);
            return;
        }
    }
}

ChannelSearch::ChannelSearch(const QString &family, const QJsonArray &rows, const QJsonArray &proposed,
                             const AddressSet &occupiedSet)
    : occupied(occupiedSet), m_family(family), m_rows(rows), m_proposed(proposed)
{
}

// Index and address are both checked because two rows can share an address; taking one must make
// the other unavailable too.
bool ChannelSearch::isFree(int index) const
{
    const QString at = atOf(m_rows.at(index).toObject());
    return !usedRows.contains(index) && !at.isEmpty() && !containsAddress(occupied, at);
}

int ChannelSearch::findChannelAt(const QString &address, const QString &kind, const QString &varType) const
{
    if (normaliseAddress(address).isEmpty() || containsAddress(occupied, address))
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        if (isFree(i) && sameAddress(text(row, "at"), address) && channelAcceptsKind(m_family, row, kind, varType, false))
            return i;
    }
    return -1;
}

// The strict pass covers the whole list before the relaxed one begins. With rows M0 and X1, a BOOL
// di kind and no catalogue verdict, X1 is returned although M0 comes first; M0 is chosen when no
// strict match is free.
int ChannelSearch::findFreeChannel(const QString &kind, const QString &varType) const
{
    for (const bool relaxed : {false, true}) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (isFree(i) && channelAcceptsKind(m_family, m_rows.at(i).toObject(), kind, varType, relaxed))
                return i;
        }
    }
    return -1;
}

QJsonObject ChannelSearch::takeRow(int index)
{
    const QJsonObject row = m_rows.at(index).toObject();
    usedRows.insert(index);
    insertAddress(text(row, "at"), &occupied);
    return row;
}

QJsonObject ChannelSearch::takeFreeChannel(const QString &kind, const QString &varType)
{
    const int index = findFreeChannel(kind, varType);
    return index < 0 ? QJsonObject() : takeRow(index);
}

QJsonObject ChannelSearch::takeProposedChannel(const QString &kind)
{
    for (int i = 0; i < m_proposed.size(); ++i) {
        const QJsonObject channel = m_proposed.at(i).toObject();
        if (!usedProposed.contains(i) && slotEntryAcceptsIoKind(m_family, channel, kind)) {
            usedProposed.insert(i);
            return channel;
        }
    }
    return {};
}

// The source text is settled together with the channel, and its pointer must not be null. An empty
// result comes with the source placeholder, and makeBindingEntry then writes an entry without slot
// or address.
QJsonObject ChannelSearch::takeChannel(const QString &kind, const QString &varType, QString *source)
{
    QJsonObject channel = takeFreeChannel(kind, varType);
    *source = QStringLiteral("existing_hardware");
    if (channel.isEmpty()) {
        channel = takeProposedChannel(kind);
        *source = channel.isEmpty() ? QStringLiteral("placeholder") : QStringLiteral("proposed_module");
    }
    return channel;
}

void ChannelSearch::markBindingUsed(const QJsonObject &binding)
{
    markRowUsed(binding, m_rows, m_proposed, &usedRows, &usedProposed, &occupied);
}

// Call once per point and in order, because the cursor and counter move. With a varName field the
// name comes from the index, and the counter advances just for a blank one. Without it, a counter
// value is spent per point even when the user supplied a name: with the counter at 5 and the next
// user names Start and a blank, the points become Start and IO_6.
QString PointNames::next(const QJsonObject &requirement, int index)
{
    if (requirement.contains(k("varName"))) {
        const QString name = varNameText(requirement.value(k("varName")).toArray().at(index));
        return name.isEmpty() ? QStringLiteral("IO_%1").arg(m_counter++) : name;
    }
    const QString formed = QStringLiteral("IO_%1").arg(m_counter++);
    const QString given = m_cursor < m_userVariables.size() ? varNameText(m_userVariables.at(m_cursor++)) : QString();
    return given.isEmpty() ? formed : given;
}

QJsonArray buildRequirementMappings(const QJsonObject &arguments, const Hardwareconfig *frame, const QJsonArray &changes,
                                    const QJsonArray &satisfied, const QSet<QString> &skippedKeys)
{
    const QString family = frameFamily(frame);
    const QJsonArray rows = frame ? frame->ioChannelRows() : QJsonArray();
    const QJsonObject wizard = arguments.value(k("pulse_wizard")).toObject();
    AddressSet occupied = occupiedAddresses(frame, rows, wizard);
    occupied.unite(reservedPulseAddresses(arguments));
    // The search works on its own copy of occupied, so from here on new claims go to
    // search.occupied and not to the local set.
    ChannelSearch search(family, rows, proposedChannels(family, changes), occupied);
    const PulseReservations reservations = pulseReservations(arguments);
    const QHash<QString, QString> preferred = preferredAddresses(arguments);
    PointNames pointNames(arguments.value(k("user-variables")).toArray());
    QJsonArray remainingSatisfied = satisfied;
    QJsonArray bindings;

    for (const QJsonValue &value : requirementEntries(arguments)) {
        const QJsonObject entry = value.toObject();
        const QJsonObject requirement = entry.value(k("require")).toObject();
        const QString kind = text(requirement, "io_kind");
        // Pulse kinds leave before a name is drawn, so they use up no user variable.
        if (requirement.isEmpty() || isPulseIoKind(kind))
            continue;
        const int declaredPoints = requirementPoints(requirement);
        // A requirement that declares no points still gets one pass, but the skip key below uses
        // the declared number, as skippedRequirementKeys does.
        const int points = std::max(1, declaredPoints);
        const QString defaultType = varTypeForIoKind(kind);
        const QJsonArray previous = previousMappingFor(&remainingSatisfied, entry);
        int previousCursor = 0;
        const bool skipped = skippedKeys.contains(kind + QLatin1Char(':') + QString::number(declaredPoints));
        const QJsonArray names = requirement.value(k("varName")).toArray();

        for (int i = 0; i < points; ++i) {
            // Drawn ahead of the branches below so that reserved and skipped points also advance
            // the names and later points keep theirs.
            const QString name = pointNames.next(requirement, i);
            const QJsonValue element = names.at(i);
            const QString comment = variableComment(element);
            if (isPulseMarkReserved(element, reservations))
                continue;
            if (skipped) {
                bindings.append(makeBindingEntry(name, kind, {}, k("placeholder"), comment));
                continue;
            }
            const int at = preferred.contains(name) ? search.findChannelAt(preferred.value(name), kind, defaultType) : -1;
            if (at >= 0) {
                bindings.append(makeBindingEntry(name, kind, search.takeRow(at), k("existing_hardware"), comment));
                continue;
            }
            // Each attempt uses up one earlier mapping, even when its address is already occupied;
            // the point then goes on to the free search. A point served by its preferred address
            // leaves the cursor alone. An earlier mapping with no address is accepted as it is.
            if (previousCursor < previous.size()) {
                const QJsonObject mapping = previous.at(previousCursor++).toObject();
                const QString address = atOf(mapping);
                if (address.isEmpty() || !containsAddress(search.occupied, address)) {
                    insertAddress(address, &search.occupied);
                    bindings.append(makeBindingEntry(name, kind, mapping, k("existing_hardware"), comment));
                    continue;
                }
            }
            QString source;
            const QJsonObject channel = search.takeChannel(kind, defaultType, &source);
            bindings.append(makeBindingEntry(name, kind, channel, source, comment));
        }
    }
    return dropPulseReserved(bindings, reservations);
}
