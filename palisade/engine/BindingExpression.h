#pragma once

#include <hmi-schema/script/ScriptAst.h>
#include <hmi-schema/script/ScriptVocabulary.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace Hmi {

// One binding expression parsed on its own: the expression's tree, when there
// is one, and the lexer's and parser's diagnostics in that order.
struct ParsedExpression
{
    bool hasExpression = false;
    ScriptAstNode expression;
    QVector<ScriptDiag> diagnostics;
};

using ExpressionResolver = std::function<QVariant(const QString &)>;

ParsedExpression parseExpression(const QString &text);

// Never fails: a blank text gives the invalid variant, every other failure the
// double 0, and the error code ("empty", "eof", "trailing", "token", "lookup",
// "div0") goes to error, which is emptied on success.
QVariant evaluateExpression(const QString &text, const ExpressionResolver &resolver, QString *error = nullptr);

// The tag ids an expression reads, distinct, in order of first appearance.
QStringList expressionRefs(const QString &text);

} // namespace Hmi
