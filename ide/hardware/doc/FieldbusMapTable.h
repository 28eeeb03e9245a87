#pragma once

#include <plcmodel/FieldbusMapType.h>

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <map>

class PLC;

// The PLC's table of registers held outside the user's program, and the rule that refuses a range another
// holder already holds. The PLC's map service answers the holders' requests with it; a saved project's build
// binds the saved holders with it, with no window.

// A request's outcome as the map service's replies carry it.
namespace FieldbusMapStatus {
enum : qint32 {
    Success = 0,
    UnsupportedVersion = 1,
    UnsupportedOperation = 2,
    InvalidRequest = 3,
    AllocationImpossible = 4,
    OutOfRange = 5,
    Overlap = 6,
    NotFound = 7,
    NoProject = 9,
};
}

// How the table keys a holder's binding: "pluginId|instanceId|bindingKey".
QString fieldbusMapKey(const QString &pluginId, const QString &instanceId, const QString &bindingKey);
// "D100..D101", "M5", "X010..X017" as a binding's address reads.
QString fieldbusMapAddressText(quint8 region, int start, int end);
// The units of the PLC's area of that region; B reaches no further than D. None without a PLC.
int fieldbusMapLength(const PLC *plc, quint8 region);

// The Modbus masters hold their command rows' registers under their own ids, each row by its index (from 0)
// as instance, its mapping and its status cell under these keys.
QString modbusMasterHolderId(bool tcp);
inline constexpr char kModbusMappingKey[] = "map";
inline constexpr char kModbusStatusKey[] = "status";

// A holder's proposed address for a type.
struct FieldbusMapProposal
{
    QString pluginId;
    QString instanceId;
    QString bindingKey;
    FieldbusMapTypeSpec type;
    QString address;
};

// What the table answered: the binding held, or the status and the refusal's text.
struct FieldbusMapVerdict
{
    qint32 status = FieldbusMapStatus::Success;
    QString message;
    FieldbusMapAllocatedBinding binding;

    bool ok() const { return status == FieldbusMapStatus::Success; }
};

class FieldbusMapTable
{
public:
    struct Resolved
    {
        quint8 region = FieldbusMapNone;
        int span = 0;
        QString error;
    };
    struct Range
    {
        quint8 region = FieldbusMapNone;
        int start = -1;
        int end = -1;
        QString error;
    };
    // The region and the units a type takes: explicit, by its width in bits, or by its name.
    static Resolved resolveType(const FieldbusMapTypeSpec &spec);
    // "M0", "B10", "D100" or "D10..D11", in any letter case.
    static Range parseAddress(const QString &text);

    // The proposal held when its address is well formed, of the type's region and span, within the PLC's area
    // and free of every other holder's range; else refused with the first reason, in that order.
    FieldbusMapVerdict validate(const FieldbusMapProposal &proposal, const PLC *plc);

    // The key of a binding other than `key` that overlaps the range; empty when none does.
    QString conflictingKey(const QString &key, quint8 region, int start, int end) const;
    // Who holds a binding, for a refusal to name: "D0100..D0109 of MB TCP Master row 1, Mapping Address".
    QString holderText(const QString &key) const;
    // The holder as the user knows it: "MB COM Master row 1, Mapping Address"; "ferrule cfg1 held" for others.
    static QString holderName(const FieldbusMapAllocatedBinding &holder);
    // The first free range of span units from first to the last unit below limit; -1 when none.
    int findFree(const QString &key, quint8 region, int first, int limit, int span) const;

    // The binding of that key, replacing the one it held.
    void store(const QString &key, const FieldbusMapAllocatedBinding &binding);
    // False when the key held nothing.
    bool take(const QString &key);
    const FieldbusMapAllocatedBinding *find(const QString &key) const;
    const QHash<QString, FieldbusMapAllocatedBinding> &table() const { return m_table; }
    // Sorted by region, start and binding key.
    QList<FieldbusMapAllocatedBinding> bindings() const;

private:
    // The bindings of each address space (M, B and D, X, Y) by start, so a search walks them in order instead
    // of sorting the table each time.
    struct Span
    {
        int end;
        QString key;
    };
    QHash<QString, FieldbusMapAllocatedBinding> m_table;
    std::array<std::multimap<int, Span>, 4> m_byStart;
};
