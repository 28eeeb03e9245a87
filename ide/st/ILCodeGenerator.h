#pragma once

// The generated parser first: Qt's keyword macros (emit, METHOD) would break its declarations.
#include "STBaseVisitor.h"

#include "PLC_DataType.h"
#include "PLC_Var.h"
#include "StDiagnostic.h"
#include "TempFrameMark.h"
#include "TypeMemberRecord.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

class PLC;
class ProjectMag;
struct userFunInfo;

namespace antlr4 {
class BufferedTokenStream;
class Token;
}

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
};

// The ST compiler: a visitor over the parse tree of one program organisation unit that
// turns declarations into variables and statements into IL lines, with temporary
// registers of the target PLC. One object serves exactly one text.
class ILCodeGenerator : public STBaseVisitor
{
    Q_DECLARE_TR_FUNCTIONS(ILCodeGenerator)

public:
    ILCodeGenerator(ProjectMag *project, PLC *plc, const QString &pouPath, int lineOffset, bool generateCode);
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

    // Results, after the visit.
    QString ilText() const;
    std::map<int, std::vector<int>> lineMap() const { return ilLineMap; }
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
    // Operands of expressions: literals and variable references.
    antlrcpp::Any visitPrimaryExpr(STParser::PrimaryExprContext *ctx) override;
    antlrcpp::Any visitConstant(STParser::ConstantContext *ctx) override;

    // Services of the visit operations.
    void emitLine(const QString &line, int stLine);
    QString newLabel();
    void reportError(const QString &kind, const QString &message, int stLine);
    int sourceLine(antlr4::ParserRuleContext *ctx) const;
    void beginTempScope();
    void endTempScope();
    void releaseTemps();
    antlrcpp::Any closeLoop();
    PLC_VAR_PTR coerceToType(const PLC_VAR_PTR &value, const PLC_DataType &target, int stLine);

    PLC_DataType buildArrayType(STParser::ArrayTypeSpecContext *spec, int line);

    // Variable access and address code.
    PLC_VAR_PTR resolveVariable(STParser::VariableContext *ctx);
    bool resolveRootName(const QString &name, VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    bool resolveMember(const QString &member, VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    PLC_VAR_PTR finishAccess(VarAccessPath &path, const QString &pathText, antlr4::ParserRuleContext *ctx);
    QString accessOffsetOperand(VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    void emitAccessAddress(VarAccessPath &path, const QString &offset, antlr4::ParserRuleContext *ctx,
                           const PLC_VAR_PTR &target);
    bool emitArrayIndex(STParser::ArrayAccessContext *access, VarAccessPath &path, QString &pathText,
                        antlr4::ParserRuleContext *ctx);
    bool emitDereference(VarAccessPath &path, antlr4::ParserRuleContext *ctx);
    bool emitAssign(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line);
    bool emitBlockCopy(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line);
    bool blockCopyAddress(const PLC_VAR_PTR &variable, int line, QString &operand);
    bool emitAddressOf(const QString &operand, const QString &target, int line);
    bool checkTempAddressTaken(const QString &operand, int line);
    QString callFrameLine(const QString &head, int a, int b, TempFrameMark &mark, int c) const;
    std::shared_ptr<userFunInfo> takeCallInfo(const QString &functionName);

    // Temporary registers and typed moves.
    PLC_VAR_PTR allocTempFlag(int stLine);
    PLC_VAR_PTR allocTemp(const PLC_DataType &type, int stLine);
    PLC_VAR_PTR allocTempOfKind(qint32 kind, int stLine);
    QString moveInstruction(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int stLine);
    QString operandText(const PLC_VAR_PTR &variable, int stLine);
    QString argumentOperand(const PLC_VAR_PTR &variable, const PLC_DataType &parameterType, int stLine);

    // Set by the caller after construction: 1 main program, 3 function block, 4 function.
    int programType = 0;
    // Function-block instances and function call records of the POU, set before the visit.
    std::list<std::shared_ptr<userFunInfo>> fbInstances;
    // Records collected in diagnostics mode.
    std::vector<StDiagnostic> diagnostics;

private:
    int statementLineOf(antlr4::Token *token) const;
    QString declarationComment(antlr4::ParserRuleContext *ctx) const;
    bool resolveDeclaredType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type,
                             bool &userType);
    bool resolveStringType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type);
    bool constantInitialValue(STParser::ExpressionContext *expression, int line, QString &valueText);
    bool fbMemberVariables(const std::shared_ptr<userFunInfo> &instance, std::vector<PLC_VAR_PTR> &variables) const;
    int instanceNumber(const std::shared_ptr<userFunInfo> &instance);
    PLC_VAR_PTR makeTemporary(const QString &prefix, int number, const PLC_DataType &type) const;

    QString plcName;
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
    std::map<int, std::vector<int>> ilLineMap;
    int ilLineCount = 0;
    int labelCounter = 0;
    int variableCounter = 0;
    int nextInstanceId = 1;
    int retainMode = 0;
    QString pouPath;
    QString pouName;
    PLC *plc;
    ProjectMag *project;
    std::vector<PLC_VAR_PTR> variableList;
    std::list<TypeMemberRecord> structMemberList;
    antlr4::BufferedTokenStream *tokenStream = nullptr;
    std::map<QString, std::pair<QString, QString>> userTypeDecls;
    QStringList errorLines;
    QStringList ilLines;
};

// A visit result holding an operand; valueOfResult is null for any other result.
antlrcpp::Any makeValueResult(PLC_VAR_PTR value);
PLC_VAR_PTR valueOfResult(const antlrcpp::Any &result);
PLC_VAR_PTR newPlcVar(const QString &name, qint32 varKind);

// Comments of declarations, from the hidden channel of the token stream.
QString commentOnLine(const std::vector<antlr4::Token *> &tokens, int line);
QString trailingComment(antlr4::BufferedTokenStream *stream, antlr4::Token *token);

// The declaration text of a type specification as written.
QString dataTypeSpecText(STParser::DataTypeSpecContext *spec);

// Program-language codes of program blocks: file suffix and name.
QString languageFileSuffix(int code);
QString languageName(int code);
