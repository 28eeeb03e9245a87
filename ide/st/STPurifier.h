#pragma once

// The generated parser first: Qt's keyword macros (emit, METHOD) would break its declarations.
#include "STBaseVisitor.h"

#include <QString>
#include <QStringList>

// Splits an imported ST text into its declaration lines (TYPE and VAR blocks) and its
// statement lines, copying whole source lines by the token ranges of the parse tree.
class STPurifier : public STBaseVisitor
{
public:
    STPurifier();
    ~STPurifier() override;

    void setSource(const QString &text);
    QStringList declarationLines() const { return declarations; }
    QStringList bodyLines() const { return body; }

    antlrcpp::Any visitProgram(STParser::ProgramContext *ctx) override;
    antlrcpp::Any visitFunction(STParser::FunctionContext *ctx) override;
    antlrcpp::Any visitFunctionBlock(STParser::FunctionBlockContext *ctx) override;
    antlrcpp::Any visitTypeDecl(STParser::TypeDeclContext *ctx) override;
    antlrcpp::Any visitVarBlock(STParser::VarBlockContext *ctx) override;

private:
    void collectUnit(const std::vector<STParser::VarBlockContext *> &blocks, STParser::StatementListContext *statements,
                     antlr4::tree::TerminalNode *endKeyword);
    void copyDeclarationRange(antlr4::ParserRuleContext *ctx);

    QStringList sourceLines;
    QStringList declarations;
    QStringList body;
    int lastDeclarationLine = 0;  // declarations share lines; each line is copied once
};
