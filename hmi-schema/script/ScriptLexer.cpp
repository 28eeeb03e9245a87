/*
 * Turns script text into a flat list of tokens and a list of errors in one forward pass. run()
 * looks at the character under the cursor and picks a helper for a comment, word, number, string
 * or operator, which moves the cursor past what it reads. A helper calls begin() before it moves,
 * because finish() and error() both take their position from that remembered start. Malformed
 * input becomes an Invalid token plus an error and the pass goes on; an unterminated block comment
 * gives just the error and ends it. An End token closes the list either way.
 */
#include "ScriptLexer.h"

namespace Hmi {

namespace {

// QChar::isLetter() would also accept letters such as é. Here those fail, and outside strings and
// comments they end up as Invalid tokens.
bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The whole word must match, case included, so "If" and "lettuce" stay identifiers. "const" gets
// the same kind as "let"; after this only the token's text and value tell them apart.
int keywordKind(const QString &word)
{
    if (word == QLatin1String("let") || word == QLatin1String("const"))
        return Let;
    if (word == QLatin1String("var"))
        return Var;
    if (word == QLatin1String("if"))
        return If;
    if (word == QLatin1String("else"))
        return Else;
    if (word == QLatin1String("true"))
        return True;
    if (word == QLatin1String("false"))
        return False;
    return Identifier;
}

struct Operator
{
    // One to three ASCII characters and the closing zero, from which op() works out the length.
    const char *text;
    int kind;
};

// Longest first, so "===" wins over "==" and "==" over "=".
const Operator operators[] = {
    {"===", EqEq}, {"!==", NotEq},
    {"+=", PlusAssign}, {"-=", MinusAssign}, {"*=", StarAssign}, {"/=", SlashAssign},
    {"%=", PercentAssign}, {"++", PlusPlus}, {"--", MinusMinus}, {"||", OrOr}, {"&&", AndAnd},
    {"==", EqEq}, {"!=", NotEq}, {"<=", LessEq}, {">=", GreaterEq},
    {"(", LParen}, {")", RParen}, {"{", LBrace}, {"}", RBrace}, {",", Comma}, {";", Semicolon},
    {".", Dot}, {"?", Question}, {":", Colon}, {"=", Assign}, {"<", Less}, {">", Greater},
    {"+", Plus}, {"-", Minus}, {"*", Star}, {"/", Slash}, {"%", Percent}, {"!", Not},
};

// Good for a single run: the source is held by reference, so it must outlive the object, and run()
// moves the result out.
class Lexer
{
public:
    explicit Lexer(const QString &source) : m_src(source), m_len(source.size()) {}

    ScriptLexResult run()
    {
        // A capacity guess to save reallocations, not a limit: 30 characters reserve room for 11
        // tokens.
        m_result.tokens.reserve(m_len / 3 + 1);
        // Every branch consumes at least one character or leaves the loop, so it ends. The order
        // matters: op() would take the "/" of a comment as Slash and the "." of ".5" as Dot, so
        // comments and numbers are tested first.
        while (m_pos < m_len) {
            const QChar c = m_src.at(m_pos);
            if (c.isSpace()) {
                advance(1);
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (m_pos < m_len && m_src.at(m_pos) != QLatin1Char('\n'))
                    advance(1);
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                if (!blockComment())
                    break;
            } else if (isAsciiLetter(c) || c == QLatin1Char('_')) {
                word();
            } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(peek(1)))) {
                number();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                string(c);
            } else if (!op()) {
                // A lone "&" lands here, as the table holds just "&&". One UTF-16 unit is
                // consumed, so a character stored as a surrogate pair gives two Invalid tokens and
                // two errors.
                begin();
                advance(1);
                finish(Invalid, QVariant());
                error(QStringLiteral("unsupported token"));
            }
        }
        begin();
        finish(End, QVariant());
        return std::move(m_result);
    }

private:
    // Past the end this gives a null character, which matches no digit, sign or quote, so callers
    // can look ahead without a bounds check.
    QChar peek(int ahead) const
    {
        const int at = m_pos + ahead;
        return at < m_len ? m_src.at(at) : QChar();
    }

    void advance(int count)
    {
        for (int i = 0; i < count && m_pos < m_len; ++i) {
            if (m_src.at(m_pos) == QLatin1Char('\n')) {
                ++m_line;
                m_column = 1;
            } else {
                ++m_column;
            }
            ++m_pos;
        }
    }

    void begin()
    {
        m_start = m_pos;
        m_startLine = m_line;
        m_startColumn = m_column;
    }

    // The token's text is the source slice, unless the caller already has it.
    void finish(int kind, const QVariant &value, const QString *text = nullptr)
    {
        m_result.tokens.append(ScriptToken());
        ScriptToken &token = m_result.tokens.last();
        token.kind = kind;
        token.offset = m_start;
        token.length = m_pos - m_start;
        token.text = text ? *text : m_src.mid(m_start, token.length);
        token.value = value;
        token.line = m_startLine;
        token.column = m_startColumn;
    }

    void error(const QString &message)
    {
        ScriptLexError e;
        e.message = message;
        e.offset = m_start;
        e.line = m_startLine;
        e.column = m_startColumn;
        m_result.errors.append(e);
    }

    // False when the comment runs to the end: lexing stops there.
    bool blockComment()
    {
        begin();
        const int close = m_src.indexOf(QLatin1String("*/"), m_pos + 2);
        if (close < 0) {
            error(QStringLiteral("unterminated block comment"));
            advance(m_len - m_pos);
            return false;
        }
        advance(close + 2 - m_pos);
        return true;
    }

    void word()
    {
        begin();
        while (m_pos < m_len) {
            const QChar c = m_src.at(m_pos);
            if (!isAsciiLetter(c) && !isDigit(c) && c != QLatin1Char('_'))
                break;
            advance(1);
        }
        const QString text = m_src.mid(m_start, m_pos - m_start);
        finish(keywordKind(text), text, &text);
    }

    void number()
    {
        begin();
        int digits = 0;
        while (isDigit(peek(0))) {
            advance(1);
            ++digits;
        }
        if (peek(0) == QLatin1Char('.')) {
            advance(1);
            while (isDigit(peek(0))) {
                advance(1);
                ++digits;
            }
        }
        // The exponent is taken only if a digit follows the "e" and its optional sign. "1.5e3" is
        // one number, 1500, while "2em" gives the number 2 and the identifier "em".
        if (digits > 0 && (peek(0) == QLatin1Char('e') || peek(0) == QLatin1Char('E'))) {
            int sign = (peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) ? 1 : 0;
            if (isDigit(peek(1 + sign))) {
                advance(1 + sign);
                while (isDigit(peek(0)))
                    advance(1);
            }
        }
        const QString text = m_src.mid(m_start, m_pos - m_start);
        bool ok = false;
        // Fails for a value too large for a double, such as 1e999; the token is then Invalid but
        // still covers the whole literal.
        const double value = text.toDouble(&ok);
        if (ok) {
            finish(Number, value, &text);
        } else {
            finish(Invalid, QVariant(), &text);
            error(QStringLiteral("invalid number literal"));
        }
    }

    void string(QChar quote)
    {
        begin();
        advance(1);
        QString value;
        bool badEscape = false;
        bool closed = false;
        while (m_pos < m_len) {
            const QChar c = m_src.at(m_pos);
            // The line break is left unread, so an unclosed quote spoils the rest of its own line
            // and lexing resumes on the next.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                break;
            if (c == quote) {
                advance(1);
                closed = true;
                break;
            }
            if (c == QLatin1Char('\\')) {
                const QChar e = peek(1);
                if (e.isNull()) {
                    advance(1);
                    break;
                }
                switch (e.unicode()) {
                case 'n': value += QLatin1Char('\n'); break;
                case 'r': value += QLatin1Char('\r'); break;
                case 't': value += QLatin1Char('\t'); break;
                case '\\': value += QLatin1Char('\\'); break;
                case '"': value += QLatin1Char('"'); break;
                case '\'': value += QLatin1Char('\''); break;
                default:
                    // A line break after the backslash still ends the literal.
                    if (e == QLatin1Char('\n') || e == QLatin1Char('\r')) {
                        advance(1);
                        badEscape = true;
                        // A plain break would leave just the switch, and advance(2) would then
                        // swallow the line break.
                        goto cut;
                    }
                    // Reading goes on to the closing quote, so a literal with several bad escapes
                    // still gives one Invalid token and one error.
                    badEscape = true;
                    break;
                }
                advance(2);
                continue;
            }
            value += c;
            advance(1);
        }
    cut:
        if (closed && !badEscape) {
            finish(String, value);
            return;
        }
        finish(Invalid, QVariant());
        // A literal that is both unclosed and badly escaped is reported as unterminated.
        error(closed ? QStringLiteral("unsupported string escape") : QStringLiteral("unterminated string literal"));
    }

    bool op()
    {
        const ushort first = m_src.at(m_pos).unicode();
        for (const Operator &o : operators) {
            if (ushort(o.text[0]) != first)
                continue;
            // Length from the position of the closing zero. At "==" followed by a space, "==="
            // fails on its third character and the later entry "==" matches.
            const int n = o.text[1] == 0 ? 1 : (o.text[2] == 0 ? 2 : 3);
            // Keeps the comparison below inside the source: for "=" as the last character the
            // longer entries are skipped and Assign matches.
            if (m_pos + n > m_len)
                continue;
            bool match = true;
            for (int i = 1; i < n && match; ++i)
                match = m_src.at(m_pos + i).unicode() == ushort(o.text[i]);
            if (match) {
                begin();
                advance(n);
                finish(o.kind, QVariant());
                return true;
            }
        }
        return false;
    }

    const QString &m_src;
    const int m_len;
    int m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    int m_start = 0;
    int m_startLine = 1;
    int m_startColumn = 1;
    ScriptLexResult m_result;
};

} // namespace

ScriptLexResult lexScript(const QString &source)
{
    return Lexer(source).run();
}

} // namespace Hmi
