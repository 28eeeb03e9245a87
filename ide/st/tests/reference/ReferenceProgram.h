#pragma once

#include "IecType.h"

#include <QString>

#include <memory>
#include <vector>

// An ST program the reference generates and evaluates: global variables at fixed D registers
// (BOOL ones at M bits), arrays of INT with unused words on both sides, and a list of statements
// over expression trees. Its text is what the compiler is given.
struct ReferenceExpression;
using ExpressionPtr = std::shared_ptr<const ReferenceExpression>;

struct ReferenceExpression
{
    enum Kind { Variable, Literal, Binary, Not, Negate, Shift, Conversion };
    Kind kind = Literal;
    QString op;                       // "+", "AND", "<", "SHL", ...; the target type's name for a conversion
    int variable = -1;                // Variable: the program's variable
    qint64 value = 0;                 // Literal
    IecType type = IecType::Untyped;  // Literal: its type prefix, Untyped for none; Conversion: the source type
    IecType target = IecType::Untyped; // Conversion: the target type
    bool hex = false;                 // Literal written 16#...
    std::vector<ExpressionPtr> args;
};

struct ReferenceVariable
{
    QString name;
    IecType type;
    int address;  // the D register, or the M bit of a BOOL
};

struct ReferenceArray
{
    QString name;
    qint64 low;
    qint64 high;
    int address;  // D register of the first element
};

struct ReferenceStatement
{
    enum Kind { Assign, Condition, ForLoop, ArrayWrite, ArrayRead };
    Kind kind = Assign;
    int target = -1;     // Assign, Condition, ArrayRead: the variable written; ForLoop: the pass counter
    ExpressionPtr value; // Assign; Condition: the condition; ArrayWrite: the value; ForLoop: the start
    // ForLoop
    int counter = -1;
    ExpressionPtr to;
    ExpressionPtr step;    // null: no BY
    int exitAfter = 0;     // EXIT once the pass counter reaches it
    bool bumpsCounter = false; // the body adds 1 to the counter
    int counterAfter = -1; // variable the counter's value is copied into after the loop, or -1
    // ArrayWrite, ArrayRead; ForLoop: the array the body writes the pass count into at the
    // counter, or -1
    int array = -1;
    ExpressionPtr index;
};

struct ReferenceProgram
{
    std::vector<ReferenceVariable> variables;
    std::vector<ReferenceArray> arrays;
    std::vector<ReferenceStatement> statements;

    QString declarations() const;
    // The variables and arrays as locals of a block, without addresses.
    QString localDeclarations() const;
    QString body() const;
    QString expressionText(const ExpressionPtr &expression) const;
    QString statementText(const ReferenceStatement &statement) const;
    // The D registers the program's variables and arrays take, the words beside each array included.
    int firstRegister() const;
    int lastRegister() const;
};
