/*
 * Answers questions about tag types from one constant table: group, number range, registers,
 * service name and driver value type. Each answer goes through findTagType, which ignores case and
 * surrounding spaces, so aliases such as INT and INT16 behave alike in range and width.
 * tagNumberWritten joins a type's range with a tag's own limits and decimals.
 * connectionLinkIsSerial does not use the table; it judges a connection by its link and driver
 * texts.
 */
#include "HmiTagTypes.h"

#include <QHash>

#include <cfloat>
#include <cmath>

namespace Hmi {

namespace {

using G = TagTypeGroup;

// The runtime's widths hold: it is what speaks to the device. A 64-bit integer
// has no driver value type; read as LREAL its bits would be taken for a double.
constexpr TagTypeRow kTagTypes[] = {
    {"BOOL", 0, G::Bool, "BOOL", HMI_VALUE_BOOL},
    {"INT", 1, G::Int16, "INT16", HMI_VALUE_INT16},
    {"INT16", 1, G::Int16, "INT16", HMI_VALUE_INT16},
    {"UINT", 1, G::UInt16, "UINT16", HMI_VALUE_UINT16},
    {"UINT16", 1, G::UInt16, "UINT16", HMI_VALUE_UINT16},
    {"WORD", 1, G::UInt16, "UINT16", HMI_VALUE_UINT16},
    {"DINT", 2, G::Int32, "INT32", HMI_VALUE_INT32},
    {"INT32", 2, G::Int32, "INT32", HMI_VALUE_INT32},
    {"UDINT", 2, G::UInt32, "UINT32", HMI_VALUE_UINT32},
    {"UINT32", 2, G::UInt32, "UINT32", HMI_VALUE_UINT32},
    {"DWORD", 2, G::UInt32, "UINT32", HMI_VALUE_UINT32},
    {"REAL", 2, G::Float32, "FLOAT32", HMI_VALUE_REAL},
    {"FLOAT", 2, G::Float32, "FLOAT32", HMI_VALUE_REAL},
    {"FLOAT32", 2, G::Float32, "FLOAT32", HMI_VALUE_REAL},
    {"LREAL", 4, G::Float64, "FLOAT64", HMI_VALUE_LREAL},
    {"DOUBLE", 4, G::Float64, "FLOAT64", HMI_VALUE_LREAL},
    {"FLOAT64", 4, G::Float64, "FLOAT64", HMI_VALUE_LREAL},
    {"LINT", 4, G::Int64, "INT64", kNoDriverType},
    {"INT64", 4, G::Int64, nullptr, kNoDriverType},
    {"ULINT", 4, G::UInt64, "INT64", kNoDriverType},
    {"LWORD", 4, G::UInt64, "INT64", kNoDriverType},
    {"STRING", 0, G::String, nullptr, HMI_VALUE_STRING},
};

} // namespace

const TagTypeRow *findTagType(const QString &type)
{
    // Built at the first call. The pointers lead into the constant table, so they stay valid and
    // callers must not delete them.
    static const QHash<QString, const TagTypeRow *> byName = [] {
        QHash<QString, const TagTypeRow *> names;
        for (const TagTypeRow &row : kTagTypes)
            names.insert(QLatin1String(row.name), &row);
        return names;
    }();
    // The name is looked up in capitals, so the table's names must be in capitals. An unknown name
    // gives null.
    return byName.value(type.trimmed().toUpper());
}

QStringList tagTypeNames()
{
    QStringList names;
    // Aliases are listed too, in the order of the table.
    for (const TagTypeRow &row : kTagTypes)
        names.append(QLatin1String(row.name));
    return names;
}

TagTypeGroup tagTypeGroup(const QString &type)
{
    const TagTypeRow *row = findTagType(type);
    return row ? row->group : TagTypeGroup::None;
}

bool tagTypeNumberRange(const QString &type, TagNumberRange *range)
{
    // This is 2^63, one more than the largest signed 64-bit value; the nearest double below it is
    // 2^63 - 1024.
    constexpr double kInt64 = 9223372036854775808.0;
    switch (tagTypeGroup(type)) {
    case TagTypeGroup::Int16: *range = {-32768, 32767, true}; return true;
    case TagTypeGroup::UInt16: *range = {0, 65535, true}; return true;
    case TagTypeGroup::Int32: *range = {-2147483648.0, 2147483647.0, true}; return true;
    case TagTypeGroup::UInt32: *range = {0, 4294967295.0, true}; return true;
    case TagTypeGroup::Float32: *range = {-double(FLT_MAX), double(FLT_MAX), false}; return true;
    case TagTypeGroup::Float64: *range = {-DBL_MAX, DBL_MAX, false}; return true;
    // The last doubles below 2^63 and 2^64: the largest 64-bit values a double can carry.
    case TagTypeGroup::Int64: *range = {-kInt64, std::nextafter(kInt64, 0.0), true}; return true;
    case TagTypeGroup::UInt64: *range = {0, std::nextafter(2 * kInt64, 0.0), true}; return true;
    // BOOL, STRING and unknown types have no range; the caller's range is left untouched.
    default: return false;
    }
}

double tagNumberWritten(const QString &type, double x, bool hasMin, double min, bool hasMax, double max,
                        int decimals)
{
    // Done before the limits, so NaN with a minimum of 5 is written as 5.
    if (std::isnan(x))
        x = 0;
    if (hasMin)
        x = std::max(x, min);
    // Applied after the minimum, so the maximum wins if the two cross.
    if (hasMax)
        x = std::min(x, max);
    // Beyond its type a value would wrap on the way to the PLC.
    TagNumberRange range{};
    if (tagTypeNumberRange(type, &range)) {
        x = std::max(range.low, std::min(x, range.high));
        // Whole types round to the nearest number with halves going up, 2.5 to 3 and -2.5 to -2,
        // and ignore decimals.
        if (range.whole)
            return std::floor(x + 0.5);
    }
    // A negative count of decimals means no rounding.
    if (decimals < 0)
        return x;
    // With 2 decimals, 1.236 becomes 123.6, then 124, then 1.24.
    const double scale = std::pow(10.0, decimals);
    return std::floor(x * scale + 0.5) / scale;
}

int tagTypeRegisters(const QString &type, bool bitArea)
{
    const TagTypeRow *row = findTagType(type);
    // In a bit area a BOOL takes one place and no other type fits. Elsewhere 0 is the answer for
    // BOOL and STRING as well as for an unknown type, so 0 alone does not tell them apart.
    if (bitArea)
        return row && row->group == TagTypeGroup::Bool ? 1 : 0;
    return row ? row->registers : 0;
}

QString tagTypeServiceName(const QString &type)
{
    const TagTypeRow *row = findTagType(type);
    // A known type without a service name, such as STRING, gives the same empty text as an unknown
    // one.
    return row && row->serviceName ? QString::fromLatin1(row->serviceName) : QString();
}

bool tagTypeDriverValue(const QString &type, HmiValueType *out, QString *error)
{
    const TagTypeRow *row = findTagType(type);
    QString reason;
    if (!row)
        reason = QStringLiteral("unknown tag type \"%1\"").arg(type.trimmed());
    else if (row->driverType == kNoDriverType)
        reason = QStringLiteral("tag type %1 has no driver value type").arg(QLatin1String(row->name));
    // On failure out is not written; error may be null, but out must not be.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    *out = HmiValueType(row->driverType);
    return true;
}

bool connectionLinkIsSerial(bool enabled, const QString &link, const QString &driver)
{
    if (!enabled)
        return false;
    // A link that is named here decides alone; the driver's name is asked just when the link is
    // empty or unknown.
    const QString l = link.trimmed().toLower();
    if (l == QLatin1String("rs232") || l == QLatin1String("rs485") || l == QLatin1String("rs422"))
        return true;
    if (l == QLatin1String("ethernet") || l == QLatin1String("inproc"))
        return false;
    const QString d = driver.toLower();
    static const char *const serialWords[] = {"rtu", "serial", "ascii", "hostlink", "ppi",
                                              "cnet", "mewtocol", "spb", "program"};
    // A word may stand anywhere in the name: "my_rtu_2" counts as serial.
    for (const char *word : serialWords) {
        if (d.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace Hmi
