#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace Hmi {

// Token kinds; operator nodes of the syntax tree store these numbers too.
enum ScriptTokenKind {
    End = 0, Invalid, Identifier, Number, String, Let, Var, If, Else, True, False,
    LParen, RParen, LBrace, RBrace, Comma, Semicolon, Dot, Question, Colon,
    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign,
    PlusPlus, MinusMinus, OrOr, AndAnd, EqEq, NotEq, Less, LessEq, Greater, GreaterEq,
    Plus, Minus, Star, Slash, Percent, Not
};

struct ScriptToken
{
    int kind = End;
    QString text;
    QVariant value;
    int offset = 0;
    int length = 0;
    int line = 1;
    int column = 1;
};

} // namespace Hmi

Q_DECLARE_TYPEINFO(Hmi::ScriptToken, Q_MOVABLE_TYPE);

namespace Hmi {

struct ScriptLexError
{
    QString code = QStringLiteral("SCR-001");
    QString message;
    int offset = 0;
    int line = 1;
    int column = 1;
};

struct ScriptLexResult
{
    QVector<ScriptToken> tokens;  // always ends with one End token
    QVector<ScriptLexError> errors;
};

// Never fails: malformed input gives Invalid tokens and errors, and lexing goes on.
ScriptLexResult lexScript(const QString &source);

} // namespace Hmi
