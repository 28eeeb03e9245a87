#pragma once

#include <plcmodel/PLC_DataType.h>

#include <QString>

class LDSceneOwner;

// Whether an operand text fits a pin type among the variables of the
// network's block and PLC; `bound` is the type of a variable the caller
// already associates with the operand (invalid when none).
bool isOperandCompatible(const LDSceneOwner *network, const QString &text, const PLC_DataType &type,
                         const PLC_DataType &bound);
bool isLiteralCompatible(const QString &text, const PLC_DataType &type, const PLC_DataType &bound);
// AXIS_REF, HSC_REF and AXES_GROUP_REF: declared only by the hardware configuration.
bool isHardwareConfigType(const PLC_DataType &type);

// The ladder build diagnostics: names, repair hints and the one text layout.
QString ldDiagnosticCodeName(int code);
QString ldDiagnosticFixHint(int code);
// The repair hints speak of the assistant's tools and texts: without `withHint` the text is the build output's.
QString formatElementDiagnostic(int code, const QString &network, int row, int column, const QString &typeName,
                                const QString &message, const QString &severity, bool withHint = true);
