#pragma once

// The generated parser first: Qt's keyword macros would break its declarations.
#include "STBaseVisitor.h"

#include "LdSafeStRecords.h"

#include <QCoreApplication>

namespace antlr4 {
class BufferedTokenStream;
}

// One node of an arithmetic expression while it is lowered to temporaries.
struct LdArithExpr
{
    QString op; // "+", "-", "*", "/", "MOD"; empty for a leaf
    QString operand;
    QSharedPointer<LdArithExpr> left;
    QSharedPointer<LdArithExpr> right;
};
using LdArithPtr = QSharedPointer<LdArithExpr>;

// The visitor that lowers a logic text of the LD-Safe ST dialect into rungs:
// statements into actions under contact conditions, arithmetic into "_ldc"
// temporaries, conversions into "_cvt" temporaries. It writes no IL; every
// refusal is one message in `errors`. One parser serves one parse.
class LdSafeStParser : public STBaseVisitor
{
    Q_DECLARE_TR_FUNCTIONS(LdSafeStParser)

public:
    explicit LdSafeStParser(antlr4::BufferedTokenStream *tokenStream = nullptr);

    QStringList errors;
    QVector<LdRung> rungs;
    LdTmpConditions tmpConditions;
    QMap<QString, quint32> tempTypes;
    // The rung that takes the next action; outside `rungs` the next action opens one.
    int currentRung = -1;
    // The condition a newly opened rung takes; null at top level.
    LdExprPtr currentCondition;
    quint32 nextLdcIndex = 0;
    quint32 nextCvtIndex = 0;
    LdTypeResolver typeOf;
    antlr4::BufferedTokenStream *tokens = nullptr;

    // ---- State, operands and temporaries
    void reportError(const QString &message);
    QString newLdcTemp();
    QString newCvtTemp();
    void appendAction(const LdAction &action);
    // Temporaries, then literal kinds, then the resolver; INT when none answers.
    quint32 operandKind(const QString &text) const;
    // The source text of a node as written.
    QString sourceText(antlr4::tree::ParseTree *node) const;

    LdArithPtr buildArithExpression(STParser::ExpressionContext *ctx);
    LdArithPtr buildAdditive(STParser::AdditiveExprContext *ctx);
    LdArithPtr buildMultiplicative(STParser::MultiplicativeExprContext *ctx);
    LdArithPtr buildUnary(STParser::UnaryExprContext *ctx);
    LdArithPtr buildPrimary(STParser::PrimaryExprContext *ctx);
    // The operand text of a tree; each operation becomes an "_ldc" assignment.
    QString flattenArithExpr(const LdArithPtr &tree);

    bool analyzeConversion(STParser::AnyToAnyConversionContext *ctx, QString *name, QString *source,
                           quint32 *targetKind);
    QString conversionOperand(STParser::AnyToAnyConversionContext *ctx);
    QString functionArgumentOperand(STParser::ExpressionContext *ctx);
    QString comparisonOperand(STParser::AdditiveExprContext *ctx);
    QString relationalOperand(STParser::RelationalExprContext *ctx);
    bool twoOperandArguments(STParser::ParameterListContext *list, const QStringList &firstNames,
                             const QStringList &secondNames, QString *first, QString *second);
    QString pinArgumentText(STParser::ArgumentContext *argument);
    QString callArgumentsText(STParser::ParameterListContext *list);
    bool callAction(const QString &name, STParser::ParameterListContext *list, LdAction *action);
    bool containsContactLogic(STParser::ExpressionContext *ctx);

    // ---- Contact logic
    antlrcpp::Any visitExpression(STParser::ExpressionContext *ctx) override;
    antlrcpp::Any visitLogicalAndExpr(STParser::LogicalAndExprContext *ctx) override;
    antlrcpp::Any visitEqualityExpr(STParser::EqualityExprContext *ctx) override;
    antlrcpp::Any visitRelationalExpr(STParser::RelationalExprContext *ctx) override;
    antlrcpp::Any visitAdditiveExpr(STParser::AdditiveExprContext *ctx) override;
    antlrcpp::Any visitMultiplicativeExpr(STParser::MultiplicativeExprContext *ctx) override;
    antlrcpp::Any visitPowerExpr(STParser::PowerExprContext *ctx) override;
    antlrcpp::Any visitUnaryExpr(STParser::UnaryExprContext *ctx) override;
    antlrcpp::Any visitPrimaryExpr(STParser::PrimaryExprContext *ctx) override;
    LdExprPtr edgeContact(STParser::FunctionCallContext *call,
                          const std::function<QString(STParser::VariableContext *)> &variableText,
                          const std::function<void(const QString &)> &errorSink);
    LdExprPtr compareCallCondition(STParser::FunctionCallContext *call);
    bool caseLabelCondition(STParser::CaseElementContext *element, const QString &selector, LdExprPtr *condition);

    // ---- Statements
    antlrcpp::Any visitStatementList(STParser::StatementListContext *ctx) override;
    antlrcpp::Any visitStatement(STParser::StatementContext *ctx) override;
    antlrcpp::Any visitCaseBodyStatement(STParser::CaseBodyStatementContext *ctx) override;
    antlrcpp::Any visitCaseStatementList(STParser::CaseStatementListContext *ctx) override;
    antlrcpp::Any visitAssignmentStmt(STParser::AssignmentStmtContext *ctx) override;
    antlrcpp::Any visitIfStmt(STParser::IfStmtContext *ctx) override;
    antlrcpp::Any visitCaseStmt(STParser::CaseStmtContext *ctx) override;
    antlrcpp::Any visitCallStmt(STParser::CallStmtContext *ctx) override;
    antlrcpp::Any visitForStmt(STParser::ForStmtContext *ctx) override;
    antlrcpp::Any visitWhileStmt(STParser::WhileStmtContext *ctx) override;
    antlrcpp::Any visitRepeatStmt(STParser::RepeatStmtContext *ctx) override;
    antlrcpp::Any visitFunctionCall(STParser::FunctionCallContext *ctx) override;
    void visitGuardedStatements(STParser::StatementListContext *list, const LdExprPtr &condition);
    void visitCaseBody(STParser::CaseStatementListContext *list, const LdExprPtr &condition);
    bool assignArithmeticCall(const QString &target, STParser::FunctionCallContext *call);
    bool assignCompareCall(const QString &target, STParser::FunctionCallContext *call);
    bool assignSelectionCall(const QString &target, STParser::FunctionCallContext *call);

private:
    template <class Statement>
    void dispatchStatement(Statement *ctx);
    // A coil rung: t follows c; it never takes a later action.
    void openCoilRung(const LdExprPtr &condition, const QString &target);
    bool resolvesToBool(const QString &name) const;
    bool resolvesToNonBool(const QString &name) const;
};

// The kind of a name among the parser's temporaries, else by its resolver.
bool lookupTempOrVariableKind(const LdSafeStParser &parser, const QString &name, quint32 &kind);

// Parse-tree helpers shared by the visits and the condition builders.
STParser::PrimaryExprContext *singlePrimary(STParser::ExpressionContext *ctx);
STParser::VariableContext *singleVariable(STParser::ExpressionContext *ctx);
QString variablePathText(STParser::VariableContext *ctx);
QString upperTokenText(antlr4::tree::TerminalNode *node);
