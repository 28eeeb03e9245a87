#pragma once

#include "ScriptAst.h"
#include "ScriptVocabulary.h"

#include <QVector>

namespace Hmi {

struct ScriptParseResult
{
    ScriptAstNode root;
    QVector<ScriptDiag> diagnostics;
};

// Lexes and parses one script. Never fails: every problem is an SCR-001
// diagnostic and a placeholder node, and parsing goes on. Nesting of
// statements, expressions and prefix operators is bounded, so no input of any
// length exhausts the stack; reaching a bound is the last diagnostic and ends
// the parse.
ScriptParseResult parseScript(const QString &source);

// A binding expression alone: the expression grammar up to the end of the
// source; the root is the expression node.
ScriptParseResult parseScriptExpression(const QString &source);

// Bounds of the parse.
constexpr int scriptMaxExpressionDepth = 24;
constexpr int scriptMaxIdentifierLength = 32;
constexpr int scriptMaxNesting = 256;

} // namespace Hmi
