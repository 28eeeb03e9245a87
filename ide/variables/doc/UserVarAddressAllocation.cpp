/*
 * Finds free registers for variables that have no address yet. It first gathers the registers
 * already in use as a flat list of ranges, then merges them into sorted spans, and then serves the
 * variables one by one with the lowest block that fits. Each block handed out joins the spans at
 * once, so later variables of the same call avoid it. The PLC is only read; the results go into
 * the variables themselves.
 */
#include "UserVarAddressAllocation.h"

#include <plcmodel/PLC.h>

#include <QObject>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Automatic blocks start at this number or higher; addresses that already exist may lie lower.
constexpr int kLowestRegister = 100;

void addOccupiedRange(QList<OccupiedRange> &ranges, const QString &address, const PLC_DataType &type)
{
    // D8000 would parse as an ordinary register, so the placeholder has to be sorted out before
    // parsing.
    if (isUserVarAddressPlaceholder(address))
        return;
    OccupiedRange range;
    if (!parseUserVarAddress(address, range.region, range.first, range.last))
        return;
    // A single address names only the start: D10 with a type of span 2 takes D10..D11. A range
    // with two different ends stays as written.
    if (range.first == range.last)
        range.last = range.first + userVarRegisterSpan(type) - 1;
    if (range.first >= 0 && range.last >= range.first)
        ranges.append(range);
}

// The taken registers of the two numbering spaces (M alone; B and D
// together) as disjoint, non-adjacent spans, so the lowest free block is one
// walk over spans instead of a scan of every taken range at every register.
class TakenRegisters
{
public:
    explicit TakenRegisters(const QList<OccupiedRange> &ranges)
    {
        for (const OccupiedRange &range : ranges)
            add(range.region, range.first, range.last);
    }

    void add(UserVarRegion region, qint64 first, qint64 last)
    {
        std::map<qint64, qint64> *spans = spaceOf(region);
        if (!spans || last < first)
            return;
        // Start at the previous span if it overlaps or touches the new one, then swallow the spans
        // up to the new end. With 100..103 and 110..111 present, adding 104..109 leaves the single
        // span 100..111. Without the + 1 in both tests, touching spans would stay separate.
        auto it = spans->upper_bound(first);
        if (it != spans->begin() && std::prev(it)->second + 1 >= first)
            --it;
        while (it != spans->end() && it->first <= last + 1) {
            first = std::min(first, it->first);
            last = std::max(last, it->second);
            it = spans->erase(it);
        }
        spans->emplace(first, last);
    }

    // The lowest register at or above `from` that starts `span` free registers.
    qint64 lowestFree(UserVarRegion region, int span, qint64 from) const
    {
        const std::map<qint64, qint64> *spans = spaceOf(region);
        qint64 first = from;
        if (!spans)
            return first;
        // The span before the start may still cover it, hence the step back. Each span that cuts
        // into the candidate block pushes the block just past its end. With 100..103 and 106..109
        // taken, a block of 4 from 100 moves to 104, then to 110, because the gap 104..105 is too
        // short.
        auto it = spans->upper_bound(first);
        if (it != spans->begin())
            --it;
        for (; it != spans->end() && it->first <= first + span - 1; ++it)
            first = std::max(first, it->second + 1);
        return first;
    }

private:
    std::map<qint64, qint64> *spaceOf(UserVarRegion region)
    {
        // Casting the const away is sound here because this overload runs only on a non-const
        // object.
        return const_cast<std::map<qint64, qint64> *>(std::as_const(*this).spaceOf(region));
    }
    const std::map<qint64, qint64> *spaceOf(UserVarRegion region) const
    {
        switch (region) {
        case UserVarRegion::M:
            return &m_spaces[0];
        case UserVarRegion::B:
        case UserVarRegion::D:
            return &m_spaces[1];
        default:
            return nullptr;
        }
    }

    std::map<qint64, qint64> m_spaces[2];
};

int upperBound(const PLC &plc, UserVarRegion region)
{
    switch (region) {
    case UserVarRegion::M:
        return std::min(plc.mLength(), plc.mapMStart - 1);
    case UserVarRegion::D:
        return std::min(plc.dLength(), plc.mapDStart - 1);
    case UserVarRegion::B:
        // B shares its numbering with D, so a B block must also stay within the D length and below
        // the D map.
        return std::min({plc.bLength(), plc.dLength(), plc.mapDStart - 1});
    default:
        return -1;
    }
}

QString regionLetter(UserVarRegion region)
{
    return formatAllocatedAddress(region, 0).left(1);
}

bool findFreeUserVarBlock(TakenRegisters &taken, const PLC &plc, UserVarRegion region, int span, int *start,
                          QString *error)
{
    if (span < 1) {
        *error = QObject::tr("Invalid allocation request");
        return false;
    }
    if (region != UserVarRegion::M && region != UserVarRegion::B && region != UserVarRegion::D) {
        *error = QObject::tr("Unsupported register region for auto-allocation");
        return false;
    }
    const int bound = upperBound(plc, region);
    if (bound < kLowestRegister) {
        *error = QObject::tr("No free %1 register range below hardware map start").arg(regionLetter(region));
        return false;
    }
    const qint64 first = taken.lowestFree(region, span, kLowestRegister);
    // The search itself has no upper limit, so the end of the block is checked here. The sum is
    // done in 64 bits and cannot overflow for a large span.
    if (first + span - 1 > bound) {
        *error = QObject::tr("No free %1 register block for span %2").arg(regionLetter(region)).arg(span);
        return false;
    }
    // Reserving the block is part of finding it; without this the next variable would be given the
    // same registers.
    taken.add(region, first, first + span - 1);
    *start = int(first);
    return true;
}

} // namespace

QList<OccupiedRange> collectOccupiedUserVarRanges(const PLC &plc, const UserVarAddressUsers &users)
{
    QList<OccupiedRange> ranges;
    for (const std::vector<PLC_VAR_PTR> *list : {&plc.globalVars, &plc.systemVars}) {
        for (const PLC_VAR_PTR &var : *list) {
            // Names are compared trimmed and in upper case, so replacedNames must hold them in
            // that form to match.
            if (var && !var->address().trimmed().isEmpty()
                && !users.replacedNames.contains(var->name().trimmed().toUpper()))
                addOccupiedRange(ranges, var->address(), var->dataType());
        }
    }
    for (const UsedUserVarAddress &row : users.rows)
        addOccupiedRange(ranges, row.address, row.type);
    // A register that a subroutine or an interrupt program names directly is
    // as taken as one of the main program.
    for (const UsedUserVarAddress &operand : users.ladderOperands)
        addOccupiedRange(ranges, operand.address.trimmed().isEmpty() ? operand.name : operand.address, operand.type);
    for (const FieldbusRegisterSpan &binding : users.fieldbusBindings) {
        // The cast relies on the enumerators of UserVarRegion having the same numbers 1 to 3 as
        // the map's regions.
        if (binding.region >= 1 && binding.region <= 3 && binding.start >= 0 && binding.end >= binding.start)
            ranges.append({UserVarRegion(binding.region), int(binding.start), int(binding.end)});
    }
    return ranges;
}

bool allocateUserVarAddresses(const PLC &plc, const UserVarAddressUsers &users, std::vector<PLC_VAR_PTR> &vars,
                              QString *errorOut)
{
    QString error;
    auto fail = [&](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    if (errorOut)
        errorOut->clear();
    if (vars.empty())
        return true;
    auto needsAddress = [](const PLC_VAR_PTR &var) {
        return var && var->kind() != PLC_VarKind::Constant && isUserVarAddressPlaceholder(var->address());
    };
    QList<OccupiedRange> ranges = collectOccupiedUserVarRanges(plc, users);
    // Addresses already fixed in the list are taken before the first allocation, so a variable
    // early in the list cannot get a register that a later one claims.
    for (const PLC_VAR_PTR &var : vars) {
        if (var && var->kind() != PLC_VarKind::Constant && !needsAddress(var))
            addOccupiedRange(ranges, var->address(), var->dataType());
    }
    TakenRegisters taken(ranges);
    for (const PLC_VAR_PTR &var : vars) {
        if (!needsAddress(var))
            continue;
        UserVarRegion region = UserVarRegion::None;
        int span = 0;
        // With nothing taken and enough room, a 4-byte scalar gets D100 and fills D100..D101; a
        // following byte-sized one gets B102, since B and D share numbers, and a BOOL gets M100.
        if (!userVarAllocationRegion(var->dataType(), region, span))
            return fail(QObject::tr("Invalid variable type for address allocation"));
        int start = 0;
        if (!findFreeUserVarBlock(taken, plc, region, span, &start, &error))
            return fail(error);
        const QString address = formatAllocatedAddress(region, start);
        if (address.isEmpty())
            return fail(QObject::tr("Failed to assign auto-allocated address for variable '%1'").arg(var->name()));
        // Only the first register is stored; the length is worked out again from the type whenever
        // it is needed. A failure further on leaves the addresses set so far in place.
        var->setAddress(address);
    }
    for (const PLC_VAR_PTR &var : vars) {
        if (var && var->kind() != PLC_VarKind::Constant && var->address().trimmed().isEmpty())
            return fail(QObject::tr("Variable '%1' has no address; omit AT to request auto-allocation").arg(var->name()));
    }
    return true;
}
