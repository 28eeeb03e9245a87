#pragma once

#include "IecEvaluation.h"
#include "ReferenceProgram.h"

#include <functional>
#include <random>

// The forms whose faults are still being mended: the suite's programs leave them out until the
// mends land. Take a form out of this list once its mend has; ST_REFERENCE_EVERY_FORM=1 makes
// every form anyway, ST_REFERENCE_FORMS=<bits> the forms of those bits.
constexpr ReferenceForms kFormsAwaitingMends = 0; // none today

// Random ST programs over the integer types, REAL, BOOL and arrays of each, each statement kept
// only when the reference gives it one defined result: assignments of nested arithmetic, bit,
// shift (by counts below 0 too), conversion (of REAL past its integer too), negation and
// selection (MAX, MIN, LIMIT, SEL, MUX, MOVE, ABS) expressions of mixed types; comparisons of every pair of types and of literals at, next to and past each
// type's ends; FOR loops of every counter type with constant steps and step variables of every
// integer type no wider than the counter, bodies that change the counter, EXIT and CONTINUE; WHILE
// and REPEAT loops with EXIT and CONTINUE; CASE of single labels and ranges with and without ELSE,
// branches holding assignments of their own; array accesses
// inside and past the bounds, and elements read in every place a value is read (assignments,
// conditions, CASE selectors, FOR bounds and steps, loop bodies, function inputs, indexes of other
// arrays) through indexes inside and past the bounds; reads through pointers, held in variables
// and passed to functions that read or write through them (the same functions given the address
// itself as well, set back to none and written through, which writes nothing), BOOLs read and written
// through pointers (to relays in the main program); variables and literals given to functions' in-outs;
// a RETURN. Each variable also gets the section of a block it is declared in when
// the program is a block's body (inputs, outputs, in-outs, locals, temporaries, members of a
// structure and of the structure within it, the caller's variables reached through pointer inputs,
// which the block gives on, and pointers in locals, temporaries and outputs), a variable pointed to
// now and then declared last; statements the build must refuse are kept apart (refusals()).
class ReferenceGenerator
{
public:
    // `leftOut`: the ReferenceForm bits no statement may meet.
    explicit ReferenceGenerator(quint64 seed, ReferenceForms leftOut = formsLeftOut());

    // The forms awaiting mends, but those ST_REFERENCE_EVERY_FORM or ST_REFERENCE_FORMS ask for.
    static ReferenceForms formsLeftOut();

    ReferenceProgram generate(int statements);
    // Programs of the last generate() whose last statement the build must refuse at its line:
    // a few of the statements it tried that hold a form no type of the language takes.
    const std::vector<ReferenceProgram> &refusals() const { return m_refusals; }

private:
    int addVariable(const QString &name, IecType type);
    int input(IecType type);  // one of the program's input variables of the type
    int result(IecType type); // a new result variable
    // True when the statement is kept: the reference gives it a result and it meets no form left out.
    bool keep(ReferenceStatement statement);
    // A statement that make() gives, into a new result variable of the type; tried again until
    // the reference gives it a result.
    bool keepWithResult(IecType type, const std::function<ReferenceStatement()> &make);
    void assignLiteral(int variable, qint64 value);

    ExpressionPtr of(IecType type, int depth);
    ExpressionPtr integer(IecType type, int depth);
    ExpressionPtr bitString(IecType type, int depth);
    ExpressionPtr real(int depth);
    ExpressionPtr nearReals(int depth);
    ExpressionPtr selection(IecType type, int depth);
    ExpressionPtr negation(IecType type, int depth);
    ExpressionPtr boolean(int depth);
    ExpressionPtr constantBits(IecType type, int depth);
    ExpressionPtr conversionInto(IecType type, int depth);
    ExpressionPtr count(IecType type);
    ExpressionPtr variableOf(IecType type);
    ExpressionPtr literal(IecType type);
    ExpressionPtr untyped(qint64 value, bool hex = false);
    // A hex literal past the signed range of 16 or 32 bits: 16#8000 to 16#FFFF, 16#80000000 to 16#FFFFFFFF.
    ExpressionPtr hexPastSignedRange();
    qint64 edgeValue(IecType type, bool pastEnds);

    bool assignment();
    bool condition();
    bool forLoop();
    bool arrayAccess();
    bool caseOf();
    bool conditionalLoop();
    // p := ADR(x); r := p^ for a variable or an array element (by a constant index inside it) x of a
    // number type, p a pointer of the program's.
    bool pointerRead();
    // r := InOut_T(io := x) for a variable x of any type T but STRING, which the function writes, or a
    // literal, by name or by position.
    bool inOutCall();
    // A STRING written with a literal or a CONCAT and its LEN read (s := 'ab'; r := LEN(s)), or a
    // literal or STRING variable given to a function's STRING input that returns its LEN, by name or
    // by position; lengths at, next to and past each STRING's.
    bool textStatement();
    TextOperand textOperand(int bytes);
    int edgeLength(int bytes);
    QString textOfLength(int length);
    // p := ADR(a[i]); p := p + n * SIZEOF(a[i]) (or SIZEOF(T), SIZEOF(p^), backwards too); r := p^ for an
    // array of any element type, the element reached another of the array.
    bool pointerStep();
    // IF v = n THEN RETURN; END_IF; (or <>) somewhere after the statement `from`, v a program
    // input and n the value it starts at.
    void returnSomewhere(size_t from);
    // A statement of a form no type takes, tried for the refusals: a BOOL beside a number, alone
    // in arithmetic or ordered, REAL arithmetic with an integer (MOD of it), a condition that is
    // no BOOL, a constant past its type.
    void illFormed();
    // Keeps the statement, or drops it with its result variable, the program's last.
    void keepOrDropTarget(ReferenceStatement statement);
    ExpressionPtr variableNamed(int variable);
    // A quotient or remainder of a variable of the type by an input of the type that holds 0; none
    // where no input does.
    ExpressionPtr quotientByZero(IecType type);
    ExpressionPtr element(IecType type, int depth);
    int anyArray(IecType type);  // an array of the type, or -1

    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    bool chance(int percent) { return pick(100) < percent; }
    IecType anyInteger() { return iec::kIntegerTypes[pick(9)]; }
    IecType anyNumber() { return chance(12) ? IecType::Real : anyInteger(); }

    ReferenceForms m_leftOut;
    std::mt19937_64 m_random;
    // Draws what a seed's statements never depend on, so that a seed keeps its program.
    std::mt19937_64 m_layout;
    ReferenceProgram m_program;
    std::vector<ReferenceProgram> m_refusals;
    std::unique_ptr<ReferenceState> m_state;
    int m_nextRegister = 0;
    int m_nextBit = 0;
};
