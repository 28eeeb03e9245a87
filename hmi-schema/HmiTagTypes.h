#pragma once

#include <drivers/common/HmiDriverApi.h>

#include <QString>
#include <QStringList>

namespace Hmi {

// How a value of a tag type is held: the register codec's kinds. None is the
// group of an unknown type name.
enum class TagTypeGroup { None, Bool, Int16, UInt16, Int32, UInt32, Float32, Float64, Int64, UInt64, String };

// One tag type name of the HMI: the 16-bit registers one value takes in a
// register area (0: it has no place there), its group, the name the panel
// services give it (null: none) and the value type a PLC driver is handed
// (kNoDriverType: no driver reads it).
struct TagTypeRow
{
    const char *name;
    int registers;
    TagTypeGroup group;
    const char *serviceName;
    int driverType;
};

constexpr int kNoDriverType = -1;

// The row of a type name, trimmed and ignoring case; null for an unknown name.
const TagTypeRow *findTagType(const QString &type);

TagTypeGroup tagTypeGroup(const QString &type);

// Every type name of the table, in its order.
QStringList tagTypeNames();

struct TagNumberRange
{
    double low;
    double high;
    bool whole;
};

// The values a numeric type holds; false for a type that is not numeric.
bool tagTypeNumberRange(const QString &type, TagNumberRange *range);

// The number a write of x leaves in a numeric tag of the type, as the panel holds it: not a number as 0, raised to
// the tag's minimum and then lowered to its maximum (limits the wrong way round hold every value at the maximum),
// then within the type, a whole type's to the nearest whole number (halves up) and any other to its decimals
// (below 0: every digit kept).
double tagNumberWritten(const QString &type, double x, bool hasMin, double min, bool hasMax, double max,
                        int decimals);

// Points one value takes: in a bit area 1 for BOOL and 0 for any other type;
// in a register area the row's registers, 0 for an unknown name.
int tagTypeRegisters(const QString &type, bool bitArea);

// The services' name of the type, empty for an unknown name or a type they do not name.
QString tagTypeServiceName(const QString &type);

// The driver value type of a tag type; false with the reason when no driver reads it.
bool tagTypeDriverValue(const QString &type, HmiValueType *out, QString *error);

// Whether a PLC connection occupies a serial line of the panel: a disabled one
// never does; the link decides when it names one, else the driver's name.
bool connectionLinkIsSerial(bool enabled, const QString &link, const QString &driver);

} // namespace Hmi
