/*
 * Records which PLC units each fieldbus holder has and refuses a proposal that overlaps another
 * holder's. A proposal enters through validate, which resolves its type to a region and span,
 * parses its address, compares the two, checks the PLC's area and looks for a conflict before
 * storing. Each binding is held in a hash by key, and those with an address space also in that
 * space's multimap ordered by start; store and take change both together, so lookups by key and
 * searches by start agree. store itself checks no overlap, so callers outside validate must ask
 * conflictingKey or findFree first.
 */
#include "FieldbusMapTable.h"

#include <plcmodel/PLC.h>

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// B and D are one index space; M, X and Y each their own. Other codes never conflict.
int spaceOf(quint8 region)
{
    // The result indexes m_byStart, so a new space needs a larger array there, and -1 must be
    // caught before indexing.
    switch (region) {
    case FieldbusMapM: return 0;
    case FieldbusMapB:
    case FieldbusMapD: return 1;
    case FieldbusMapX: return 2;
    case FieldbusMapY: return 3;
    default: return -1;
    }
}

// Digits too long for a qlonglong fail to convert and also become INT_MAX, so an absurd address
// such as M99999999999 stays well formed and is refused later by the area check instead of
// wrapping to a small number.
int clampedNumber(const QString &digits)
{
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return !ok || value > INT_MAX ? INT_MAX : int(value);
}

QString regionLetter(quint8 region)
{
    switch (region) {
    case FieldbusMapM: return QStringLiteral("M");
    case FieldbusMapB: return QStringLiteral("B");
    case FieldbusMapD: return QStringLiteral("D");
    case FieldbusMapX: return QStringLiteral("X");
    case FieldbusMapY: return QStringLiteral("Y");
    default: return QString();
    }
}

FieldbusMapVerdict refused(qint32 status, const QString &message)
{
    FieldbusMapVerdict verdict;
    verdict.status = status;
    verdict.message = message;
    return verdict;
}

} // namespace

QString fieldbusMapKey(const QString &pluginId, const QString &instanceId, const QString &bindingKey)
{
    return pluginId + QLatin1Char('|') + instanceId + QLatin1Char('|') + bindingKey;
}

QString fieldbusMapAddressText(quint8 region, int start, int end)
{
    const QString letter = regionLetter(region);
    if (letter.isEmpty())
        return QString();
    // X and Y are numbered in octal with at least three digits: units 8 to 15 read X010..X017,
    // where D would read D8..D15.
    const bool octal = region == FieldbusMapX || region == FieldbusMapY;
    auto operand = [&](int number) {
        return letter + (octal ? QStringLiteral("%1").arg(number, 3, 8, QLatin1Char('0')) : QString::number(number));
    };
    if (region == FieldbusMapM || start == end)
        return operand(start);
    return operand(start) + QStringLiteral("..") + operand(end);
}

QString modbusMasterHolderId(bool tcp)
{
    return tcp ? QStringLiteral("modbus_tcp_master") : QStringLiteral("modbus_com_master");
}

int fieldbusMapLength(const PLC *plc, quint8 region)
{
    if (!plc)
        return 0;
    switch (region) {
    case FieldbusMapM: return plc->mLength();
    case FieldbusMapB: return std::min(plc->bLength(), plc->dLength());
    case FieldbusMapD: return plc->dLength();
    case FieldbusMapX: return plc->xLength();
    case FieldbusMapY: return plc->yLength();
    default: return 0;
    }
}

FieldbusMapTable::Resolved FieldbusMapTable::resolveType(const FieldbusMapTypeSpec &spec)
{
    Resolved resolved;
    // Both parts must be given; a region without a span falls through to the width, then to the
    // name.
    if (spec.region != FieldbusMapNone && spec.spanUnits > 0) {
        resolved.region = spec.region;
        resolved.span = spec.spanUnits;
        return resolved;
    }
    if (spec.bitWidth > 0) {
        resolved.region = spec.bitWidth == 1 ? FieldbusMapM : spec.bitWidth <= 8 ? FieldbusMapB : FieldbusMapD;
        // Words are rounded up: 17 bits give (17 + 15) / 16 = 2 words, 16 bits give 1. The sum is
        // taken in 64 bits so that a width near the int limit cannot overflow.
        resolved.span = spec.bitWidth <= 8 ? 1 : int((qint64(spec.bitWidth) + 15) / 16);
        return resolved;
    }
    const QString name = spec.plcType.trimmed().toUpper();
    if (name.isEmpty()) {
        resolved.error = QObject::tr("plcType, bitWidth and region/spanUnits are empty");
        return resolved;
    }
    struct Row
    {
        std::initializer_list<const char *> names;
        quint8 region;
        int span;
    };
    // The spans count units of the row's own region, so REAL takes two D words while BYTE takes
    // one B unit.
    static const Row rows[] = {
        {{"BOOL", "BIT"}, FieldbusMapM, 1},
        {{"SINT", "USINT", "BYTE", "CHAR"}, FieldbusMapB, 1},
        {{"WORD", "INT", "UINT", "INT16", "UINT16", "BCD"}, FieldbusMapD, 1},
        {{"DWORD", "DINT", "UDINT", "REAL", "INT32", "UINT32", "FLOAT", "TIME", "DATE", "TOD", "DT", "KN"},
         FieldbusMapD, 2},
        {{"LWORD", "LINT", "ULINT", "LREAL", "INT64", "UINT64", "DOUBLE"}, FieldbusMapD, 4},
    };
    for (const Row &row : rows) {
        for (const char *candidate : row.names) {
            if (name == QLatin1String(candidate)) {
                resolved.region = row.region;
                resolved.span = row.span;
                return resolved;
            }
        }
    }
    resolved.error = QObject::tr("unsupported PLC type: %1").arg(spec.plcType);
    return resolved;
}

FieldbusMapTable::Range FieldbusMapTable::parseAddress(const QString &text)
{
    // Only D can be written as a range; M and B are given by a single unit, and an X or Y address
    // matches neither pattern.
    static const QRegularExpression span(QStringLiteral("^[Dd]\\s*(\\d+)\\s*\\.\\.\\s*[Dd]\\s*(\\d+)$"));
    static const QRegularExpression single(QStringLiteral("^([MBDmbd])\\s*(\\d+)$"));
    Range range;
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = span.match(trimmed);
    if (m.hasMatch()) {
        range.region = FieldbusMapD;
        range.start = clampedNumber(m.captured(1));
        range.end = clampedNumber(m.captured(2));
        if (range.end < range.start)
            range.error = QObject::tr("D region is invalid");
        return range;
    }
    m = single.match(trimmed);
    if (m.hasMatch()) {
        const QChar letter = m.captured(1).at(0).toUpper();
        // The pattern has let through only M, B and D, so the last branch can only be D.
        range.region = letter == QLatin1Char('M') ? FieldbusMapM : letter == QLatin1Char('B') ? FieldbusMapB : FieldbusMapD;
        range.start = range.end = clampedNumber(m.captured(2));
        return range;
    }
    range.error = QObject::tr("address format is invalid, such as M0, B10, D100 or D10..D11");
    return range;
}

// Each refusal returns before store is reached, so a refused proposal leaves the table as it was,
// with the key's earlier binding still in force.
FieldbusMapVerdict FieldbusMapTable::validate(const FieldbusMapProposal &proposal, const PLC *plc)
{
    using namespace FieldbusMapStatus;
    const Resolved type = resolveType(proposal.type);
    if (!type.error.isEmpty())
        return refused(InvalidRequest, type.error);
    Range range = parseAddress(proposal.address);
    if (!range.error.isEmpty())
        return refused(InvalidRequest, range.error);
    // Regions are compared exactly: B10 is refused for a word type even though B and D share one
    // index space.
    if (range.region != type.region)
        return refused(InvalidRequest, QObject::tr("the address region does not match the data type required for M/B/D"));
    // A lone start stands for the whole range: D100 with a span of 2 becomes D100..D101. The
    // 64-bit sum is capped because the start may already be INT_MAX.
    if (type.span > 1 && range.start == range.end)
        range.end = int(std::min<qint64>(INT_MAX, qint64(range.start) + type.span - 1));
    // A range written out must fit the type exactly: D10..D11 is 2 units and is refused for a span
    // of 4.
    if (qint64(range.end) - range.start + 1 != type.span)
        return refused(InvalidRequest, QObject::tr("the address span does not match the length required for the type"));
    if (!plc)
        return refused(NoProject, QObject::tr("no project object"));
    if (range.start < 0 || range.end >= fieldbusMapLength(plc, range.region)) {
        const QString text = range.region == FieldbusMapM   ? QObject::tr("M address out of range")
                             : range.region == FieldbusMapB ? QObject::tr("B address out of range")
                                                            : QObject::tr("D address out of range");
        return refused(OutOfRange, text);
    }
    const QString key = fieldbusMapKey(proposal.pluginId, proposal.instanceId, proposal.bindingKey);
    FieldbusMapVerdict verdict;
    // Proposing the range already held succeeds without touching the table and returns the stored
    // binding.
    if (const FieldbusMapAllocatedBinding *current = find(key);
        current && current->region == range.region && current->start == range.start && current->end == range.end) {
        verdict.binding = *current;
        return verdict;
    }
    // The key's own range does not count as a conflict, so a holder of D10..D11 can move to
    // D11..D12 without releasing it first.
    const QString holder = conflictingKey(key, range.region, range.start, range.end);
    if (!holder.isEmpty())
        return refused(Overlap, QObject::tr("the address is already bound to other address (%1)").arg(holderText(holder)));
    verdict.binding = {range.region,      range.start,          range.end,
                       fieldbusMapAddressText(range.region, range.start, range.end),
                       proposal.pluginId, proposal.instanceId, proposal.bindingKey};
    store(key, verdict.binding);
    return verdict;
}

QString FieldbusMapTable::conflictingKey(const QString &key, quint8 region, int start, int end) const
{
    const int space = spaceOf(region);
    if (space < 0)
        return QString();
    const auto &spans = m_byStart[size_t(space)];
    // Ranges overlap when each starts no later than the other ends: with D10..D13 held, D12..D15
    // conflicts as 10 <= 15 and 13 >= 12. The walk begins at the lowest start because an earlier
    // range may reach into this one, and can stop at the first start past the end.
    for (auto it = spans.cbegin(); it != spans.cend() && it->first <= end; ++it) {
        if (it->second.end >= start && it->second.key != key)
            return it->second.key;
    }
    return QString();
}

QString FieldbusMapTable::holderText(const QString &key) const
{
    const FieldbusMapAllocatedBinding holder = m_table.value(key);
    return QObject::tr("%1 of %2").arg(holder.address, holderName(holder));
}

QString FieldbusMapTable::holderName(const FieldbusMapAllocatedBinding &holder)
{
    // The Modbus masters bind a command by its row's index: the user knows the row by its number.
    const bool tcpMaster = holder.pluginId == modbusMasterHolderId(true);
    bool isRow = false;
    const int row = holder.instanceId.toInt(&isRow);
    if ((tcpMaster || holder.pluginId == modbusMasterHolderId(false)) && isRow && row >= 0) {
        const QString master = tcpMaster ? QObject::tr("MB TCP Master") : QObject::tr("MB COM Master");
        const QString cell = holder.bindingKey == QLatin1String(kModbusStatusKey) ? QObject::tr("Status")
                                                                                    : QObject::tr("Mapping Address");
        return QObject::tr("%1 row %2, %3").arg(master).arg(row + 1).arg(cell);
    }
    // simplified drops the extra blanks that an empty id would leave between the parts.
    return QStringList{holder.pluginId, holder.instanceId, holder.bindingKey}.join(QLatin1Char(' ')).simplified();
}

// The key's own binding does not block the search. With 10..11 and 13..14 held by others, first 10
// and span 2, the candidate moves from 10 to 12, then to 15; a limit of 17 accepts 15..16, a limit
// of 16 gives -1.
int FieldbusMapTable::findFree(const QString &key, quint8 region, int first, int limit, int span) const
{
    const int space = spaceOf(region);
    if (space < 0)
        return -1;
    // The lowest start whose range overlaps nothing: a range in the way moves it past its end.
    qint64 candidate = std::max(first, 0);
    // One pass is enough because entries come by ascending start and the candidate only grows, so
    // a range already passed cannot be in the way again.
    for (const auto &entry : m_byStart[size_t(space)]) {
        if (entry.first > candidate + span - 1)
            break;
        if (entry.second.end >= candidate && entry.second.key != key)
            candidate = qint64(entry.second.end) + 1;
    }
    // An area of length n holds units 0 .. n - 1.
    return candidate + span - 1 < limit ? int(candidate) : -1;
}

void FieldbusMapTable::store(const QString &key, const FieldbusMapAllocatedBinding &binding)
{
    // The old entry must go first: insert would replace it in the hash, but its span would stay in
    // the multimap and go on blocking units nobody holds.
    take(key);
    m_table.insert(key, binding);
    const int space = spaceOf(binding.region);
    if (space >= 0)
        m_byStart[size_t(space)].emplace(binding.start, Span{binding.end, key});
}

bool FieldbusMapTable::take(const QString &key)
{
    const auto found = m_table.constFind(key);
    if (found == m_table.cend())
        return false;
    const int space = spaceOf(found->region);
    if (space >= 0) {
        auto &spans = m_byStart[size_t(space)];
        // Several bindings may share a start, since store does not check for overlap, so the key
        // picks the right one. The loop ends at the erase, which invalidates the iterator.
        for (auto [it, end] = spans.equal_range(found->start); it != end; ++it) {
            if (it->second.key == key) {
                spans.erase(it);
                break;
            }
        }
    }
    // The hash entry is erased last because its region and start are needed to find the span.
    m_table.erase(found);
    return true;
}

// The pointer leads into the hash, so copy the binding before a store or take, which may move or
// remove it.
const FieldbusMapAllocatedBinding *FieldbusMapTable::find(const QString &key) const
{
    const auto found = m_table.constFind(key);
    return found == m_table.cend() ? nullptr : &found.value();
}

QList<FieldbusMapAllocatedBinding> FieldbusMapTable::bindings() const
{
    QList<FieldbusMapAllocatedBinding> list = m_table.values();
    // The hash gives its values in no fixed order; sorting makes the list repeatable as long as
    // region, start and binding key tell the bindings apart.
    std::sort(list.begin(), list.end(), [](const FieldbusMapAllocatedBinding &a, const FieldbusMapAllocatedBinding &b) {
        if (a.region != b.region)
            return a.region < b.region;
        if (a.start != b.start)
            return a.start < b.start;
        return a.bindingKey < b.bindingKey;
    });
    return list;
}
