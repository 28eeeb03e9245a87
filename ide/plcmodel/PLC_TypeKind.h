#pragma once

#include <QtGlobal>

// Kind codes of PLC data types: the one enumeration of them for the IDE, the
// compiler library and the virtual machine, which asks its operands for a
// kind. They travel as plain integers in files and on the wire.
namespace PLC_TypeKind {
enum : qint32 {
    Const = 0,
    Bool = 1,
    Byte = 2,
    Sint = 3,
    Usint = 4,
    Word = 5,
    Dword = 6,
    Lword = 7,
    Int = 8,
    Uint = 9,
    Dint = 10,
    Udint = 11,
    Lint = 12,
    Ulint = 13,
    Real = 14,
    Lreal = 15,
    Bcd = 16,
    String = 17,
    POperand = 18,
    Kn = 19,
    Time = 32,
    Date = 33,
    Tod = 34,
    Dt = 35,
    Pointer = 36,
    Reference = 37,
    Array = 127,
    Struct = 128,
    Enum = 129,
    Deref = 0xfffd,
    Wildcard = 0xfffe,
    Invalid = 0xffff,
};

// Kinds listed in the enumeration above; the traits table below has one row for each.
constexpr int kKindCount = 32;

// How the machine's instructions move and compute a value of a kind: SET for a bit, the byte
// move, the word (MOV, ADD), double-word (DMOV, DADD) or floating (DEMOV, EADD) forms, the
// string move, or none for a kind no instruction takes whole.
enum class InstructionForm : quint8 { None, Bit, Byte, Word, DoubleWord, Floating, Text };

struct KindTraits
{
    qint32 kind;
    qint32 bits;      // standard width; 0 where the declaration gives it
    bool isSigned;    // an integer whose top bit is its sign
    bool integer;     // SINT to ULINT
    bool floating;    // REAL, LREAL
    bool bitString;   // BYTE to LWORD
    InstructionForm form;
    bool temporal;    // TIME, DATE, TIME_OF_DAY, DATE_AND_TIME
};

namespace traits_rows {
using F = InstructionForm;
// clang-format off
inline constexpr KindTraits kRows[] = {
    //  kind        bits  signed integer floating bitString form  temporal
    {Const,          0, false, false, false, false, F::None, false},
    {Bool,           1, false, false, false, false, F::Bit, false},
    {Byte,           8, false, false, false, true,  F::Byte, false},
    {Sint,           8, true,  true,  false, false, F::Byte, false},
    {Usint,          8, false, true,  false, false, F::Byte, false},
    {Word,          16, false, false, false, true,  F::Word, false},
    {Dword,         32, false, false, false, true,  F::DoubleWord, false},
    {Lword,         64, false, false, false, true,  F::None, false},
    {Int,           16, true,  true,  false, false, F::Word, false},
    {Uint,          16, false, true,  false, false, F::Word, false},
    {Dint,          32, true,  true,  false, false, F::DoubleWord, false},
    {Udint,         32, false, true,  false, false, F::DoubleWord, false},
    {Lint,          64, true,  true,  false, false, F::None, false},
    {Ulint,         64, false, true,  false, false, F::None, false},
    {Real,          32, false, false, true,  false, F::Floating, false},
    {Lreal,         64, false, false, true,  false, F::None, false},
    {Bcd,           16, false, false, false, false, F::Word, false},
    {String,      1024, false, false, false, false, F::Text, false},
    {POperand,       0, false, false, false, false, F::None, false},
    {Kn,            32, false, false, false, false, F::None, false},
    {Time,          32, false, false, false, false, F::DoubleWord, true},
    {Date,          32, false, false, false, false, F::DoubleWord, true},
    {Tod,           32, false, false, false, false, F::DoubleWord, true},
    {Dt,            32, false, false, false, false, F::DoubleWord, true},
    {Pointer,       32, false, false, false, false, F::DoubleWord, false},
    {Reference,     32, false, false, false, false, F::None, false},
    {Array,          0, false, false, false, false, F::None, false},
    {Struct,         0, false, false, false, false, F::None, false},
    {Enum,          32, false, false, false, false, F::None, false},
    {Deref,          0, false, false, false, false, F::None, false},
    {Wildcard,       0, false, false, false, false, F::None, false},
    {Invalid,        0, false, false, false, false, F::None, false},
};
// clang-format on

constexpr bool eachKindOnce()
{
    for (const KindTraits &a : kRows) {
        int seen = 0;
        for (const KindTraits &b : kRows)
            seen += a.kind == b.kind ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kKindCount, "one traits row per kind");
static_assert(eachKindOnce(), "a kind has more than one traits row");
} // namespace traits_rows

// The traits of a kind; those of Invalid for a code that names no kind.
constexpr const KindTraits &traits(qint32 kind)
{
    for (const KindTraits &row : traits_rows::kRows) {
        if (row.kind == kind)
            return row;
    }
    return traits(Invalid);
}

constexpr bool isSignedInteger(qint32 kind)
{
    return traits(kind).isSigned;
}

constexpr bool isUnsignedInteger(qint32 kind)
{
    return traits(kind).integer && !traits(kind).isSigned;
}

constexpr bool isBitString(qint32 kind)
{
    return traits(kind).bitString;
}

// The integers and bit strings of every width: the values an integer constant keeps its type in.
constexpr bool isIntegerOrBitString(qint32 kind)
{
    return traits(kind).integer || traits(kind).bitString;
}

// BOOL, the integers, bit strings, REALs and BCD: the values arithmetic and comparison compute with.
constexpr bool isNumberOrBool(qint32 kind)
{
    const KindTraits &t = traits(kind);
    return kind == Bool || t.integer || t.bitString || t.floating || kind == Bcd;
}

constexpr bool isTemporal(qint32 kind)
{
    return traits(kind).temporal;
}

constexpr bool isPointerOrReference(qint32 kind)
{
    return kind == Pointer || kind == Reference;
}

// The integers and bit strings of 8 to 32 bits, which the byte, word and double-word
// instructions compute: a FOR counts with them, an index and a range are one of them.
constexpr bool isMachineInteger(qint32 kind)
{
    const KindTraits &t = traits(kind);
    return (t.integer || t.bitString) && t.bits >= 8 && t.bits <= 32;
}

// Arrays and structures: their values are laid out by their declarations, which their kind and
// length alone do not tell apart.
constexpr bool isContainer(qint32 kind)
{
    return kind == Array || kind == Struct;
}
}
