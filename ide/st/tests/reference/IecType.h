#pragma once

#include <QString>

#include <optional>

// The elementary types the reference evaluates, with IEC 61131-3's ranges, widths and implicit
// widenings. Untyped is an integer literal or a constant expression of literals, which has no
// type of its own until its context gives it one. A REAL value is held as its 32 bits.
enum class IecType { Bool, Sint, Usint, Byte, Int, Uint, Word, Dint, Udint, Dword, Real, Untyped };

namespace iec {

extern const IecType kIntegerTypes[9];   // SINT..DWORD
extern const IecType kArithmeticTypes[6]; // the signed and unsigned integers, narrowest first
extern const IecType kElementTypes[11];   // every type an array or a variable may have

QString name(IecType type);
int bits(IecType type);
bool isSigned(IecType type);
bool isBitString(IecType type);
bool isInteger(IecType type);  // SINT..DWORD and an untyped literal
float real(qint64 value);       // the REAL a value of type Real holds
qint64 ofReal(float value);
// An ST constant of the type; a negative one as the plain number, which every place takes.
QString literalText(IecType type, qint64 value);
qint64 low(IecType type);
qint64 high(IecType type);
bool holds(IecType type, qint64 value);
// The value cut to the type's width and read back as the type reads it: the machine's wrap.
qint64 wrap(IecType type, qint64 value);
// The narrowest signed or unsigned integer that holds every value of both ranges.
std::optional<IecType> commonArithmeticType(qint64 lowA, qint64 highA, qint64 lowB, qint64 highB);
// True when every value of `from` is a value of `to` within one family (integers, bit strings):
// the widenings an assignment makes without a conversion.
bool widensTo(IecType from, IecType to);

} // namespace iec
