/*
 * Copies declaration and statement lines out of an ST source by visiting its parse tree. setSource
 * has to come first, with the very text that was parsed, since the tree's line numbers index its
 * lines. The visit methods then hand each unit to collectUnit and each TYPE or VAR block to
 * copyDeclarationRange, which expects them in source order.
 */
#include "STPurifier.h"

STPurifier::STPurifier() = default;

STPurifier::~STPurifier() = default;

void STPurifier::setSource(const QString &text)
{
    sourceLines = text.split(QLatin1Char('\n'));
    declarations.clear();
    body.clear();
    lastDeclarationLine = 0;
}

void STPurifier::copyDeclarationRange(antlr4::ParserRuleContext *ctx)
{
    if (!ctx || !ctx->getStart() || !ctx->getStop())
        return;
    const int first = qMax(int(ctx->getStart()->getLine()), lastDeclarationLine + 1);
    const int last = qMin(int(ctx->getStop()->getLine()), sourceLines.size());
    for (int line = first; line <= last; ++line)
        declarations.append(sourceLines.at(line - 1));
    lastDeclarationLine = qMax(lastDeclarationLine, last);
}

void STPurifier::collectUnit(const std::vector<STParser::VarBlockContext *> &blocks,
                             STParser::StatementListContext *statements, antlr4::tree::TerminalNode *endKeyword)
{
    for (STParser::VarBlockContext *block : blocks)
        visit(block);
    if (!statements || statements->statement().empty() || !endKeyword)
        return;
    const int first = int(statements->getStart()->getLine());
    const int end = int(endKeyword->getSymbol()->getLine());
    for (int line = first; line < end && line <= sourceLines.size(); ++line)
        body.append(sourceLines.at(line - 1));
}

antlrcpp::Any STPurifier::visitProgram(STParser::ProgramContext *ctx)
{
    collectUnit(ctx->varBlock(), ctx->statementList(), ctx->END_PROGRAM());
    return antlrcpp::Any();
}

antlrcpp::Any STPurifier::visitFunction(STParser::FunctionContext *ctx)
{
    collectUnit(ctx->varBlock(), ctx->statementList(), ctx->END_FUNCTION());
    return antlrcpp::Any();
}

antlrcpp::Any STPurifier::visitFunctionBlock(STParser::FunctionBlockContext *ctx)
{
    collectUnit(ctx->varBlock(), ctx->statementList(), ctx->END_FUNCTION_BLOCK());
    return antlrcpp::Any();
}

antlrcpp::Any STPurifier::visitTypeDecl(STParser::TypeDeclContext *ctx)
{
    copyDeclarationRange(ctx);
    return antlrcpp::Any();
}

antlrcpp::Any STPurifier::visitVarBlock(STParser::VarBlockContext *ctx)
{
    copyDeclarationRange(ctx);
    return antlrcpp::Any();
}
