#pragma once

#include <services/common/ServicePlugin.h>

#include <QString>

#include <cstdint>

namespace Hmi {

// The OPC UA scalar kind a tag is served as.
enum class UaScalar : int {
    Boolean = 0,
    Int16 = 1,
    UInt16 = 2,
    Int32 = 3,
    UInt32 = 4,
    Float = 5,
    Double = 6,
    String = 7,
    Unsupported = 8,
};

UaScalar uaScalarForTagType(const QString &type);
const char *uaScalarName(UaScalar scalar);
// The built-in data type id (namespace 0) of a kind; Double for Unsupported.
uint32_t uaScalarDataType(UaScalar scalar);
uint32_t uaQualityStatus(const QString &quality);
// The status a write answers with for the host's outcome.
uint32_t uaWriteStatus(ExternalWriteStatus status);

} // namespace Hmi
