#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QHash>
#include <QString>

#include <vector>

// Constant operands: variables of kind Constant with an empty name whose address text is
// the value as the IL writes it ("K" and an integer, a decimal text, "0"/"1", a real text).
PLC_VAR_PTR makeIntConstant(qint64 value, qint32 kind);
PLC_VAR_PTR makeConstantFromText(const QString &text, qint32 kind);
PLC_VAR_PTR makeRealConstant(double value, qint32 kind);
// A STRING constant of its literal as ST writes it, quotes and escapes included ('it$'s').
PLC_VAR_PTR makeStringConstant(const QString &literal);
QString realLiteralText(double value);
// The literal operand a named constant of the PLC (type Const) stands for: its value read as an
// integer or REAL literal; null when the value is neither.
PLC_VAR_PTR namedConstantOperand(const PLC_Var &constant);
qint64 constIntValue(const PLC_VAR_PTR &variable);
// An operand as ST names it in a message: a variable by its name, an integer constant by its value
// (-1, not the IL's K-1), another constant by its text.
QString operandLabel(const PLC_VAR_PTR &operand);
double constRealValue(const PLC_VAR_PTR &variable);
bool isBitStringKind(qint32 kind);  // BYTE, WORD or DWORD: LWORD has no instruction of its width
qint32 bitStringKindOfWidth(int bits); // BYTE for 8 bits, WORD for 16, DWORD for 32
// SINT, USINT, INT, UINT, DINT, UDINT: the integers of the machine's instructions, narrowest
// first and the signed one of a width before the unsigned, so that the first holding a range is
// the type IEC's implicit widening gives it.
const std::vector<qint32> &integerKindsNarrowestFirst();
// The first of them whose range holds low..high; Invalid where none does.
qint32 narrowestIntegerKindHolding(qint64 low, qint64 high);
// A value cut to the width of an integer kind, read back signed or unsigned as the kind is.
qint64 atWidth(qint64 value, qint32 kind);

// Bit offset and type of a member (STRUCT member, or ARRAY element "ARRAY<i>") inside a type;
// a REFERENCE TO type is looked through.
qint64 memberOffset(const PLC_DataType &type, const QString &member, PLC_DataType &memberType, bool &found);
// Bit size of one ARRAY element; 0 for a type without elements.
qint64 elementBits(const PLC_DataType &type);

// The move instruction of a value of each elementary kind ("SET" for BOOL); kinds without one are absent.
const QHash<qint32, QString> &moveMnemonicTable();
