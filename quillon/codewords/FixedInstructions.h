#pragma once

#include "CodeWords.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

// The fixed instructions: every code word the assembler writes for a
// mnemonic of its own (the catalogue's instructions, blocks and functions
// take their codes from the catalogue). One row per code and operand form;
// a mnemonic has a row for each form it is written in.
namespace CodeWord {

enum class OperandForm : quint8 {
    None,            // the code word alone
    BitAddress,      // the bare bit address of a bit device
    BitOperand,      // one two-word bit operand: a data-register bit, indirect, indexed or block variable
    Element,         // one four-word element operand #n[i]
    TimerConstant,   // timer n added to the code; the 32-bit preset in two bare words
    TimerRegister,   // timer n added to the code; the preset register
    CounterConstant, // counter n added to the code; the 32-bit preset in two bare words
    CounterRegister, // counter n added to the code; the preset register
    ResetNumber,     // one bare word: the timer or counter tag with n
    RegisterNumber,  // the register number itself in two register-tagged words
    Level,           // one bare word: the nesting level
    Jump,            // the condition operand, then the distance in code words as a constant
    CallFrame,       // seven constants, the seventh counting the arguments that follow
    BlockCall,       // the FB call-frame code, then `operands` constants
    Operands,        // `operands` general operands
    Pointers,        // `operands` pointer operands
    Conversion,      // two type constants, then the source and the destination
};
constexpr int OperandFormCount = int(OperandForm::Conversion) + 1;

struct FixedInstruction
{
    quint16 code = 0;
    const char *mnemonic = nullptr;
    OperandForm form = OperandForm::None;
    quint8 operands = 0;     // of the BlockCall, Operands and Pointers forms
    quint16 pulseCode = 0;   // the code of its pulse form, 0 without one
};

namespace Detail {
using F = OperandForm;

struct Named
{
    int code;
    const char *mnemonic;
};

// Bit instructions: direct, extended and offset forms.
constexpr Named kContacts[] = {
    {Ld, "LD"}, {Ldi, "LDI"}, {And, "AND"}, {Ani, "ANI"}, {Or, "OR"}, {Ori, "ORI"},
    {Ldp, "LDP"}, {Ldf, "LDF"}, {Andp, "ANDP"}, {Andf, "ANDF"}, {Orp, "ORP"}, {Orf, "ORF"},
};
// Bit outputs: direct and extended forms.
constexpr Named kOutputs[] = {{Out, "OUT"}, {Set, "SET"}, {Rst, "RST"}, {Pls, "PLS"}, {Plf, "PLF"}};

constexpr FixedInstruction single(int code, const char *m, int pulse = 0)
{
    return {quint16(code), m, F::None, 0, quint16(pulse)};
}
constexpr FixedInstruction with(int code, const char *m, F form, int operands = 0)
{
    return {quint16(code), m, form, quint8(operands), 0};
}

constexpr FixedInstruction kOthers[] = {
    with(OutTimerConst, "OUT", F::TimerConstant),
    with(OutTimerReg, "OUT", F::TimerRegister),
    with(OutCounterConst, "OUT", F::CounterConstant),
    with(OutCounterReg, "OUT", F::CounterRegister),
    with(RstTimerCounter, "RST", F::ResetNumber),
    with(RstRegister, "RST", F::RegisterNumber),

    single(End, "END"), single(Sret, "SRET"), single(Fbret, "FBRET"), single(Iret, "IRET"),
    single(Ei, "EI"), single(Di, "DI"), single(Fend, "FEND"), single(Wdt, "WDT", Wdt + PulseFlag),
    single(Ret, "RET"), single(Anb, "ANB"), single(Orb, "ORB"), single(Mps, "MPS"),
    single(Mrd, "MRD"), single(Mpp, "MPP"), single(Inv, "INV"), single(Nop, "NOP"),
    single(Mep, "MEP"), single(Mef, "MEF"),

    with(Mcr, "MCR", F::Level),
    with(Jmp, "JMP", F::Jump),
    with(Jmpn, "JMPN", F::Jump),
    with(CallFc, "FC", F::CallFrame),
    with(CallFb, "FB", F::CallFrame),
    with(StdFbCall, "__STDFBCALL", F::BlockCall, 2),
    with(FbCall, "__FBCALL", F::BlockCall, 1),
    with(Lea, "LEA", F::Operands, 3),
    with(Adr, "ADR", F::Operands, 2),
    with(Ldrb, "LDRB", F::Pointers, 2),
    with(Ldrsb, "LDRSB", F::Pointers, 2),
    with(AnyTo, "ANYTO", F::Conversion),
};

constexpr std::size_t kRowCount = 3 * std::size(kContacts) + 2 * std::size(kOutputs) + std::size(kOthers);

constexpr std::array<FixedInstruction, kRowCount> makeRows()
{
    std::array<FixedInstruction, kRowCount> rows{};
    std::size_t i = 0;
    for (const Named &c : kContacts)
        rows[i++] = {quint16(c.code), c.mnemonic, F::BitAddress, 0, 0};
    for (const Named &c : kContacts)
        rows[i++] = {quint16(c.code + ContactExtendedDelta), c.mnemonic, F::BitOperand, 0, 0};
    for (const Named &c : kContacts)
        rows[i++] = {quint16(c.code + ContactOffsetDelta), c.mnemonic, F::Element, 0, 0};
    for (const Named &o : kOutputs)
        rows[i++] = {quint16(o.code), o.mnemonic, F::BitAddress, 0, 0};
    for (const Named &o : kOutputs)
        rows[i++] = {quint16(o.code + OutputExtendedDelta), o.mnemonic, F::BitOperand, 0, 0};
    for (const FixedInstruction &row : kOthers)
        rows[i++] = row;
    return rows;
}
} // namespace Detail

constexpr std::array<FixedInstruction, Detail::kRowCount> kFixedInstructions = Detail::makeRows();

// The forms that add a timer or counter number to their code.
constexpr bool addsNumber(OperandForm form)
{
    return form == OperandForm::TimerConstant || form == OperandForm::TimerRegister
        || form == OperandForm::CounterConstant || form == OperandForm::CounterRegister;
}

// The row of a code word (for the numbered coil forms, of its high byte),
// or nullptr.
constexpr const FixedInstruction *fixedInstruction(quint16 w)
{
    for (const FixedInstruction &row : kFixedInstructions) {
        if (row.code == w || (addsNumber(row.form) && (row.code >> 8) == (w >> 8)))
            return &row;
    }
    return nullptr;
}

// The row of a mnemonic in that form, or nullptr.
inline const FixedInstruction *fixedInstruction(const char *mnemonic, OperandForm form)
{
    for (const FixedInstruction &row : kFixedInstructions) {
        if (row.form == form && std::strcmp(row.mnemonic, mnemonic) == 0)
            return &row;
    }
    return nullptr;
}

// Whether a mnemonic is written with rows of its own.
inline bool isFixedMnemonic(const char *mnemonic)
{
    for (const FixedInstruction &row : kFixedInstructions) {
        if (std::strcmp(row.mnemonic, mnemonic) == 0)
            return true;
    }
    return false;
}

} // namespace CodeWord
