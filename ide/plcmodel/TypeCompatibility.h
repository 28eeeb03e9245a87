#pragma once

#include "PLC_DataType.h"
#include "PLC_Var.h"
#include "SourceOperand.h"

#include <QString>

#include <optional>

// Scores of every type check; call checks add them over the arguments.
namespace CompatibilityScore {
enum : int {
    Refused = 0,
    // Accepted, but part of the value is lost (a REAL's fraction): a call ranks it below any other.
    Lossy = 1,
    Implicit = 5,
    Exact = 10,
};
}

qint32 normalizeTypeKind(qint32 kind);
struct ConstantRange {
    qint64 low;
    qint64 high;
};
// The values an integer constant of an elementary kind takes; none for kinds without a fixed range.
std::optional<ConstantRange> constantRangeOf(qint32 kind);
// Whether an integer constant fits an elementary kind; kinds without a fixed range take any value.
bool inConstantRange(qint64 value, qint32 kind);
qint32 effectiveTypeKind(const PLC_DataType &type);
// The same of a variable's type, without copying the type where its kind alone tells it.
qint32 effectiveTypeKind(const PLC_Var &variable);
int checkImplicitIntegerConversion(qint32 sourceKind, qint32 targetKind, QString *note = nullptr);
int checkTypeCompatibility(const PLC_DataType &source, const PLC_DataType &target, const QString &sourceOperand,
                           QString *reason = nullptr);
int checkTypeCompatibility(const PLC_DataType &source, const PLC_DataType &target, const SourceOperand &sourceOperand,
                           QString *reason = nullptr);
QString conversionWarnings(const PLC_DataType &source, const PLC_DataType &target);
QString buildAnyToConversion(const PLC_DataType &source, const PLC_DataType &target, const QString &sourceOperand,
                             const QString &targetOperand, QString *warnings = nullptr);

bool isConstantLiteral(const QString &text);
bool isConstantOperand(const PLC_VAR_PTR &variable, const QString &text);
bool hasConstantValue(const PLC_VAR_PTR &variable);

QString typeDisplayName(const PLC_DataType &type);
QString elementTypeName(const PLC_DataType &type);
QString displayFormatName(qint32 format);
