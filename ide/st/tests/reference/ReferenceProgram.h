#pragma once

#include "IecType.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// An ST program the reference generates and evaluates: global variables at fixed D registers
// (BOOL ones at M bits), arrays of every element type with unused words (bits) on both sides,
// and a list of statements over expression trees. Its text is what the compiler is given.
struct ReferenceExpression;
struct ReferenceState;
using ExpressionPtr = std::shared_ptr<const ReferenceExpression>;

struct ReferenceExpression
{
    enum Kind { Variable, Literal, Binary, Not, Negate, Shift, Conversion, Call, Element };
    Kind kind = Literal;
    QString op;                       // "+", "AND", "<", "SHL", ...; Call: the function, "MAX", "SEL", ...
    int variable = -1;                // Variable: the program's variable; Element: the array, args[0] the index
    qint64 value = 0;                 // Literal; a REAL as its bits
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
    // The block's section it is declared in when the program is a block's body: "VAR",
    // "VAR_TEMP", "VAR_OUTPUT", "VAR_INPUT", "VAR_IN_OUT" (the caller binds one of its own),
    // "STRUCT": a member of the block's structure `st`, kNestedMember: one of the structure within
    // it, or one of the kPointed sections: the
    // caller's, reached through the block's input p_<name> : POINTER TO the type.
    QString section = QStringLiteral("VAR");
    // A pointer (POINTER TO pointsTo, at two D registers): Untyped for a value of `type`.
    IecType pointsTo = IecType::Untyped;

    // The type as declared.
    QString typeText() const;
};

struct ReferenceArray
{
    QString name;
    IecType type;
    qint64 low;
    qint64 high;
    int address;  // D register of the first element, the M bit of a BOOL one
    // As a block's body: an in-out, which the caller binds to an array of its own.
    bool inOut;

    QString typeText() const;
    int length() const { return int(high - low + 1); }
    int words() const { return (length() * iec::bits(type) + 15) / 16; }
};

// The longest STRING, STRING[128], the type of a CONCAT.
constexpr int kLongestText = 128;

// A STRING[bytes]: bytes - 1 characters at most and the 0 byte that ends them, at D registers.
struct ReferenceText
{
    QString name;
    int bytes;
    int address;

    QString typeText() const { return QStringLiteral("STRING[%1]").arg(bytes); }
    int words() const { return (bytes + 1) / 2; }
};

// A STRING a text statement reads: a variable of the program's texts, or a literal.
struct TextOperand
{
    int text = -1;    // the program's text, or -1 for the literal
    QString literal;  // its characters, no quote among them
};

struct ReferenceStatement
{
    enum Kind { Assign, Condition, ForLoop, ArrayWrite, ArrayRead, Case, While, Repeat, PointerRead, Return, Text, InOutCall };
    Kind kind = Assign;
    // Assign, Condition, ArrayRead: the variable written; ForLoop, While, Repeat: the pass
    // counter; Case: the variable the branch taken writes its number into
    int target = -1;
    // Assign; Condition, Return: the condition; ArrayWrite: the value; ForLoop: the start; Case: the selector
    ExpressionPtr value;
    // PointerRead: in `counter` the pointer given the address of `value` (a variable, or an element
    // by a constant index), `target` read through it as `via` says; WrittenThrough writes `to` there.
    // ForLoop: the counter, end value and step; While, Repeat: the variable the body assigns
    // `value` to, and in `to` the condition that goes on (While) or ends (Repeat); Condition: in
    // `to` an ELSIF's condition, or null
    int counter = -1;
    ExpressionPtr to;
    // PointerRead: how the place is reached: through the pointer itself (p^), the pointer passed to a
    // function that reads through it, the address itself passed to that function, or the pointer
    // passed to a function that writes `to` through it and returns that value.
    // NothingWrittenThrough: the pointer set back to none (0) and `to` written through it, an
    // operation error that writes nothing, and `target` then given `to`.
    enum Via { Dereferenced, PointerToFunction, AddressToFunction, WrittenThrough, NothingWrittenThrough };
    // InOutCall: `target` given what the function of its type returns for its in-out given `to` (a
    // variable, by name or by position as byName says, or a literal): the in-out's value, the function
    // writing inOutWritten() into it.
    Via via = Dereferenced;
    // Text: the text written with the first operand or CONCAT of both, `target` then given its LEN;
    // or, `text` -1, the LEN a function of a STRING[textFunction] input returns for the operand, given
    // by name or by position (byName).
    int text = -1;
    std::vector<TextOperand> textOperands;
    int textFunction = 0;
    bool byName = false;
    // PointerRead: the element the pointer reaches once moved from `value` by `pointerStep` elements,
    // counted by SIZEOF as `sizeOf` says (null for no move).
    ExpressionPtr reached;
    int pointerStep = 0;
    enum SizeOf { OfElement, OfType, OfPointed };
    SizeOf sizeOf = OfElement;
    ExpressionPtr step;    // null: no BY
    int exitAfter = 0;     // EXIT once the pass counter reaches it
    // ForLoop, While, Repeat: CONTINUE on the pass the pass counter reaches it, before the rest of
    // the body (the EXIT test too); 0 for none
    int continueAt = 0;
    // Case: each branch's labels, a range lo..hi each (a single value has lo = hi); the last
    // branch number is the ELSE's when there is one
    std::vector<std::vector<std::pair<qint64, qint64>>> labels;
    bool hasElse = false;
    // Case: the statement each branch (the ELSE's last) runs after writing its number; null for none
    std::vector<std::shared_ptr<const ReferenceStatement>> branchStatements;
    bool bumpsCounter = false; // the body adds 1 to the counter
    int counterAfter = -1; // variable the counter's value is copied into after the loop, or -1
    // ArrayWrite, ArrayRead; ForLoop: the array the body writes the pass count into at the
    // counter, or -1
    int array = -1;
    ExpressionPtr index;
};

// A program as the body of a block of its own that a caller calls: the block's declarations and
// body (the program and its checks), what the caller declares and the statements that call it.
// A function block's instance, alone (a twin instance of its type called between its two calls) or an element of an array, is called twice; a function's
// result is the number of values that hold. The caller binds each in-out and a function's outputs to a local of its own, and gives a
// function's inputs a zero, which the body's first assignments replace.
struct ReferenceBlock
{
    QString declarations;
    QString body;
    QString callerLocals; // declarations of the caller's VAR section
    QString callerBody;
    QStringList checked;  // what each number of the checks stands for
    // Due after the calls: D<reg> holds checked.size() and D<reg + 1> holds -1; a function's
    // result is in D<reg + 2>.
    // A single instance beside its twin: D<reg + 3> holds 0 when each counted its own calls alone.
    bool twinCounted = false;
    int operandErrors = 0; // operation errors in the calls: accesses outside an array, divisions by zero
    int errorCode = 0;     // the code the last of them leaves in the machine's error word
    // The caller's locals and body are those of a function block, two instances of which the
    // caller of that calls in turn (ReferenceProgram::callerInInstances).
    bool wrapped = false;
    // False where the caller gives a block input an element outside its array: no call is made,
    // and the checks never run.
    bool called = true;
    // The members (name, type) of the structure type kMembersType whose instance `st` the block
    // declares in VAR, and of kInnerType, its member kInnerMember's type, when it has one.
    std::vector<std::pair<QString, QString>> members;
    std::vector<std::pair<QString, QString>> innerMembers;
};

inline const QString kMembersType = QStringLiteral("ReferenceMembers");
// A variable of section kNestedMember is a member of the structure of type kInnerType that the
// structure of kMembersType holds as its member kInnerMember: st.inner.x.
inline const QString kNestedMember = QStringLiteral("NESTED");
inline const QString kInnerType = QStringLiteral("ReferenceInner");
inline const QString kInnerMember = QStringLiteral("inner");
// The sections of a variable the caller holds, which the block reaches through a pointer input:
// a variable of the caller's, an element of its array, a member of its structure (of
// kMembersType, which then has the member too).
inline const QString kPointedVariable = QStringLiteral("POINTED VARIABLE");
inline const QString kPointedElement = QStringLiteral("POINTED ELEMENT");
inline const QString kPointedMember = QStringLiteral("POINTED MEMBER");
inline bool isPointed(const QString &section) { return section.startsWith(QLatin1String("POINTED")); }

// A function the program's text calls: its name, declarations, body and result type.
struct ReferenceFunction
{
    QString name;
    QString declarations;
    QString body;
    IecType result;
};

struct ReferenceProgram
{
    std::vector<ReferenceVariable> variables;
    std::vector<ReferenceArray> arrays;
    std::vector<ReferenceText> texts;
    std::vector<ReferenceStatement> statements;
    bool arraysFirst = false; // a block's arrays declared before its scalars, which then end its values
    // A function block's caller holds its instance as the element instanceLow + instanceElement of
    // an array of `instances` instances, which it calls by a constant and by a variable index; a
    // single instance when 0.
    int instances = 0;
    int instanceLow = 0;
    int instanceElement = 0;
    // As a block's body: the caller gives the block's first input an element outside its array.
    bool callInputOutside = false;
    // As a block's body: the members of the structure are spread over the elements of an array
    // of the structure, sts[0..2], in turn, instead of lying in the one structure st.
    bool membersInArray = false;
    // As a block's body: the structure (or the array of it) is an in-out, the caller's own.
    bool membersInOut = false;
    // As a block's body: the caller is itself a function block, of which the caller of that holds
    // two instances, each calling the block through instances of its own.
    bool callerInInstances = false;
    // As a block's body: what a RETURN does first, the checks and a function's result.
    QString returnChecks;
    // As a block's body: the variable declared last in its section, after the arrays too (-1 for
    // none): in VAR_TEMP the block's very last.
    int declaredLast = -1;
    // As a block's body: the caller gives each pointer input a pointer variable of its own, which
    // it has given the address, instead of the address itself.
    bool pointersHeldByCaller = false;
    // The functions the statements call, which every road builds with the program: one reading
    // through a pointer input and one writing through it, for each type pointed to so.
    std::vector<ReferenceFunction> functions() const;
    static QString readFunction(IecType type);
    static QString writeFunction(IecType type);
    static QString inOutFunction(IecType type);
    // What the in-out function writes into its in-out.
    static qint64 inOutWritten(IecType type);
    static QString textFunction(int bytes);
    QString textOperandText(const TextOperand &operand) const;
    // ADR of the variable or element, or the pointer input a block reaches the caller's through.
    QString addressText(const ExpressionPtr &place) const;
    // The block's pointer input to a variable in one of the kPointed sections.
    static QString pointerInput(const ReferenceVariable &v);
    // As a block's body: the block holds the structure (or the array of it), some variable being its member.
    bool hasOwnMembers() const;
    QString membersName() const;
    QString membersTypeText() const;

    QString declarations() const;
    // The variables and arrays as locals of a block, in their sections, without addresses.
    QString localDeclarations() const;
    // The variables and arrays as the PLC's user variables without addresses: (name, type) each.
    std::vector<std::pair<QString, QString>> userVariables() const;
    // Statements that count in D<reg> the known variables and array elements that hold their
    // due values and leave in D<reg + 1> the number of the last that does not (-1 when all do);
    // what each number checks in *checked.
    QString checks(const ReferenceState &due, int reg, QStringList *checked) const;
    // The block `name`, a FUNCTION (result INT) or a FUNCTION_BLOCK, with the checks at D<reg>;
    // none when the reference gives its calls no result.
    std::optional<ReferenceBlock> asBlock(const QString &name, bool function, int reg) const;
    QString body() const;
    QString expressionText(const ExpressionPtr &expression) const;
    QString statementText(const ReferenceStatement &statement) const;
    // A pointer read's move of its pointer by SIZEOF, empty where it makes none.
    QString pointerStepText(const ReferenceStatement &statement) const;
    // A loop's CONTINUE, a CASE branch's own statement: empty where the statement has none.
    QString continueText(const ReferenceStatement &statement) const;
    QString branchText(const ReferenceStatement &statement, size_t branch) const;
    // What an array read leaves in its target when the index reaches nothing.
    static qint64 untouched(IecType type);
    // The D registers the program's variables and arrays take, the words beside each array included.
    int firstRegister() const;
    int lastRegister() const;
};
