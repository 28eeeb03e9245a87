// The visit's dispatch: a node goes to its rule's visit function by the rule index, as the
// context's accept would send it, without a dynamic cast of the visitor at every node.
#include "ILCodeGenerator.h"

#include <st/grammar/StTree.h>

antlrcpp::Any ILCodeGenerator::visit(antlr4::tree::ParseTree *tree)
{
    switch (sttree::ruleIndex(tree)) {
    case STParser::RuleStartRule: return visitStartRule(static_cast<STParser::StartRuleContext *>(tree));
    case STParser::RuleTypeSection: return visitTypeSection(static_cast<STParser::TypeSectionContext *>(tree));
    case STParser::RuleVarSection: return visitVarSection(static_cast<STParser::VarSectionContext *>(tree));
    case STParser::RuleCodeSection: return visitCodeSection(static_cast<STParser::CodeSectionContext *>(tree));
    case STParser::RuleVarSectionStrict:
        return visitVarSectionStrict(static_cast<STParser::VarSectionStrictContext *>(tree));
    case STParser::RuleTypeSectionStrict:
        return visitTypeSectionStrict(static_cast<STParser::TypeSectionStrictContext *>(tree));
    case STParser::RuleCodeSectionStrict:
        return visitCodeSectionStrict(static_cast<STParser::CodeSectionStrictContext *>(tree));
    case STParser::RuleCheckVarPollutionByType:
        return visitCheckVarPollutionByType(static_cast<STParser::CheckVarPollutionByTypeContext *>(tree));
    case STParser::RuleCheckTypePollution:
        return visitCheckTypePollution(static_cast<STParser::CheckTypePollutionContext *>(tree));
    case STParser::RuleCheckTypeUsagePollution:
        return visitCheckTypeUsagePollution(static_cast<STParser::CheckTypeUsagePollutionContext *>(tree));
    case STParser::RuleProgram: return visitProgram(static_cast<STParser::ProgramContext *>(tree));
    case STParser::RuleFunction: return visitFunction(static_cast<STParser::FunctionContext *>(tree));
    case STParser::RuleFunctionBlock: return visitFunctionBlock(static_cast<STParser::FunctionBlockContext *>(tree));
    case STParser::RuleMethodDecl: return visitMethodDecl(static_cast<STParser::MethodDeclContext *>(tree));
    case STParser::RulePropertyDecl: return visitPropertyDecl(static_cast<STParser::PropertyDeclContext *>(tree));
    case STParser::RuleInterfaceDecl: return visitInterfaceDecl(static_cast<STParser::InterfaceDeclContext *>(tree));
    case STParser::RuleTypeDecl: return visitTypeDecl(static_cast<STParser::TypeDeclContext *>(tree));
    case STParser::RuleDataTypeSpec: return visitDataTypeSpec(static_cast<STParser::DataTypeSpecContext *>(tree));
    case STParser::RuleEnumType: return visitEnumType(static_cast<STParser::EnumTypeContext *>(tree));
    case STParser::RuleEnumElementList:
        return visitEnumElementList(static_cast<STParser::EnumElementListContext *>(tree));
    case STParser::RuleEnumElement: return visitEnumElement(static_cast<STParser::EnumElementContext *>(tree));
    case STParser::RuleStructType: return visitStructType(static_cast<STParser::StructTypeContext *>(tree));
    case STParser::RuleStructDecl: return visitStructDecl(static_cast<STParser::StructDeclContext *>(tree));
    case STParser::RuleSubrangeType: return visitSubrangeType(static_cast<STParser::SubrangeTypeContext *>(tree));
    case STParser::RuleArrayTypeSpec: return visitArrayTypeSpec(static_cast<STParser::ArrayTypeSpecContext *>(tree));
    case STParser::RuleConfigurationDecl:
        return visitConfigurationDecl(static_cast<STParser::ConfigurationDeclContext *>(tree));
    case STParser::RuleResourceDecl: return visitResourceDecl(static_cast<STParser::ResourceDeclContext *>(tree));
    case STParser::RuleVarConfigDecl: return visitVarConfigDecl(static_cast<STParser::VarConfigDeclContext *>(tree));
    case STParser::RuleConfigVarDecl: return visitConfigVarDecl(static_cast<STParser::ConfigVarDeclContext *>(tree));
    case STParser::RuleInstancePath: return visitInstancePath(static_cast<STParser::InstancePathContext *>(tree));
    case STParser::RuleProgramInstance:
        return visitProgramInstance(static_cast<STParser::ProgramInstanceContext *>(tree));
    case STParser::RuleVarBlock: return visitVarBlock(static_cast<STParser::VarBlockContext *>(tree));
    case STParser::RuleVarDecl: return visitVarDecl(static_cast<STParser::VarDeclContext *>(tree));
    case STParser::RuleIdentifierList: return visitIdentifierList(static_cast<STParser::IdentifierListContext *>(tree));
    case STParser::RuleBuiltinTypeName:
        return visitBuiltinTypeName(static_cast<STParser::BuiltinTypeNameContext *>(tree));
    case STParser::RuleTypeName: return visitTypeName(static_cast<STParser::TypeNameContext *>(tree));
    case STParser::RuleStatementList: return visitStatementList(static_cast<STParser::StatementListContext *>(tree));
    case STParser::RuleCaseStatementList:
        return visitCaseStatementList(static_cast<STParser::CaseStatementListContext *>(tree));
    case STParser::RuleCaseBodyStatement:
        return visitCaseBodyStatement(static_cast<STParser::CaseBodyStatementContext *>(tree));
    case STParser::RuleVariable: return visitVariable(static_cast<STParser::VariableContext *>(tree));
    case STParser::RuleSizeofTarget: return visitSizeofTarget(static_cast<STParser::SizeofTargetContext *>(tree));
    case STParser::RuleStatement: return visitStatement(static_cast<STParser::StatementContext *>(tree));
    case STParser::RuleAssignmentStmt: return visitAssignmentStmt(static_cast<STParser::AssignmentStmtContext *>(tree));
    case STParser::RuleIfStmt: return visitIfStmt(static_cast<STParser::IfStmtContext *>(tree));
    case STParser::RuleCaseStmt: return visitCaseStmt(static_cast<STParser::CaseStmtContext *>(tree));
    case STParser::RuleCaseElement: return visitCaseElement(static_cast<STParser::CaseElementContext *>(tree));
    case STParser::RuleCaseLabel: return visitCaseLabel(static_cast<STParser::CaseLabelContext *>(tree));
    case STParser::RuleCaseLabelItem: return visitCaseLabelItem(static_cast<STParser::CaseLabelItemContext *>(tree));
    case STParser::RuleForStmt: return visitForStmt(static_cast<STParser::ForStmtContext *>(tree));
    case STParser::RuleWhileStmt: return visitWhileStmt(static_cast<STParser::WhileStmtContext *>(tree));
    case STParser::RuleRepeatStmt: return visitRepeatStmt(static_cast<STParser::RepeatStmtContext *>(tree));
    case STParser::RuleCallStmt: return visitCallStmt(static_cast<STParser::CallStmtContext *>(tree));
    case STParser::RuleParameterList: return visitParameterList(static_cast<STParser::ParameterListContext *>(tree));
    case STParser::RuleArgument: return visitArgument(static_cast<STParser::ArgumentContext *>(tree));
    case STParser::RuleExitStmt: return visitExitStmt(static_cast<STParser::ExitStmtContext *>(tree));
    case STParser::RuleContinueStmt: return visitContinueStmt(static_cast<STParser::ContinueStmtContext *>(tree));
    case STParser::RuleReturnStmt: return visitReturnStmt(static_cast<STParser::ReturnStmtContext *>(tree));
    case STParser::RuleGotoStmt: return visitGotoStmt(static_cast<STParser::GotoStmtContext *>(tree));
    case STParser::RuleLabelStmt: return visitLabelStmt(static_cast<STParser::LabelStmtContext *>(tree));
    case STParser::RuleAssertStmt: return visitAssertStmt(static_cast<STParser::AssertStmtContext *>(tree));
    case STParser::RuleEmptyStmt: return visitEmptyStmt(static_cast<STParser::EmptyStmtContext *>(tree));
    case STParser::RuleExpression: return visitExpression(static_cast<STParser::ExpressionContext *>(tree));
    case STParser::RuleLogicalAndExpr: return visitLogicalAndExpr(static_cast<STParser::LogicalAndExprContext *>(tree));
    case STParser::RuleEqualityExpr: return visitEqualityExpr(static_cast<STParser::EqualityExprContext *>(tree));
    case STParser::RuleRelationalExpr: return visitRelationalExpr(static_cast<STParser::RelationalExprContext *>(tree));
    case STParser::RuleAdditiveExpr: return visitAdditiveExpr(static_cast<STParser::AdditiveExprContext *>(tree));
    case STParser::RuleMultiplicativeExpr:
        return visitMultiplicativeExpr(static_cast<STParser::MultiplicativeExprContext *>(tree));
    case STParser::RulePowerExpr: return visitPowerExpr(static_cast<STParser::PowerExprContext *>(tree));
    case STParser::RuleUnaryExpr: return visitUnaryExpr(static_cast<STParser::UnaryExprContext *>(tree));
    case STParser::RulePrimaryExpr: return visitPrimaryExpr(static_cast<STParser::PrimaryExprContext *>(tree));
    case STParser::RuleTypedLiteral: return visitTypedLiteral(static_cast<STParser::TypedLiteralContext *>(tree));
    case STParser::RuleArrayLiteral: return visitArrayLiteral(static_cast<STParser::ArrayLiteralContext *>(tree));
    case STParser::RuleStructLiteral: return visitStructLiteral(static_cast<STParser::StructLiteralContext *>(tree));
    case STParser::RuleStructElement: return visitStructElement(static_cast<STParser::StructElementContext *>(tree));
    case STParser::RuleAnyToAnyConversion:
        return visitAnyToAnyConversion(static_cast<STParser::AnyToAnyConversionContext *>(tree));
    case STParser::RuleArrayAccess: return visitArrayAccess(static_cast<STParser::ArrayAccessContext *>(tree));
    case STParser::RuleFunctionCall: return visitFunctionCall(static_cast<STParser::FunctionCallContext *>(tree));
    case STParser::RuleConstant: return visitConstant(static_cast<STParser::ConstantContext *>(tree));
    default: return tree->accept(this);
    }
}

// As the base visitor, whose aggregate the generator keeps: every child in order, the last
// child's result. The result is moved, not copied into the aggregate and out again.
antlrcpp::Any ILCodeGenerator::visitChildren(antlr4::tree::ParseTree *node)
{
    antlrcpp::Any result = defaultResult();
    for (antlr4::tree::ParseTree *child : node->children)
        result = visit(child);
    return result;
}
