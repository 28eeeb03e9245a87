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

// Arrays and structures: their values are laid out by their declarations, which their kind and
// length alone do not tell apart.
constexpr bool isContainer(qint32 kind)
{
    return kind == Array || kind == Struct;
}
}
