#pragma once

#include "ReferenceProgram.h"

#include <optional>
#include <vector>

// The values of a program's variables and arrays while the reference runs it. A variable whose
// value the language leaves open (a FOR counter stepped past its type's end) is not known.
struct ReferenceState
{
    explicit ReferenceState(const ReferenceProgram &program);

    std::vector<qint64> values;
    std::vector<bool> known;
    std::vector<std::vector<qint64>> arrays;
    int operandErrors = 0;  // accesses through an index outside the array
};

// Runs a program by IEC 61131-3's rules, written apart from the compiler and the machine:
// integers compute in the narrowest type that holds both operands and wrap in its width, a
// literal is exact until its context types it, shifts by the width or more leave 0 and
// rotations go modulo the width, conversions cut to the target's width, comparisons compare
// the numbers. An index outside its array reaches nothing. Where a program has no one result
// (a division by zero while running, an operand no type holds) the statement is undefined;
// a constant its target cannot hold is refused, as the build must refuse it.
class IecEvaluation
{
public:
    enum class Outcome { Done, Refused, Undefined };

    explicit IecEvaluation(const ReferenceProgram &program) : m_program(program) {}

    Outcome run(ReferenceState *state) const;
    Outcome execute(const ReferenceStatement &statement, ReferenceState *state) const;

    struct Value
    {
        qint64 value;
        IecType type;
    };
    // The expression's value; context is the type its place gives an untyped bit operand.
    std::optional<Value> evaluate(const ExpressionPtr &expression, IecType context, const ReferenceState &state,
                                  Outcome *why) const;

private:
    std::optional<Value> binary(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                Outcome *why) const;
    std::optional<Value> shift(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                               Outcome *why) const;
    std::optional<Value> conversion(const ReferenceExpression &e, const ReferenceState &state, Outcome *why) const;
    // The value stored into a variable of `type`, or none with *why set.
    std::optional<qint64> assigned(const ExpressionPtr &expression, IecType type, const ReferenceState &state,
                                   Outcome *why) const;
    Outcome forLoop(const ReferenceStatement &s, ReferenceState *state) const;

    const ReferenceProgram &m_program;
};
