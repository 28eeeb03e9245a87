#pragma once

// The generated parser first: Qt's keyword macros (emit, METHOD) would break its declarations.
#include "STBaseVisitor.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>
#include "StCallArguments.h"
#include "StDiagnostic.h"
#include "TempFrameMark.h"
#include "TypeMemberRecord.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class PLC;
class PLCFun;
class ProjectLookup;
class userfunbase;
struct userFunInfo;
struct CaseEntry;
struct CaseDispatch;

namespace antlr4 {
class BufferedTokenStream;
class Token;
}

// One structured statement open while its body is lowered: counts the statements that enclose
// the code being generated.
class NestingLevel
{
public:
    explicit NestingLevel(int &depth) : m_depth(depth) { ++m_depth; }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;

private:
    int &m_depth;
};

// The reference being resolved by resolveVariable: where it starts, the constant bit
// offset and the index register accumulated so far, and the type reached.
struct VarAccessPath
{
    PLC_VAR_PTR base;
    qint64 constOffset = 0;
    PLC_VAR_PTR indexRegister;
    PLC_DataType type;
    bool indirect = false;
    bool indexed = false;
    bool isFbInstance = false;
    QString instanceName;
    std::shared_ptr<userFunInfo> fbInstance;
    qint32 memberKind = -1;  // the variable kind of the instance member passed through, if any
    QString instanceArray;    // an array of instances named, its index not yet read
    PLC_VAR_PTR instanceIndex; // a variable index into the elements of fbInstance's array
    // The place the statement writes (or only measures), not a value it reads: an element
    // outside its array takes nothing there, the statement still runs.
    bool place = false;
    // Flags set at run time where an index lies outside its array's bounds, until the address is
    // formed: a value read there leaves the statement, a place written points nowhere.
    std::vector<PLC_VAR_PTR> outOfBounds;
};

// What a statement does where a value it reads lies outside its array: it takes no effect, and
// goes past all it would do. Each statement being compiled holds one; statements nest.
struct StatementExit
{
    QString label;  // made when a read first needs it
};

// The ST compiler: a visitor over the parse tree of one program organisation unit that
// turns declarations into variables and statements into IL lines, with temporary
// registers of the target PLC. One object serves exactly one text.
class ILCodeGenerator : public STBaseVisitor
{
    Q_DECLARE_TR_FUNCTIONS(ILCodeGenerator)

public:
    ILCodeGenerator(ProjectLookup *project, PLC *plc, const QString &pouPath, int lineOffset, bool generateCode);
    ~ILCodeGenerator() override;

    ILCodeGenerator(const ILCodeGenerator &) = delete;
    ILCodeGenerator &operator=(const ILCodeGenerator &) = delete;

    // Configuration, before the visit.
    void setVariables(std::vector<PLC_VAR_PTR> variables);
    void setDiagnosticsMode(bool on);
    void setTokenStream(antlr4::BufferedTokenStream *stream) { tokenStream = stream; }

    // Visits the tree of one text. Nothing thrown during the visit (a broken catalogue entry,
    // exhausted memory) leaves the compiler: it becomes an error of the compile, and the
    // result is false when the compile has failed.
    bool compileTree(antlr4::tree::ParseTree *root);

    // The visit goes straight to the visit function of a node's rule, and the children's results
    // are not aggregated (the last child's result stands, as in the base visitor).
    antlrcpp::Any visit(antlr4::tree::ParseTree *tree) override;
    antlrcpp::Any visitChildren(antlr4::tree::ParseTree *node) override;

    // Results, after the visit.
    QString ilText() const;
    std::map<int, std::vector<int>> lineMap() const { return ilLineMap; }
    // The source line of each FOR to the IL line where a pass that goes on increments its counter:
    // where a step to the loop's next pass halts.
    const std::map<int, std::vector<int>> &passLineMap() const { return ilPassLineMap; }
    bool hasErrors() const { return !errorLines.isEmpty(); }
    const QStringList &errors() const { return errorLines; }
    std::vector<PLC_VAR_PTR> variables() const { return variableList; }
    std::vector<std::tuple<QString, QString, QString>> userTypeDeclarations() const;
    std::list<TypeMemberRecord> structMembers() const { return structMemberList; }

    // Declarations.
    antlrcpp::Any visitEnumType(STParser::EnumTypeContext *ctx) override;
    antlrcpp::Any visitStructDecl(STParser::StructDeclContext *ctx) override;
    antlrcpp::Any visitVarBlock(STParser::VarBlockContext *ctx) override;
    antlrcpp::Any visitVarDecl(STParser::VarDeclContext *ctx) override;
    // Statements.
    antlrcpp::Any visitCodeSection(STParser::CodeSectionContext *ctx) override;
    antlrcpp::Any visitFunction(STParser::FunctionContext *ctx) override;
    antlrcpp::Any visitAssignmentStmt(STParser::AssignmentStmtContext *ctx) override;
    antlrcpp::Any visitIfStmt(STParser::IfStmtContext *ctx) override;
    antlrcpp::Any visitCaseStmt(STParser::CaseStmtContext *ctx) override;
    antlrcpp::Any visitCaseElement(STParser::CaseElementContext *ctx) override;
    antlrcpp::Any visitCaseLabel(STParser::CaseLabelContext *ctx) override;
    antlrcpp::Any visitCaseLabelItem(STParser::CaseLabelItemContext *ctx) override;
    antlrcpp::Any visitForStmt(STParser::ForStmtContext *ctx) override;
    antlrcpp::Any visitWhileStmt(STParser::WhileStmtContext *ctx) override;
    antlrcpp::Any visitRepeatStmt(STParser::RepeatStmtContext *ctx) override;
    antlrcpp::Any visitCallStmt(STParser::CallStmtContext *ctx) override;
    antlrcpp::Any visitExitStmt(STParser::ExitStmtContext *ctx) override;
    antlrcpp::Any visitContinueStmt(STParser::ContinueStmtContext *ctx) override;
    antlrcpp::Any visitReturnStmt(STParser::ReturnStmtContext *ctx) override;
    antlrcpp::Any visitGotoStmt(STParser::GotoStmtContext *ctx) override;
    antlrcpp::Any visitLabelStmt(STParser::LabelStmtContext *ctx) override;
    antlrcpp::Any visitEmptyStmt(STParser::EmptyStmtContext *ctx) override;
    // Expressions: operators, literals, conversions, function calls and variable references.
    antlrcpp::Any visitExpression(STParser::ExpressionContext *ctx) override;
    antlrcpp::Any visitLogicalAndExpr(STParser::LogicalAndExprContext *ctx) override;
    antlrcpp::Any visitEqualityExpr(STParser::EqualityExprContext *ctx) override;
    antlrcpp::Any visitRelationalExpr(STParser::RelationalExprContext *ctx) override;
    antlrcpp::Any visitAdditiveExpr(STParser::AdditiveExprContext *ctx) override;
    antlrcpp::Any visitMultiplicativeExpr(STParser::MultiplicativeExprContext *ctx) override;
    antlrcpp::Any visitPowerExpr(STParser::PowerExprContext *ctx) override;
    antlrcpp::Any visitUnaryExpr(STParser::UnaryExprContext *ctx) override;
    antlrcpp::Any visitPrimaryExpr(STParser::PrimaryExprContext *ctx) override;
    antlrcpp::Any visitTypedLiteral(STParser::TypedLiteralContext *ctx) override;
    antlrcpp::Any visitAnyToAnyConversion(STParser::AnyToAnyConversionContext *ctx) override;
    antlrcpp::Any visitFunctionCall(STParser::FunctionCallContext *ctx) override;
    antlrcpp::Any visitConstant(STParser::ConstantContext *ctx) override;

    // Services of the visit operations.
    void emitLine(const QString &line, int stLine);
    QString newLabel();
    void reportError(const QString &kind, const QString &message, int stLine);
    // An error that only follows from a fault already told adds nothing: told only when no error
    // came since the count `errorsBefore` of errorsReported.
    void reportUnlessTold(int errorsBefore, const QString &message, int stLine);
    bool isBoolCondition(const PLC_VAR_PTR &condition, const char *statement, int stLine);
    antlrcpp::Any convertBool(const PLC_VAR_PTR &source, const PLC_DataType &target, int stLine);
    PLC_VAR_PTR wideUnsignedDivision(bool quotient, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right, int stLine);
    int sourceLine(antlr4::ParserRuleContext *ctx) const;
    void beginTempScope();
    void endTempScope();
    void releaseTemps();
    antlrcpp::Any closeLoop();
    PLC_VAR_PTR coerceToType(const PLC_VAR_PTR &value, const PLC_DataType &target, int stLine);

    PLC_DataType buildArrayType(STParser::ArrayTypeSpecContext *spec, int line);
    QString instanceArrayElementType(STParser::DataTypeSpecContext *spec) const;
    // The name of a function block of the project or the catalogue, a type a variable may be an
    // instance of, as the type is known whatever case it is written in; empty for none.
    QString instanceTypeName(const QString &written) const;
    void keepRefusedParameters(STParser::VarDeclContext *ctx, qint32 kind);
    qint64 declaredInstanceCount() const;

    // Statements and expressions.
    PLC_VAR_PTR spillForBound(const PLC_VAR_PTR &value, int line);
    // The operand of a visit result; a result of another type is an internal fault.
    PLC_VAR_PTR resultVariable(const antlrcpp::Any &result, int stLine);
    PLC_VAR_PTR compareBools(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right, bool equal, int stLine);
    bool widenToCommonKind(PLC_VAR_PTR &left, PLC_VAR_PTR &right, qint32 common, int stLine);
    bool widenOperandTo(PLC_VAR_PTR &operand, qint32 common, int stLine);
    PLC_VAR_PTR negatedConstant(const PLC_VAR_PTR &operand);
    PLC_VAR_PTR valueOfIdentityCall(const QString &name, const std::vector<PLC_VAR_PTR> &positional,
                                    const StNamedArguments &inputs, bool named);
    bool widenSelectionOperands(const QString &name, std::vector<PLC_VAR_PTR> &positional, StNamedArguments &inputs,
                                bool named, qint32 *common, int stLine);
    PLC_VAR_PTR foldedSelection(const QString &name, const std::vector<PLC_VAR_PTR> &args, qint32 common);
    bool holdSelectionOfConstants(const QString &name, std::vector<PLC_VAR_PTR> &args, qint32 common, int stLine);
    bool prepareMuxOperands(std::vector<PLC_VAR_PTR> &args, int stLine);
    PLC_VAR_PTR muxSelector(const PLC_VAR_PTR &selector, int stLine);
    PLC_VAR_PTR logicWithConstant(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right, int stLine);
    PLC_VAR_PTR heldAtRunTime(const PLC_VAR_PTR &value, int stLine);

    // Calls.
    bool collectCallArguments(STParser::ParameterListContext *list, int stLine, StNamedArguments &inputs,
                              StNamedArguments &outputs, std::vector<PLC_VAR_PTR> &positional, bool &allNamed);
    PLC_VAR_PTR emitStandardCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                 bool *handled, bool noResult);
    PLC_VAR_PTR emitStandardCallFormal(const QString &name, const StNamedArguments &inputs,
                                       const StNamedArguments &outputs, int stLine, bool *handled, bool noResult);
    PLC_VAR_PTR emitUserFunctionCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                     bool *handled, bool noResult);
    PLC_VAR_PTR emitUserFunctionCallFormal(const QString &name, const StNamedArguments &inputs,
                                           const StNamedArguments &outputs, int stLine, bool *handled, bool noResult);
    bool checkRecursiveCall(const QString &name, int stLine);
    // The operand a call binds an output or an in-out (of `inOutType`, Invalid for an output) to:
    // `target`, or a temporary above the frame mark where `target` lies in the saved temporaries;
    // an in-out given a literal or a named constant reaches a temporary of its type holding the
    // value, which the call may change and nothing copies back.
    PLC_VAR_PTR writeBackOperand(const TempFrameMark &frame, const PLC_VAR_PTR &target,
                                 const PLC_DataType &inOutType, int stLine);
    // Whether an in-out of the type takes the argument: a variable of its type, or a literal or a named
    // constant the type holds (which writeBackOperand gives a temporary); else reports why not, or
    // `mismatch`.
    bool inOutTakes(const PLC_VAR_PTR &argument, const PLC_DataType &type, const QString &mismatch, int stLine);
    // Whether what the call leaves in `operand` is copied back into `target` after it.
    static bool copiesBack(const PLC_VAR_PTR &operand, const PLC_VAR_PTR &target);
    // The named arguments of a formal call of a user block bound to its variables; false after
    // reporting an unknown name or an argument that cannot be bound.
    bool bindFormalUserCall(const std::vector<PLC_VAR_PTR> &variables, const StNamedArguments &inputs,
                            const StNamedArguments &outputs, FormalCallBinding &binding, int stLine);
    // Once the frame mark is taken: the operands of the outputs and in-outs and what to copy back.
    bool prepareFormalWriteBacks(const TempFrameMark &frame, FormalCallBinding &binding, int stLine);
    // After the call line: every value copied to its target; false when one could not be.
    bool emitFormalWriteBacks(const FormalCallBinding &binding, int stLine);
    void emitFbCallWithoutArguments(const QString &name, int stLine);
    void emitUserFbCallFormal(const QString &name, const StNamedArguments &inputs, const StNamedArguments &outputs,
                              int stLine, bool *handled);
    void emitUserFbCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine, bool *handled);
    void emitSystemFbCallFormal(const QString &name, const StNamedArguments &inputs, const StNamedArguments &outputs,
                                int stLine, bool *handled);
    void emitSystemFbCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine, bool *handled);

    // Variable access and address code. A place is written or measured, not read.
    enum class AccessUse { Value, Place };
    PLC_VAR_PTR resolveVariable(STParser::VariableContext *ctx, AccessUse use = AccessUse::Value);
    // Where the flag is set, the statement being compiled takes no effect: the operand error is
    // reported as a read through the pointer to nowhere reports it, and the code goes past the
    // statement. `pointer` is a DINT register free to spoil (one is taken when empty).
    void leaveStatementWhere(const PLC_VAR_PTR &flag, QString pointer, int line);
    // The target's text is read only for the error.
    bool refuseForbiddenTarget(const PLC_VAR_PTR &destination, antlr4::tree::ParseTree *target, int stLine);
    bool resolveRootName(const QString &name, VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    // A name the block does not declare: a global of the PLC with an address, or a device
    // operand inside the PLC's areas; null when it is neither.
    PLC_VAR_PTR plcVariableNamed(const QString &name) const;
    QString undeclaredNameMessage(const QString &name) const;
    QString outsideAreaMessage(const QString &operand) const;
    bool addressInRange(const PLC_Var &variable);
    std::unordered_map<const PLC_Var *, bool> checkedAddresses;
    userfunbase *calledBlock(const userFunInfo &record) const;
    bool resolveMember(const QString &member, VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    PLC_VAR_PTR finishAccess(VarAccessPath &path, const QString &pathText, antlr4::ParserRuleContext *ctx);
    QString accessOffsetOperand(VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    void emitAccessAddress(VarAccessPath &path, const QString &offset, antlr4::ParserRuleContext *ctx,
                           const PLC_VAR_PTR &target);
    bool emitArrayIndex(STParser::ArrayAccessContext *access, VarAccessPath &path, QString &pathText,
                        antlr4::ParserRuleContext *ctx);
    // The bit offset of a variable index into a DINT temporary; null after a reported failure.
    PLC_VAR_PTR emitIndexOffset(const PLC_VAR_PTR &index, qint64 low, qint64 high, qint64 size,
                                std::vector<PLC_VAR_PTR> *outOfBounds, int line);
    bool emitOutOfBoundsTest(const PLC_VAR_PTR &rebased, qint64 count, std::vector<PLC_VAR_PTR> *outOfBounds,
                             int line);
    void endIndexChecks(VarAccessPath &path, bool read, const QString &pointer, int line);
    void pointNowhereWhere(const PLC_VAR_PTR &flag, const QString &pointer, StatementExit *exit, int line);
    void emitBitElementAddress(const QString &bit, const QString &offset, const QString &target, int line);
    bool emitDereference(VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    bool emitAssign(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line);
    void emitFunctionPrologue(antlr4::ParserRuleContext *body);
    PLC_VAR_PTR partAt(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                       antlr4::ParserRuleContext *ctx);
    bool emitInitialRepeat(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                           antlr4::ParserRuleContext *ctx);
    void emitInitialValue(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                          const PLC_DataType *container, antlr4::ParserRuleContext *ctx);
    bool emitBlockCopy(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line);
    bool blockCopyAddress(const PLC_VAR_PTR &variable, int line, QString &operand);
    bool emitAddressOf(const QString &operand, const QString &target, int line);
    bool checkTempAddressTaken(const QString &operand, int line);
    PLC_VAR_PTR realConstantOrRefusal(double value, const QString &written, int line);
    PLC_VAR_PTR constantElement(const VarAccessPath &path, const QString &pathText, antlr4::ParserRuleContext *ctx);
    PLC_VAR_PTR constantAt(const PLC_VAR_PTR &base, const PLC_DataType &type, qint64 bitOffset);
    PLC_VAR_PTR constantTable(const PLC_VAR_PTR &constant, int line);
    QString callFrameLine(const QString &head, int a, int b, TempFrameMark &mark, int c) const;
    std::shared_ptr<userFunInfo> takeCallInfo(const QString &functionName);

    // Temporary registers and typed moves.
    PLC_VAR_PTR allocTempFlag(int stLine);
    PLC_VAR_PTR allocTemp(const PLC_DataType &type, int stLine);
    PLC_VAR_PTR allocTempOfKind(qint32 kind, int stLine);
    QString moveInstruction(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int stLine);
    QString operandText(const PLC_VAR_PTR &variable, int stLine);
    QString argumentOperand(const PLC_VAR_PTR &variable, const PLC_DataType &parameterType, int stLine);
    // The same as an operand of a block's or function's call, which the call binds to its parameter.
    // `copied`: the call copies the value into an input of the callee's.
    QString parameterOperand(const PLC_VAR_PTR &variable, const PLC_DataType &parameterType, bool copied, int stLine);

    // Set by the caller after construction: 1 main program, 3 function block, 4 function.
    int programType = 0;
    // Function-block instances and function call records of the POU, set before the visit.
    std::list<std::shared_ptr<userFunInfo>> fbInstances;
    // Records collected in diagnostics mode.
    std::vector<StDiagnostic> diagnostics;

private:
    // Statements.
    int endLine(antlr4::ParserRuleContext *ctx) const;
    void visitPresent(antlr4::ParserRuleContext *ctx);
    bool retargetLastLine(const QString &move, const PLC_VAR_PTR &source, const QString &from, const QString &to);
    void assignReference(const PLC_VAR_PTR &destination, STParser::ExpressionContext *expression, int line);
    bool emitCaseTest(const char *name, const CaseDispatch &dispatch, const PLC_VAR_PTR &value,
                      const QString &target, int line);
    void emitCaseBody(const CaseEntry &entry, const CaseDispatch &dispatch);
    void emitCaseDispatch(const std::vector<CaseEntry> &entries, int lo, int hi, const CaseDispatch &dispatch);
    bool emitForTest(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right, const QString &target,
                     int line);
    // What the sign of a step known only at run time leaves to the passes of a FOR.
    struct StepSigns
    {
        PLC_VAR_PTR rising;          // where both signs enter: the flag that the step rises
        bool falls = false;          // where one sign enters alone: that it is the falling one
        bool fallingIsLast = false;  // where both enter: a falling pass (a zero step of no sign) is the last
    };
    bool emitForRunTimeThreshold(const PLC_VAR_PTR &control, const PLC_VAR_PTR &start, const PLC_VAR_PTR &last,
                                 const PLC_VAR_PTR &step, const PLC_VAR_PTR &ownStep, const QString &exit,
                                 StepSigns *signs, PLC_VAR_PTR *threshold, int line);
    qint32 bitConstantKind(const PLC_VAR_PTR &constant) const;
    PLC_VAR_PTR wordShiftCount(const PLC_VAR_PTR &count, bool rotation, int stLine);
    PLC_VAR_PTR emitBitShiftCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine, bool *handled);
    PLC_VAR_PTR emitForThreshold(const PLC_VAR_PTR &control, const PLC_VAR_PTR &last, qint64 step, int line);
    bool emitForIncrement(const PLC_VAR_PTR &control, const PLC_VAR_PTR &step, int line);
    bool emitStepSignBranch(const PLC_VAR_PTR &rising, const std::function<bool()> &up,
                            const std::function<bool()> &down, int line);
    PLC_VAR_PTR emitForArithmetic(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right, int line);
    bool emitForArithmeticInto(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                               const PLC_VAR_PTR &target, int line);
    // Expressions.
    // A division by zero leaves its statement as a read outside an array does, the target as it was: where
    // the divisor may be 0 its zero test comes before the division and a jump past the statement after it.
    // The assignment's whole division waits for the store, since the quotient may be written into the
    // target itself. Empty where the divisor is a constant other than 0 or no statement is compiled.
    QString zeroDivisorTest(const PLC_VAR_PTR &divisor, int stLine);
    void leaveStatementWhereSet(const QString &bit, int line);
    antlr4::ParserRuleContext *binaryOperatorOf(antlr4::tree::ParseTree *expression) const;
    QString zeroDivisorBit;
    // The assignment's whole expression: its operator, found only where a division tests its divisor.
    antlr4::tree::ParseTree *wholeExpression = nullptr;
    QString wholeDivisionZeroBit;
    antlrcpp::Any binaryOperation(antlr4::ParserRuleContext *ctx);
    antlrcpp::Any combineOperands(antlr4::ParserRuleContext *ctx, const antlrcpp::Any &leftResult);
    PLC_VAR_PTR intoDeadOperand(const PLC_VAR_PTR &left, const PLC_VAR_PTR &result, int words, int flags, int lines);
    PLC_VAR_PTR timeOperation(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right, int stLine);
    PLC_VAR_PTR foldConstants(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right, int stLine);
    // The bits a pointer moves by for an offset of `bytes` bytes, a DINT; null, told, for no integer.
    PLC_VAR_PTR pointerOffsetInBits(const PLC_VAR_PTR &bytes, int bitsPerByte, int stLine);
    // Whether a pointer to a packed BOOL can move by the offset: false, told, where it counts the
    // bytes of a SIZEOF of anything but a BOOL.
    bool bitPointerStepsByBools(antlr4::tree::ParseTree *offset, int stLine);
    // The type each SIZEOF of the unit measured, by its expression.
    QHash<const antlr4::tree::ParseTree *, PLC_DataType> sizeofTargets;
    // An 8- or 16-bit integer operand in a DINT temporary (or a DINT constant), without a warning.
    PLC_VAR_PTR widenedToDint(const PLC_VAR_PTR &operand, int stLine);
    // The same in a wider integer kind.
    PLC_VAR_PTR widenedTo(const PLC_VAR_PTR &operand, qint32 kind, int stLine);
    PLC_VAR_PTR compareSignedWithUnsigned(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right, int stLine);
    PLC_VAR_PTR compareInCommonType(PLC_VAR_PTR &left, size_t op, PLC_VAR_PTR &right, int stLine);
    PLC_VAR_PTR unsignedDivision(const QString &name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                                 qint32 kind, int stLine);
    PLC_VAR_PTR sizeOrBound(STParser::PrimaryExprContext *ctx);
    PLC_VAR_PTR addressOf(STParser::PrimaryExprContext *ctx);
    // Calls.
    PLCFun *findCatalogueDefinition(const QString &name, quint32 family) const;
    // Definitions already looked up by family and name: the PLC's lists stay as they are while
    // one text compiles, and a call site's lookup is a scan.
    mutable QHash<QPair<quint32, QString>, PLCFun *> catalogueDefinitions;
    PLC_VAR_PTR bindCatalogueInput(const PinTypes *table, const InstructionParam &parameter,
                                   const PLC_VAR_PTR &argument, CallOperands &operands, int stLine);
    bool bindCatalogueDefault(const PinTypes *table, const InstructionParam &parameter, const QString &missingMessage,
                              CallOperands &operands, int stLine);
    bool bindCatalogueOutput(const PinTypes *table, const InstructionParam &parameter, const PLC_VAR_PTR &target,
                             CallOperands &operands, std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> &writeBacks,
                             int stLine);
    bool bindExtraInputs(const ResolvedCall &call, const PinTypes *table, const std::vector<PLC_VAR_PTR> &args,
                         size_t next, CallOperands &operands, int stLine);
    bool bindPositionalCatalogueCall(const PLCFun &definition, const std::vector<PLC_VAR_PTR> &args,
                                     bool functionBlock, ResolvedCall &call, CallOperands &operands, int stLine);
    bool bindNamedCatalogueCall(const PLCFun &definition, const StNamedArguments &inputs,
                                const StNamedArguments &outputs, bool functionBlock, int resultOutput,
                                ResolvedCall &call, CallOperands &operands,
                                std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> &writeBacks, int stLine);
    PLC_VAR_PTR emitCatalogueCallLine(const ResolvedCall &call, const CallOperands &operands,
                                      bool noResult, int stLine);
    userfunbase *findUserFunction(const QString &name, int stLine, bool *handled, bool reportAmbiguous);
    bool refusesBlockInError(const userfunbase &block, int stLine);
    TempFrameMark takeFrameMark() const;
    PLC_VAR_PTR allocResultOfKind(qint32 kind, int stLine);
    void emitFcCallLine(const userFunInfo &record, TempFrameMark &frame, const std::vector<PLC_VAR_PTR> &variables,
                        bool withOutputs, const std::vector<PLC_VAR_PTR> &operands, const PLC_VAR_PTR &result,
                        int stLine);
    std::shared_ptr<userFunInfo> findInstance(const QString &name) const;
    std::map<qint64, std::shared_ptr<userFunInfo>> instanceElements(const QString &arrayName) const;
    static QString instanceArrayMessage(const QString &arrayName);
    bool emitInstanceIndex(STParser::ArrayAccessContext *access, VarAccessPath &path, QString &pathText);
    bool emitInstanceMemberAddress(VarAccessPath &path, const PLC_VAR_PTR &member, int line);
    bool emitElementChoice(const PLC_VAR_PTR &index, const std::map<qint64, std::shared_ptr<userFunInfo>> &elements,
                           std::vector<PLC_VAR_PTR> *outOfBounds, int line,
                           const std::function<bool(const std::shared_ptr<userFunInfo> &)> &body);
    void emitIndexedInstanceCall(STParser::ArrayAccessContext *access, const QString &arrayName,
                                 const std::function<void(const QString &)> &call, int stLine);
    void reportCallTargetNotFound(const QString &name, bool isInstance, int stLine);
    userfunbase *startUserFbCall(const QString &name, int stLine, bool *handled, std::shared_ptr<userFunInfo> &record);
    const PLCFun *systemFbDefinition(const QString &name, std::shared_ptr<userFunInfo> &record, bool *handled);
    void emitSystemFbLine(const ResolvedCall &call, const std::shared_ptr<userFunInfo> &record,
                          const CallOperands &operands, int stLine);

    int statementLineOf(antlr4::Token *token) const;
    QString declarationComment(antlr4::ParserRuleContext *ctx) const;
    bool resolveDeclaredType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type,
                             bool &userType);
    bool resolveStringType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type);
    // The constant an initial value evaluates to, within the declared type's range.
    bool constantInitialValue(STParser::ExpressionContext *expression, const PLC_DataType &type,
                              const QString &names, int line, QString &valueText);
    bool fbMemberVariables(const std::shared_ptr<userFunInfo> &instance, std::vector<PLC_VAR_PTR> &variables) const;
    int instanceNumber(const std::shared_ptr<userFunInfo> &instance);
    // A flag (SM) or word (SD) temporary of that number.
    PLC_VAR_PTR makeTemporary(bool flag, int number, const PLC_DataType &type) const;

    QString plcName;
    qint32 resolvedMemberKind = -1;  // memberKind of the last reference resolveVariable finished
    // IF, CASE, FOR, WHILE and REPEAT statements enclosing the code being generated.
    int openStatements = 0;
    bool temporariesRanOut = false;
    // The type the value being compiled goes into (an assignment's target), for the width of an
    // untyped constant of the bit operations; Invalid where nothing expects one.
    qint32 expectedKind = PLC_TypeKind::Invalid;
    // Constants of a type of their own (typed literals and what folds from them), which compute in
    // their type; an untyped literal is exact until its place types it.
    std::set<PLC_VAR_PTR> typedConstants;
    // Untyped constants folded in UDINT (16#9BEB0D02 OR 16#7FBBC842, NOT of a literal past DINT):
    // unlike a literal they keep their UDINT as the operand of NOT or a shift, whatever their place.
    std::set<PLC_VAR_PTR> wideFolds;
    // The counters of the enclosing FOR loops that run between constants and that nothing in
    // their bodies changes, with the values they take.
    struct CountedRange
    {
        PLC_VAR_PTR counter;
        qint64 low;
        qint64 high;
    };
    std::vector<CountedRange> countedRanges;
    bool withinCountedRange(const PLC_VAR_PTR &index, qint64 low, qint64 high) const;
    bool shiftedCounterWithin(antlr4::tree::ParseTree *index, qint64 low, qint64 high) const;
    bool mayWriteCounter(const QString &target, const PLC_VAR_PTR &counter) const;
    bool isTypedConstant(const PLC_VAR_PTR &constant) const;
    PLC_VAR_PTR typedConstant(qint64 value, qint32 kind);
    // An untyped constant folded from others, of the kind its value takes.
    PLC_VAR_PTR foldedConstant(qint64 value, qint32 kind);
    // The narrowest integer kind that holds both operands' values, as IEC's implicit widening
    // takes it; Invalid when an operand is not an integer or no kind of the machine holds both.
    qint32 commonIntegerKind(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right) const;
    // `bitStrings`: a bit string counts as the unsigned integer of its width (for the
    // selections); else it has no common integer kind with anything.
    qint32 commonIntegerKind(const std::vector<PLC_VAR_PTR> &operands, bool bitStrings = false) const;
    qint32 commonIntegerKind(const PLC_VAR_PTR *operands, size_t count, bool bitStrings) const;
    // "MAX of a and b: no integer type of at most 32 bits holds the values of ...", literals
    // named by their values.
    void reportNoCommonInteger(const QString &name, const std::vector<PLC_VAR_PTR> &operands, int stLine);
    qint32 commonBitKind(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right) const;
    qint32 commonBitKind(const std::vector<PLC_VAR_PTR> &operands) const;
    qint32 commonBitKind(const PLC_VAR_PTR *operands, size_t count) const;
    // A refused temporary: the nesting named when statements enclose it, which is what holds the
    // registers.
    // The temporaries ran out, with the nesting that holds them when that is why.
    void reportTemporaryShortage(const QString &what, int stLine);
    int tempWordCursor = 812;
    int tempFlagCursor = 812;
    int tempWordMark = 812;
    int tempFlagMark = 812;
    std::vector<int> wordMarkStack;
    std::vector<int> flagMarkStack;
    int lineOffset;
    bool generateCode;
    bool diagnosticsMode = false;
    QString caseEndLabel;
    std::vector<QString> exitLabels;
    std::vector<QString> continueLabels;
    // Where a program's RETURN goes: past its last statement. Empty until a RETURN needs it.
    QString programEndLabel;
    std::map<int, std::vector<int>> ilLineMap;
    std::map<int, std::vector<int>> ilPassLineMap;
    // The entry of the source line written last: lines come in runs of one source line. Entries
    // of the map are never removed, so the pointer stays good.
    std::vector<int> *lastLineEntries = nullptr;
    int lastMappedLine = 0;
    int ilLineCount = 0;
    int labelCounter = 0;
    int variableCounter = 0;
    int nextInstanceId = 1;
    int retainMode = 0;
    // The VAR block being read and the variable kind its keywords give.
    std::pair<STParser::VarBlockContext *, qint32> blockKind{nullptr, -1};
    QString pouPath;
    QString pouName;
    PLC *plc;
    ProjectLookup *project;
    std::vector<PLC_VAR_PTR> variableList;
    // The statement being compiled; null outside any.
    StatementExit *statementExit = nullptr;
    friend class StatementScope;
    // The first variable of each name, by its name in upper case: a block of many variables
    // resolves each reference at once.
    QHash<QString, PLC_VAR_PTR> variablesByName;
    // The same by each spelling a reference has used: a name is mostly written one way, and only a
    // spelling not met before is upper-cased. An entry holds, as the first variable of a name stays.
    mutable QHash<QString, PLC_VAR_PTR> variablesBySpelling;
    void addVariable(PLC_VAR_PTR variable);
    PLC_VAR_PTR blockVariableNamed(const QString &name) const;
    std::list<TypeMemberRecord> structMemberList;
    antlr4::BufferedTokenStream *tokenStream = nullptr;
    std::map<QString, std::pair<QString, QString>> userTypeDecls;
    bool instanceLimitReported = false;
    QStringList errorLines;
    QStringList ilLines;
    int errorsReported = 0;
};

// One statement being compiled, from its first line to its end: a value it reads outside an
// array goes to the exit placed at its end, past all it would do. The enclosing statement's exit
// holds again after it.
class StatementScope
{
public:
    StatementScope(ILCodeGenerator &generator, int endLine);
    ~StatementScope();
    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;

private:
    ILCodeGenerator &m_generator;
    StatementExit m_exit;
    StatementExit *m_outer;
    int m_endLine;
};

// A visit result holding an operand; valueOfResult is null for any other result.
antlrcpp::Any makeValueResult(PLC_VAR_PTR value);
PLC_VAR_PTR valueOfResult(const antlrcpp::Any &result);
PLC_VAR_PTR newPlcVar(const QString &name, qint32 varKind);
PLC_VAR_PTR newPlcVar(const QString &name, qint32 varKind, const PLC_DataType &type);
// The name a call record's callee has in the text: its path's last part.
QString calleeName(const userFunInfo &record);
QString declaredArrayName(const userFunInfo &element);
// The same storage read as another type: no code, only the operand's type changes.
PLC_VAR_PTR viewAs(const PLC_VAR_PTR &variable, qint32 kind);
// A catalogue result read as `kind` where it has that kind's width: an overload gives one type of
// its width (a SINT's selection is a BYTE, a UINT's negation an INT).
PLC_VAR_PTR resultInKind(const PLC_VAR_PTR &result, qint32 kind);
// A TIME operand as its count of milliseconds in a DINT.
PLC_VAR_PTR timeAsMilliseconds(const PLC_VAR_PTR &operand);
// The number in decimal at the end of the text, without a text of its own: IL lines are built
// by the ten thousand.
void appendDecimal(QString &text, qint64 number);

// Comments of declarations, from the hidden channel of the token stream.
QString commentOnLine(const std::vector<antlr4::Token *> &tokens, int line);
QString trailingComment(antlr4::BufferedTokenStream *stream, antlr4::Token *token);

// The declaration text of a type specification as written.
QString dataTypeSpecText(STParser::DataTypeSpecContext *spec);

// Program-language codes of program blocks: file suffix and name.
QString languageFileSuffix(int code);
QString languageName(int code);
