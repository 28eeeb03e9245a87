/*
 * Stateless conversions from tag types, quality texts and write results to OPC UA terms. A type
 * text first becomes a UaScalar, which then selects a display name and a numeric data type id.
 * Quality and write results turn directly into status codes.
 */
#include "OpcUaTags.h"

#include "UaServer.h"

namespace Hmi {

// Case and outer blanks are ignored, so " dword " gives UInt32; empty or unknown text gives
// Unsupported.
UaScalar uaScalarForTagType(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("BOOL"))
        return UaScalar::Boolean;
    if (t == QLatin1String("INT") || t == QLatin1String("INT16"))
        return UaScalar::Int16;
    if (t == QLatin1String("UINT") || t == QLatin1String("UINT16") || t == QLatin1String("WORD"))
        return UaScalar::UInt16;
    if (t == QLatin1String("DINT") || t == QLatin1String("INT32"))
        return UaScalar::Int32;
    if (t == QLatin1String("UDINT") || t == QLatin1String("UINT32") || t == QLatin1String("DWORD"))
        return UaScalar::UInt32;
    if (t == QLatin1String("REAL") || t == QLatin1String("FLOAT") || t == QLatin1String("FLOAT32"))
        return UaScalar::Float;
    if (t == QLatin1String("LREAL") || t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT64"))
        return UaScalar::Double;
    if (t == QLatin1String("STRING"))
        return UaScalar::String;
    return UaScalar::Unsupported;
}

const char *uaScalarName(UaScalar scalar)
{
    // Indexed by enumerator value: a new UaScalar needs its entry at the same position here and in
    // the id table, and both bounds of 8 raised.
    static const char *const names[] = {"Boolean", "Int16", "UInt16", "Int32", "UInt32", "Float", "Double", "String"};
    const int i = int(scalar);
    return i >= 0 && i < 8 ? names[i] : "Unsupported";
}

uint32_t uaScalarDataType(UaScalar scalar)
{
    static const uint32_t ids[] = {1, 4, 5, 6, 7, 10, 11, 12};
    const int i = int(scalar);
    // A value outside the table gets 11, the same id as Double at index 6, so the id alone doesn't
    // reveal an unsupported type.
    return i >= 0 && i < 8 ? ids[i] : 11;
}

uint32_t uaQualityStatus(const QString &quality)
{
    const QString q = quality.trimmed().toLower();
    // Empty text counts as good, while "0" or "false" falls through to bad.
    if (q.isEmpty() || q == QLatin1String("good") || q == QLatin1String("1") || q == QLatin1String("true"))
        return UA_STATUSCODE_GOOD;
    if (q.startsWith(QLatin1String("uncertain")))
        return UA_STATUSCODE_UNCERTAINLASTUSABLEVALUE;
    return UA_STATUSCODE_BADCOMMUNICATIONERROR;
}

uint32_t uaWriteStatus(ExternalWriteStatus status)
{
    switch (status) {
    case ExternalWriteStatus::Written: return UA_STATUSCODE_GOOD;
    case ExternalWriteStatus::Denied: return UA_STATUSCODE_BADUSERACCESSDENIED;
    case ExternalWriteStatus::Busy: return UA_STATUSCODE_BADTIMEOUT;
    case ExternalWriteStatus::NotAValue: return UA_STATUSCODE_BADTYPEMISMATCH;
    case ExternalWriteStatus::OutOfRange: return UA_STATUSCODE_BADOUTOFRANGE;
    // Leaves the switch to share the final return with any value not listed.
    case ExternalWriteStatus::Failed: break;
    }
    return UA_STATUSCODE_BADCOMMUNICATIONERROR;
}

} // namespace Hmi
