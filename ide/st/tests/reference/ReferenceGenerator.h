#pragma once

#include "IecEvaluation.h"
#include "ReferenceProgram.h"

#include <functional>
#include <random>

// Random ST programs over the integer types, BOOL and arrays, each statement kept only when the
// reference gives it one defined result: assignments of nested arithmetic, bit, shift and
// conversion expressions of mixed types; comparisons of every pair of types and of literals at,
// next to and past each type's ends; FOR loops of every counter type with constant and variable
// steps, bodies that change the counter and EXIT; array accesses inside and past the bounds.
class ReferenceGenerator
{
public:
    explicit ReferenceGenerator(quint64 seed);

    ReferenceProgram generate(int statements);

private:
    int addVariable(const QString &name, IecType type);
    int input(IecType type);  // one of the program's input variables of the type
    int result(IecType type); // a new result variable
    void keep(ReferenceStatement statement);
    // A statement that make() gives, into a new result variable of the type; tried again until
    // the reference gives it a result.
    void keepWithResult(IecType type, const std::function<ReferenceStatement()> &make);
    void assignLiteral(int variable, qint64 value);

    ExpressionPtr of(IecType type, int depth);
    ExpressionPtr integer(IecType type, int depth);
    ExpressionPtr bitString(IecType type, int depth);
    ExpressionPtr boolean(int depth);
    ExpressionPtr constantBits(IecType type, int depth);
    ExpressionPtr conversionInto(IecType type, int depth);
    ExpressionPtr count(IecType type);
    ExpressionPtr variableOf(IecType type);
    ExpressionPtr literal(IecType type);
    ExpressionPtr untyped(qint64 value, bool hex = false);
    qint64 edgeValue(IecType type, bool pastEnds);

    void assignment();
    void condition();
    void forLoop();
    void arrayAccess();

    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    bool chance(int percent) { return pick(100) < percent; }
    IecType anyInteger() { return iec::kIntegerTypes[pick(9)]; }

    std::mt19937_64 m_random;
    ReferenceProgram m_program;
    std::unique_ptr<ReferenceState> m_state;
    int m_nextRegister = 0;
    int m_nextBit = 0;
};
