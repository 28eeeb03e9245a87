/*
 * Turns a token list into a syntax tree by recursive descent, with a list of diagnostics beside
 * it. parseScript() loops over statements and parseScriptExpression() reads one expression; both
 * lex first and put the lexer's errors ahead of the parser's. Statement methods call down into
 * expression(), which descends one precedence level per method until primary(). They share a token
 * cursor, nesting counters and a pending-error flag: the first error silences later ones until
 * recover() has moved to a place where parsing can resume. A rule that fails still returns a node,
 * so an if, for example, keeps its children in order.
 */
#include "ScriptParser.h"

#include "ScriptLexer.h"

namespace Hmi {

namespace {

// A range test, so it depends on the assignment kinds standing together in their enum; a kind
// inserted between Assign and PercentAssign would become an assignment operator.
bool isAssignOp(int kind)
{
    return kind >= Assign && kind <= PercentAssign;
}

class Parser
{
public:
    // Keeps a reference to the caller's tokens, so the lex result must outlive the parser.
    explicit Parser(const ScriptLexResult &lex) : m_tokens(lex.tokens) {}

    ScriptParseResult run()
    {
        ScriptParseResult result;
        result.root = node(Program, current());
        while (current().kind != End) {
            const int kind = current().kind;
            // recover() stops before a '}', and at the top level no block is waiting for it, so
            // the brace is consumed here.
            if (kind == Invalid || kind == RBrace) {
                diag(current(), kind == Invalid ? QStringLiteral("unsupported token")
                                                : QStringLiteral("unexpected '}'"));
                advance();
                // Cleared at once, so that the next statement is parsed normally and its own first
                // error is reported.
                m_pending = false;
                continue;
            }
            statementStep(result.root);
        }
        result.diagnostics = std::move(m_diags);
        return result;
    }

    // There is no recover() here, so after one error later ones stay silent, except a nesting
    // limit. For "a b" the root is the identifier a and the leftover b is reported.
    ScriptParseResult runExpression()
    {
        ScriptParseResult result;
        result.root = expression();
        if (current().kind != End)
            diag(current(), QStringLiteral("expected end of expression"));
        result.diagnostics = std::move(m_diags);
        return result;
    }

private:
    // The token list must not be empty and must finish with End: the cursor does not move past
    // that token, and the loops stop on it. References returned here stay valid across advance(),
    // since the list is not changed; several methods rely on this to report at a token already
    // passed.
    const ScriptToken &current() const
    {
        return m_pos < m_tokens.size() ? m_tokens.at(m_pos) : m_tokens.constLast();
    }

    const ScriptToken &ahead(int n) const
    {
        const int at = m_pos + n;
        return at < m_tokens.size() ? m_tokens.at(at) : m_tokens.constLast();
    }

    void advance()
    {
        if (current().kind != End)
            ++m_pos;
    }

    bool isWord(const ScriptToken &t, const char *word) const
    {
        return t.kind == Identifier && t.text == QLatin1String(word);
    }

    // Position and length are those of one token, not of the whole construct; an infix node, for
    // example, points at its operator.
    static ScriptAstNode node(int kind, const ScriptToken &at)
    {
        ScriptAstNode n;
        n.kind = kind;
        n.offset = at.offset;
        n.length = at.length;
        n.line = at.line;
        n.column = at.column;
        return n;
    }

    static ScriptAstNode nullLiteral(const ScriptToken &at)
    {
        return node(Literal, at);
    }

    // Keeps just the first error until the flag is cleared, so one mistake does not give a chain
    // of follow-up messages.
    void diag(const ScriptToken &at, const QString &message)
    {
        if (m_pending || m_stopped)
            return;
        m_pending = true;
        ScriptDiag d;
        d.code = QStringLiteral("SCR-001");
        d.message = message;
        d.offset = at.offset;
        d.line = at.line;
        d.column = at.column;
        m_diags.append(d);
    }

    // A nesting limit ends the parse: its error is reported even while another
    // is pending, it is the last one, and every loop then meets the end of the tokens.
    ScriptAstNode stopAtLimit(int kind, const QString &message)
    {
        const ScriptAstNode placeholder = node(kind, current());
        m_pending = false;
        diag(current(), message);
        m_stopped = true;
        m_pos = m_tokens.size() - 1;
        return placeholder;
    }

    // A statement loop's step: parse one statement, skip what its error left,
    // and pass over the token if neither moved, so the loop always ends.
    void statementStep(ScriptAstNode &parent)
    {
        const int before = m_pos;
        parent.children.push_back(statement());
        recover();
        if (m_pos == before)
            advance();
    }

    void expect(int kind, const QString &message)
    {
        if (current().kind == kind)
            advance();
        else
            diag(current(), message);
    }

    // Skips through the next ';', or stops before a token that begins a declaration or an if, or
    // closes a block. In "let a = 1 2; let b = 3;" the error is at 2; the skip takes 2 and ';',
    // and the next statement starts at the second let. A '}' is left in place so that the block
    // being parsed can still close.
    void recover()
    {
        if (!m_pending)
            return;
        m_pending = false;
        while (true) {
            const int kind = current().kind;
            if (kind == End || kind == Let || kind == Var || kind == If || kind == RBrace)
                return;
            advance();
            if (kind == Semicolon)
                return;
        }
    }

    // The name rule; a refused identifier is consumed and gives an empty name.
    QString name(const QString &notIdentifier)
    {
        const ScriptToken &t = current();
        if (t.kind != Identifier) {
            diag(t, notIdentifier);
            return QString();
        }
        advance();
        if (scriptReservedWords.contains(t.text) || t.text == QLatin1String("hmi")
            || t.text == QLatin1String("Math")) {
            diag(t, QStringLiteral("reserved identifier '%1'").arg(t.text));
            return QString();
        }
        // 32 characters pass and 33 are refused; the size counts UTF-16 units.
        if (t.text.size() > scriptMaxIdentifierLength) {
            diag(t, QStringLiteral("identifier longer than 32 characters"));
            return QString();
        }
        return t.text;
    }

    ScriptAstNode statement()
    {
        // Each nested block, if branch and link of an else-if chain takes a level: in "if (a) { x
        // = 1; }" the assignment is at level 3. The check comes before the increment, so the early
        // return leaves the counter balanced.
        if (m_statementDepth >= scriptMaxNesting)
            return stopAtLimit(ExpressionStatement, QStringLiteral("statement nesting exceeds limit"));
        ++m_statementDepth;
        ScriptAstNode n = statementBody();
        --m_statementDepth;
        return n;
    }

    ScriptAstNode statementBody()
    {
        const ScriptToken &t = current();
        switch (t.kind) {
        case Let:
        case Var:
            return declaration();
        case If:
            return ifStatement();
        case LBrace:
            return block();
        default:
            break;
        }
        // Tested before the assignment forms, so "hmi = 1;" is reported as a missing '.' rather
        // than parsed as an assignment.
        if (isWord(t, "hmi"))
            return hostCallStatement();
        // "++x;" and "x++;" give the same kind of node: the operator in op, the variable in text,
        // no child, placed at the identifier. A statement's value is not used, so the two forms
        // need no distinction.
        if ((t.kind == PlusPlus || t.kind == MinusMinus) && ahead(1).kind == Identifier) {
            const int op = t.kind;
            advance();
            ScriptAstNode n = node(Assignment, current());
            n.op = op;
            n.text = name(QStringLiteral("expected identifier after ++/--"));
            expect(Semicolon, QStringLiteral("expected ';' after ++/--"));
            return n;
        }
        if (t.kind == Identifier && (ahead(1).kind == PlusPlus || ahead(1).kind == MinusMinus)) {
            ScriptAstNode n = node(Assignment, t);
            n.text = name(QStringLiteral("expected identifier"));
            n.op = current().kind;
            advance();
            expect(Semicolon, QStringLiteral("expected ';' after ++/--"));
            return n;
        }
        if (t.kind == Identifier && isAssignOp(ahead(1).kind)) {
            ScriptAstNode n = node(Assignment, t);
            n.text = name(QStringLiteral("expected identifier"));
            n.op = current().kind;
            advance();
            n.children.push_back(expression());
            expect(Semicolon, QStringLiteral("expected ';' after assignment"));
            return n;
        }
        if (t.kind == Identifier && scriptReservedWords.contains(t.text)) {
            ScriptAstNode n = node(ExpressionStatement, t);
            diag(t, QStringLiteral("subset syntax forbids '%1'").arg(t.text));
            advance();
            return n;
        }
        // Nothing is consumed on this path; the skip is left to the recover() of the enclosing
        // statementStep().
        ScriptAstNode n = node(ExpressionStatement, t);
        diag(t, QStringLiteral("statement must be declaration, assignment, if, block or host call"));
        return n;
    }

    ScriptAstNode declaration()
    {
        // The keyword's text goes to value and the variable's name to text. Without '=' the node
        // has no child, which is how a missing initialiser shows.
        ScriptAstNode n = node(Declaration, current());
        n.value = current().text;
        advance();
        n.text = name(QStringLiteral("expected identifier after declaration"));
        if (current().kind == Assign) {
            advance();
            n.children.push_back(expression());
        }
        expect(Semicolon, QStringLiteral("expected ';' after declaration"));
        return n;
    }

    ScriptAstNode ifStatement()
    {
        // Children are the condition, the then branch and, if present, the else branch. An else
        // belongs to the nearest if, because the inner statement() takes it first: in "if (a) if
        // (b) x = 1; else x = 2;" it goes with b.
        ScriptAstNode n = node(IfStatement, current());
        advance();
        expect(LParen, QStringLiteral("expected '(' after if"));
        n.children.push_back(expression());
        expect(RParen, QStringLiteral("expected ')' after if condition"));
        n.children.push_back(statement());
        if (current().kind == Else) {
            advance();
            n.children.push_back(statement());
        }
        return n;
    }

    ScriptAstNode block()
    {
        ScriptAstNode n = node(Block, current());
        advance();
        while (current().kind != RBrace && current().kind != End) {
            if (current().kind == Invalid) {
                // The error stays pending until the next statement has been parsed.
                diag(current(), QStringLiteral("unsupported token"));
                advance();
                continue;
            }
            statementStep(n);
        }
        expect(RBrace, QStringLiteral("expected '}' to close block"));
        return n;
    }

    ScriptAstNode hostCallStatement()
    {
        const ScriptToken &hmi = current();
        ScriptAstNode n = node(ExpressionStatement, hmi);
        ScriptAstNode call = primary();
        // A context read such as hmi.ctx.tag comes back as a CtxField and is refused as a
        // statement. If primary() has already reported an error, this second message is dropped.
        if (call.kind == HostCall)
            n.children.push_back(std::move(call));
        else
            diag(hmi, QStringLiteral("expression statement must be a host call"));
        expect(Semicolon, QStringLiteral("expected ';' after host call"));
        return n;
    }

    ScriptAstNode expression()
    {
        // A parenthesis costs two levels, one in primary() and one here. With a limit of 24,
        // eleven nested pairs in a plain expression pass and the twelfth ends the parse.
        if (m_exprDepth >= scriptMaxExpressionDepth)
            return stopAtLimit(Literal, QStringLiteral("expression nesting exceeds limit"));
        ++m_exprDepth;
        ScriptAstNode n = orExpr();
        // Both branches go through expression(), so the operator is right-associative: "a ? b : c
        // ? d : e" reads as a ? b : (c ? d : e), with the inner one a level deeper.
        if (current().kind == Question) {
            ScriptAstNode c = node(Conditional, current());
            advance();
            c.children.push_back(std::move(n));
            c.children.push_back(expression());
            expect(Colon, QStringLiteral("expected ':' in ternary expression"));
            c.children.push_back(expression());
            n = std::move(c);
        }
        --m_exprDepth;
        return n;
    }

    // One left-associative level of infix operators between first..last.
    template <typename Next>
    ScriptAstNode infixLevel(int first, int last, Next next)
    {
        // For "8 - 3 - 2", left becomes (8 - 3) and then ((8 - 3) - 2). After an error the loop
        // ends and leaves the remaining tokens to recover(). As in isAssignOp(), the range relies
        // on the kinds of one level being adjacent in the enum.
        ScriptAstNode left = (this->*next)();
        while (!m_pending && current().kind >= first && current().kind <= last) {
            ScriptAstNode n = node(Infix, current());
            n.op = current().kind;
            advance();
            n.children.reserve(2);
            n.children.push_back(std::move(left));
            n.children.push_back((this->*next)());
            left = std::move(n);
        }
        return left;
    }

    // Lowest precedence first; each level takes its operands from the next one, so "a || b && c"
    // groups as a || (b && c).
    ScriptAstNode orExpr() { return infixLevel(OrOr, OrOr, &Parser::andExpr); }
    ScriptAstNode andExpr() { return infixLevel(AndAnd, AndAnd, &Parser::comparison); }
    // Equality and ordering share one level, so "a == b >= c" reads as (a == b) >= c.
    ScriptAstNode comparison() { return infixLevel(EqEq, GreaterEq, &Parser::additive); }
    ScriptAstNode additive() { return infixLevel(Plus, Minus, &Parser::multiplicative); }
    ScriptAstNode multiplicative() { return infixLevel(Star, Percent, &Parser::unary); }

    ScriptAstNode unary()
    {
        const ScriptToken &t = current();
        if (t.kind == PlusPlus || t.kind == MinusMinus) {
            ScriptAstNode n = node(Unary, t);
            n.op = t.kind;
            // False marks the prefix form; primary() sets true for the postfix form.
            n.value = false;
            advance();
            if (current().kind != Identifier) {
                diag(current(), QStringLiteral("++/-- only applies to identifiers"));
                return n;
            }
            ScriptAstNode operand = primary();
            // Catches operands that begin with an identifier but are something else, such as
            // "++x++" or "++hmi.ctx.a".
            if (operand.kind != IdentifierNode)
                diag(t, QStringLiteral("++/-- only applies to identifiers"));
            n.children.push_back(std::move(operand));
            return n;
        }
        if (t.kind == Not || t.kind == Minus || t.kind == Plus) {
            // unary() calls itself without passing through expression(), so a long run of '!'
            // needs this separate bound. A sign is a node of its own: -5 is a Unary over the
            // literal 5.
            if (m_prefixDepth >= scriptMaxNesting)
                return stopAtLimit(Literal, QStringLiteral("expression nesting exceeds limit"));
            ScriptAstNode n = node(Unary, t);
            n.op = t.kind;
            advance();
            ++m_prefixDepth;
            n.children.push_back(unary());
            --m_prefixDepth;
            return n;
        }
        return primary();
    }

    ScriptAstNode primary()
    {
        const ScriptToken &t = current();
        switch (t.kind) {
        case Number:
        case String: {
            ScriptAstNode n = node(Literal, t);
            n.value = t.value;
            advance();
            return n;
        }
        case True:
        case False: {
            ScriptAstNode n = node(Literal, t);
            n.value = t.kind == True;
            advance();
            return n;
        }
        // Parentheses leave no node; the grouping shows only in the shape of the tree.
        case LParen: {
            advance();
            if (m_exprDepth >= scriptMaxExpressionDepth)
                return stopAtLimit(Literal, QStringLiteral("expression nesting exceeds limit"));
            ++m_exprDepth;
            ScriptAstNode inner = expression();
            expect(RParen, QStringLiteral("expected ')' after expression"));
            --m_exprDepth;
            return inner;
        }
        default:
            break;
        }
        // The token is not consumed, so a caller waiting for ')' or ';' can still find it.
        if (t.kind != Identifier) {
            diag(t, QStringLiteral("expected expression"));
            return nullLiteral(t);
        }
        if (t.text == QLatin1String("hmi"))
            return hmiMember();
        if (t.text == QLatin1String("Math"))
            return mathCall();
        if (scriptReservedWords.contains(t.text)) {
            ScriptAstNode n = node(IdentifierNode, t);
            diag(t, QStringLiteral("subset syntax forbids '%1'").arg(t.text));
            advance();
            return n;
        }
        ScriptAstNode n = node(IdentifierNode, t);
        n.text = name(QStringLiteral("expected identifier"));
        const int next = current().kind;
        if (next == Dot || next == LParen || next == LBrace) {
            diag(current(), QStringLiteral("member access, calls and indexers are forbidden except hmi/Math"));
        } else if (next == PlusPlus || next == MinusMinus) {
            ScriptAstNode post = node(Unary, current());
            post.op = next;
            post.value = true;
            advance();
            post.children.push_back(std::move(n));
            return post;
        }
        return n;
    }

    // Passes over "hmi" or "Math" and the dot after it; false when the dot is missing.
    bool memberDot(const QString &missing)
    {
        advance();
        if (current().kind != Dot) {
            diag(current(), missing);
            return false;
        }
        advance();
        return true;
    }

    ScriptAstNode hmiMember()
    {
        const ScriptToken &hmi = current();
        if (!memberDot(QStringLiteral("expected '.' after hmi")))
            return nullLiteral(hmi);
        if (current().kind != Identifier) {
            diag(current(), QStringLiteral("expected host member after hmi."));
            return nullLiteral(hmi);
        }
        // With a dot after ctx this is a field read: "hmi.ctx.tag" gives a CtxField with text tag
        // and no children. Without the dot, ctx is handled like a host function name.
        if (isWord(current(), "ctx") && ahead(1).kind == Dot) {
            advance();
            advance();
            ScriptAstNode n = node(CtxField, hmi);
            n.text = name(QStringLiteral("expected ctx field"));
            const int next = current().kind;
            if (next == LParen || next == Dot || next == LBrace)
                diag(current(), QStringLiteral("ctx fields are read-only scalars"));
            return n;
        }
        ScriptAstNode n = node(HostCall, hmi);
        n.text = name(QStringLiteral("expected host member after hmi."));
        arguments(n);
        return n;
    }

    ScriptAstNode mathCall()
    {
        const ScriptToken &math = current();
        if (!memberDot(QStringLiteral("expected '.' after Math")))
            return nullLiteral(math);
        // Neither the function name nor the number of arguments is checked against the Math
        // functions at this stage; name() applies its general identifier rules.
        ScriptAstNode n = node(MathCall, math);
        n.text = name(QStringLiteral("expected Math function name"));
        arguments(n);
        return n;
    }

    void arguments(ScriptAstNode &call)
    {
        if (current().kind != LParen) {
            diag(current(), QStringLiteral("expected '('"));
            return;
        }
        advance();
        if (current().kind != RParen) {
            while (true) {
                call.children.push_back(expression());
                if (current().kind != Comma)
                    break;
                advance();
                // "(1,)" keeps one argument and gives one error; leaving the loop here lets
                // expect() below still consume the ')'.
                if (current().kind == RParen) {
                    diag(current(), QStringLiteral("trailing comma in argument list"));
                    break;
                }
            }
        }
        expect(RParen, QStringLiteral("expected ')' after arguments"));
    }

    const QVector<ScriptToken> &m_tokens;
    QVector<ScriptDiag> m_diags;
    int m_pos = 0;
    int m_exprDepth = 0;
    int m_statementDepth = 0;
    int m_prefixDepth = 0;
    // Set by diag(); while it is set, further diagnostics are dropped and the infix loops stop.
    bool m_pending = false;
    bool m_stopped = false;
};

} // namespace

namespace {

QVector<ScriptDiag> lexDiagnostics(const ScriptLexResult &lex)
{
    QVector<ScriptDiag> lexDiags;
    lexDiags.reserve(lex.errors.size());
    for (const ScriptLexError &e : lex.errors) {
        ScriptDiag d;
        d.code = e.code.isEmpty() ? QStringLiteral("SCR-001") : e.code;
        d.message = e.message;
        d.offset = e.offset;
        d.line = e.line;
        d.column = e.column;
        lexDiags.append(d);
    }
    return lexDiags;
}

// Lexer errors go first as a group; the merged list is not sorted by position.
ScriptParseResult withLexDiagnostics(const ScriptLexResult &lex, ScriptParseResult result)
{
    QVector<ScriptDiag> lexDiags = lexDiagnostics(lex);
    lexDiags.append(result.diagnostics);
    result.diagnostics = std::move(lexDiags);
    return result;
}

} // namespace

ScriptParseResult parseScript(const QString &source)
{
    const ScriptLexResult lex = lexScript(source);
    return withLexDiagnostics(lex, Parser(lex).run());
}

ScriptParseResult parseScriptExpression(const QString &source)
{
    const ScriptLexResult lex = lexScript(source);
    return withLexDiagnostics(lex, Parser(lex).runExpression());
}

} // namespace Hmi
