#pragma once

#include "ReferenceProgram.h"

#include <optional>
#include <vector>

// Forms a statement may meet, told apart so that one whose fault is still being mended can be
// left out of the suite's programs for that while (see ReferenceGenerator).
enum class ReferenceForm : quint64 {
    ByteArrayLastElementByVariableIndex = 1ull << 0, // a one-byte element at an even-length array's end
    UnsignedCounterFallingStep = 1ull << 1,          // FOR over an unsigned counter with a negative step variable
    Selection = 1ull << 2,                           // MAX, MIN, LIMIT, SEL, MUX
    UnsignedNegation = 1ull << 3,                    // the unary minus of an unsigned integer
    ReadOutsideBitOrByteArray = 1ull << 4,           // a BOOL or one-byte element read through an index outside
    BoolArrayElementByVariableIndex = 1ull << 5,     // a BOOL element reached through a variable index
    MoveFunction = 1ull << 6,                        // MOVE of any operand
    AbsOfUnsignedOrConstant = 1ull << 7,             // ABS of an unsigned integer or of constants alone
    NegatedConstantPastItsPlace = 1ull << 17,        // a negated constant its place cannot hold: -(-2147483648) into DINT
    ConstantConvertedToReal = 1ull << 18,            // UINT_TO_REAL(16#FFFF) and the like
    RealEqualityOfNearValues = 1ull << 20,           // REAL = or <> of values a millionth or less of their size apart
    RealConstantArithmetic = 1ull << 22,             // REAL arithmetic of constants alone: (-2.5) / 1.5 + 1.0
    RealEqualityOfNearConstants = 1ull << 23,        // REAL = or <> of near constants alone: 1.0 = 1.0000004
    BitStringArithmetic = 1ull << 24,                // arithmetic of a bit string with its own type or a literal: w + 1
    IntegerBitOperand = 1ull << 27,                  // AND, OR, XOR or a shift of a typed integer: i AND w, SHL(i, 1)
    IntegerBesideReal = 1ull << 26,                  // an integer computed at run time beside a REAL: r * i, ud / r
    SelectionOfMixedTypes = 1ull << 29,              // a bit string beside an integer or a literal past it, or REAL beside an integer, in a selection
    HexLiteralPastItsKind = 1ull << 28,            // a hex literal past the signed range of its bits: 16#FFFE, 16#FFFFFFFF
    IntegersOfNoCommonType = 1ull << 19,             // a sum, difference or product of integers no type of 32 bits holds both of: d + ud
    ValueIntoAnotherType = 1ull << 31,               // a value stored into or converted by a type that does not hold all of its type's: u := i
    BitStringBesideOtherType = 1ull << 30,           // arithmetic of a bit string beside another type, NEG or ABS of one: w * i, -bt
    ConstantBesideReal = 1ull << 32,                 // an integer literal or typed integer constant beside a REAL: r * 2
    BoolConstantBesideNumber = 1ull << 33,           // a BOOL constant beside an integer: i + TRUE, i * (5 > 3)
    SignedIntegerNot = 1ull << 34,                   // NOT of a signed integer computed at run time: NOT i
    RealIntoWideInteger = 1ull << 35,                // a REAL stored into an integer of 32 bits: d := r
    IntegerIntoReal = 1ull << 36,                    // an integer computed at run time stored into a REAL: r := i
    PointerRead = 1ull << 38,                        // a variable read through a pointer to it: p := ADR(x); r := p^
    PointerToElement = 1ull << 39,                   // an array element read through a pointer to it: p := ADR(a[1])
    PointerToFunction = 1ull << 49,                  // a pointer variable given to a function that reads through it
    AddressToFunction = 1ull << 50,                  // the address itself given to that function: f(pt := ADR(x))
    PointerWrittenThrough = 1ull << 51,              // a pointer variable given to a function that writes through it
    PointerStepBySizeof = 1ull << 52,                // a pointer to an element moved by SIZEOF to another: p := p + 2 * SIZEOF(a[1])
    TextWritten = 1ull << 53,                        // a STRING written with a literal or a CONCAT, then its LEN read: s := 'ab'
    TextToFunction = 1ull << 54,                     // a STRING literal or variable given to a function's STRING input
    RefusedText = 1ull << 55,                        // a STRING literal, or a STRING variable, longer than its place holds
    BoolThroughPointer = 1ull << 25,                 // a BOOL read or written through a pointer: to a relay as the main program's
    NullPointerWrite = 1ull << 56,                   // a write through a pointer set back to none: p := 0; p^ := 5
    InOutGivenVariable = 1ull << 57,                 // a variable given to a function's in-out, which the function writes
    InOutGivenLiteral = 1ull << 58,                  // a literal given to a function's in-out: f(io := 5)
    RealPastItsInteger = 1ull << 40,                 // a REAL computed at run time past the integer it goes to: d := REAL_TO_DINT(3.0E9)
    NegativeShiftCount = 1ull << 41,                 // a shift or rotation by a count below 0 computed at run time
    DivisionByZero = 1ull << 42,                     // a quotient by zero computed at run time: i := j / k, k = 0
    InfiniteReal = 1ull << 44,                       // a REAL computed at run time past its range: r * 1.0E38, held infinite
    DivisionByZeroInCondition = 1ull << 45,          // a quotient by zero in a condition, a CASE selector, a FOR bound or step
    RealNan = 1ull << 46,                            // a REAL computed at run time that is no number: inf - inf
    UnsignedModuloByZero = 1ull << 47,               // MOD of an unsigned integer by a zero computed at run time
    NegativeConstantShiftCount = 1ull << 48,         // a shift or rotation by a constant below 0: SHL(w, -1)
    Return = 1ull << 43,                             // RETURN: IF v = 3 THEN RETURN; END_IF;
    // What a refused statement holds that no type of the language takes:
    RefusedBoolMix = 1ull << 8,            // a BOOL operand beside a number, two BOOLs ordered: b < TRUE
    RefusedBitOperand = 1ull << 9,         // AND, OR, XOR, NOT or a shift of a number no bit string of the width holds
    RefusedArithmeticOperand = 1ull << 10, // arithmetic, NEG or ABS of a BOOL
    RefusedNoCommonType = 1ull << 11,      // a quotient of integers no type of 32 bits holds both of (DINT and UDINT)
    RefusedNarrowing = 1ull << 12,         // a value stored into a type of fewer bits, without a conversion
    RefusedRealMix = 1ull << 13,           // a REAL into a narrower integer, an integer constant into REAL
    RefusedRealModulo = 1ull << 37,        // MOD of a REAL computed at run time
    RefusedSelection = 1ull << 14,         // operands of a selection no one type holds, a selector of the wrong type, MAX of BOOL
    RefusedConstant = 1ull << 15,          // a constant its type or place cannot hold
    RefusedCondition = 1ull << 16,         // a condition or CASE selector of the wrong type
    RefusedWiderStep = 1ull << 21,         // a FOR step variable wider than the counter
};
// A set of forms, one bit each.
using ReferenceForms = quint64;


// The places a statement reads a value in: each must meet reads outside an array.
enum class ReadPlace : unsigned {
    Assignment = 1u << 0,      // the value assigned to a variable or an element
    IfCondition = 1u << 1,
    CaseSelector = 1u << 2,
    ForBound = 1u << 3,        // a FOR's start or end
    ForStep = 1u << 4,
    WhileCondition = 1u << 5,
    RepeatCondition = 1u << 6,
    LoopBody = 1u << 7,        // an assignment in a WHILE or REPEAT body, the loop going on
    FunctionInput = 1u << 8,   // an input of a standard function, wherever the call is
    Index = 1u << 9,           // the index of another array, read or written
    BlockInput = 1u << 10,     // an input of the block the program is the body of, given by its caller
};

// The values of a program's variables and arrays while the reference runs it. A variable whose
// value the language leaves open (a FOR counter stepped past its type's end) is not known.
// The machine's operation error codes: an operand or destination refused (an index outside its
// array), an integer division by zero.
constexpr int kBadOperandError = 6706;
constexpr int kDivisionByZeroError = 6705;

struct ReferenceState
{
    explicit ReferenceState(const ReferenceProgram &program);

    std::vector<qint64> values;
    std::vector<bool> known;
    std::vector<std::vector<qint64>> arrays;
    std::vector<QString> texts;
    int operandErrors = 0;  // operation errors: accesses through an index outside the array, divisions by zero
    // The operation error code of the last division by zero and operandErrors just after it.
    int lastDivisionError = 0;
    int errorsAtLastDivision = 0;
    bool returned = false;  // a RETURN ended the run of the statements
    // The code of a division by zero computed at run time in the statement read last, 0 for none.
    mutable int divisionByZero = 0;

    // The code the machine's last operation error leaves (6706 an index outside), 0 for none.
    int lastErrorCode() const;
    mutable ReferenceForms forms = 0; // the ReferenceForm bits of what ran, noted while expressions are read
    mutable unsigned readsOutside = 0; // the ReadPlace bits of the reads outside an array that ran
};

// Runs a program by IEC 61131-3's rules, written apart from the compiler and the machine:
// integers compute in the narrowest type that holds both operands and wrap in its width (a bit
// string beside its own type or a literal computes as the unsigned integer of its width; beside
// another type the operator's overload that scores best by the type check computes it, as it
// does the sum, difference and product of integers no one type holds, whose quotient is
// refused), a literal is exact until its context types it, shifts by the width or more leave 0 and
// rotations go modulo the width, conversions cut to the target's width from their argument's own
// type, as does a value stored into a type of at least its bits (a REAL rounds to the
// nearest integer, halves away from zero), comparisons compare the numbers (two REAL are equal
// within the machine's tolerance of four units of the last place), REAL computes in single precision
// and an integer beside a REAL (in + - * / and comparisons) is first converted to the REAL of its
// value; a BOOL computed at run time beside a number is refused (it converts into no number), a
// BOOL constant there is the integer of its value; the unary minus keeps its operand's type; the
// selection functions take the narrowest type that holds all their operands (a bit string beside
// integers as the unsigned integer of its width, integers beside a REAL as the REAL of their
// values). An index outside its array reaches nothing: a value read there stops the statement
// that reads it where it is read, which then takes no effect (an assignment stores nothing, an IF
// or CASE takes no branch, a FOR is not entered, a
// WHILE or REPEAT ends, a call is not made). A division by zero computed at run time raises the
// machine's operation error and stops its statement as such a read does; MOD by 0 gives 0. A REAL
// past its range is the infinity, one that is no number a NaN, which equals and orders with
// nothing. Where a program has no one result (an operand no type holds) the statement is
// undefined; a constant its target cannot hold is refused, as the build must refuse it.
class IecEvaluation
{
public:
    // Outside: a read outside an array stopped the statement (within a statement only).
    enum class Outcome { Done, Refused, Undefined, Outside };

    explicit IecEvaluation(const ReferenceProgram &program) : m_program(program) {}

    Outcome run(ReferenceState *state) const;
    // The program as a block's body called `calls` times: its temporaries start at 0 in each
    // call, every other variable and the arrays keep their values from the call before.
    Outcome runCalls(ReferenceState *state, int calls) const;
    Outcome execute(const ReferenceStatement &statement, ReferenceState *state) const;

    struct Value
    {
        qint64 value;
        IecType type;
        // Of an untyped constant the build folded from typed ones: the kind it gave it, which a
        // call's pin then takes or converts (Untyped: the kind its value gives it).
        IecType foldedKind = IecType::Untyped;
    };
    // The expression's value; context is the type its place gives an untyped bit operand.
    std::optional<Value> evaluate(const ExpressionPtr &expression, IecType context, const ReferenceState &state,
                                  Outcome *why) const;
    // Literals, operators, conversions and calls of them alone that the build folds into a
    // constant, which the type check then takes by its value: an integer conversion (an untyped
    // constant into REAL too), a selection of integers, MOVE and ABS; not a conversion from REAL.
    // An expression that reads a variable is computed at run time, even where no value of it
    // changes the result (a comparison with a constant past the variable's type, b OR TRUE).
    bool foldsToConstant(const ExpressionPtr &expression, const ReferenceState &state) const;

private:
    // execute() without its judgement of a division by zero.
    Outcome executeStatement(const ReferenceStatement &statement, ReferenceState *state) const;
    std::optional<Value> binary(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                Outcome *why) const;
    std::optional<Value> overloadArithmetic(const QString &op, const Value &l, bool lConstant, const Value &r,
                                            bool rConstant, const ReferenceState &state, Outcome *why) const;
    std::optional<Value> boolBesideNumber(const ReferenceExpression &e, Value *l, Value *r, const ReferenceState &state,
                                          Outcome *why) const;
    std::optional<Value> shift(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                               Outcome *why) const;
    std::optional<Value> conversion(const ReferenceExpression &e, const ReferenceState &state, Outcome *why) const;
    // A function's operands take no type from the call's place.
    std::optional<Value> call(const ReferenceExpression &e, const ReferenceState &state, Outcome *why) const;
    std::optional<Value> negation(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                  Outcome *why) const;
    // A value a statement reads at the place: none with *why set, Outside where a read outside
    // an array stopped the statement there. The forms no type takes are still told Refused, as
    // the build refuses the statement whatever it reads at run time.
    std::optional<Value> read(const ExpressionPtr &expression, IecType context, ReadPlace place,
                              const ReferenceState &state, Outcome *why) const;
    std::optional<Value> element(const ReferenceExpression &e, const ReferenceState &state, Outcome *why) const;
    // The element's place in its array for the index, or none outside it; the forms met noted.
    std::optional<size_t> slot(const ReferenceArray &a, const ExpressionPtr &indexExpression, const Value &index,
                               const ReferenceState &state) const;
    // The value stored into a variable of `type`, or none with *why set.
    std::optional<qint64> assigned(const ExpressionPtr &expression, IecType type, ReadPlace place,
                                   const ReferenceState &state, Outcome *why) const;
    Outcome forLoop(const ReferenceStatement &s, ReferenceState *state) const;
    Outcome caseOf(const ReferenceStatement &s, ReferenceState *state) const;
    Outcome conditionalLoop(const ReferenceStatement &s, ReferenceState *state) const;
    // The condition's truth, or none with *why set.
    std::optional<bool> truth(const ExpressionPtr &condition, ReadPlace place, const ReferenceState &state,
                              Outcome *why) const;

    const ReferenceProgram &m_program;
    // While a statement's part is read: its place (none for a check of types alone), whether a
    // read outside an array was met, and how deep in calls and indexes the reading is.
    mutable unsigned m_place = 0;
    mutable bool m_outside = false;
    mutable int m_inCalls = 0;
    mutable int m_inIndexes = 0;
};
