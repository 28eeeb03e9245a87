/*
 * Lays out Structured Text one line at a time, indenting by the first word of a line instead of by
 * a parse. format walks the lines, carrying the nesting level and whether a block comment is still
 * open, and passes code through formatLine. There splitLine parts code from strings and comments,
 * keep swaps whole tokens for numbered markers, the spacing rules run over what is left, and the
 * kept texts then replace their markers. A new kind of token that a spacing rule would tear apart
 * therefore has to be kept before those rules run.
 */
#include "StCodeFormatter.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace {

// Entries are upper case because format compares them with the upper-cased first word of a line.
// IF and ELSIF are tested before this list and indent only when their line also holds THEN.
const QStringList kBlockStart = {
    "PROGRAM", "FUNCTION", "FUNCTION_BLOCK", "TYPE", "STRUCT", "ENUM", "VAR", "VAR_INPUT", "VAR_OUTPUT",
    "VAR_IN_OUT", "VAR_TEMP", "VAR_GLOBAL", "IF", "THEN", "ELSIF", "CASE", "OF", "FOR", "TO", "DO", "WHILE",
    "REPEAT", "CONFIGURATION", "RESOURCE", "INTERFACE", "METHOD", "PROPERTY"};
// These words step out one level for their own line. ELSE is among them because it closes one
// branch and opens the next: after a body at level 1 it is written at level 0, and the lines after
// it are at level 1 again.
const QStringList kBlockEnd = {
    "END_PROGRAM", "END_FUNCTION", "END_FUNCTION_BLOCK", "END_TYPE", "END_STRUCT", "END_VAR", "END_IF",
    "END_CASE", "END_FOR", "END_WHILE", "END_REPEAT", "END_CONFIGURATION", "END_RESOURCE", "END_INTERFACE",
    "END_METHOD", "END_PROPERTY", "ELSE", "ELSIF"};
// A line that starts with one of these is joined to the output line before it, so a THEN on its
// own line ends up behind its condition.
const QStringList kContinuation = {"THEN", "DO", "OF", "TO", "BY"};

struct Patterns
{
    QRegularExpression firstWordStrip{QStringLiteral("[;,\\.]")};
    QRegularExpression blanks{QStringLiteral("\\s+")};
    // Typed, time and date literals and based numbers (INT#5, T#1h30m, D#2024-01-01,
    // TOD#12:30:00, 16#FF, REAL#1.5E-3), and reals with an exponent: each is one token.
    QRegularExpression typedLiteral{
        QStringLiteral("\\b(?:D|DATE|DT|DATE_AND_TIME|LDT|LDATE)#[0-9][0-9:.\\-]*"
                       "|\\b(?:TOD|TIME_OF_DAY|LTOD)#[0-9][0-9:.]*"
                       "|\\b[A-Za-z0-9_]+#[-+]?(?:[0-9][0-9_]*(?:\\.[0-9][0-9_]*)?[eE][-+]?[0-9][0-9_]*|[A-Za-z0-9_.]*)"),
        QRegularExpression::CaseInsensitiveOption};
    QRegularExpression exponentReal{QStringLiteral("\\b[0-9][0-9_]*(?:\\.[0-9][0-9_]*)?[eE][-+]?[0-9][0-9_]*")};
    // Kept before the single-character rules run, which would otherwise pull := apart into : = and
    // <= into < =.
    QRegularExpression multiOperator{QStringLiteral("REF=|:=|<>|<=|>=|=>|\\*\\*")};
    QVector<QPair<QRegularExpression, QString>> singles;
    QRegularExpression declarationColon{QStringLiteral("(\\w+)\\s*:\\s*(\\w+)")};
    QRegularExpression arrayOpen{QStringLiteral("ARRAY\\s*\\[\\s*")};
    QRegularExpression arrayClose{QStringLiteral("\\s*\\]\\s*OF")};
    QRegularExpression openParen{QStringLiteral("\\s*\\(\\s*")};
    QRegularExpression closeParen{QStringLiteral("\\s*\\)\\s*")};
    QRegularExpression semicolon{QStringLiteral("\\s*;\\s*")};
    QRegularExpression comma{QStringLiteral("\\s*,\\s*")};
    // Has to match what marker() writes; the captured number is the index into the kept texts.
    QRegularExpression placeholder{QStringLiteral("\\x01([0-9]+)\\x02")};

    Patterns()
    {
        // The symbol rules swallow the blanks around them, so a+b and a  +  b both give a + b. The
        // word rules only add blanks, which the later blanks pattern folds into one; their word
        // boundaries leave the OR inside FORCE alone.
        const char *const rules[][2] = {
            {"\\s*<\\s*", " < "},   {"\\s*>\\s*", " > "},   {"\\s*=\\s*", " = "},       {"\\s*\\+\\s*", " + "},
            {"\\s*-\\s*", " - "},   {"\\s*\\*\\s*", " * "}, {"\\s*/\\s*", " / "},       {"\\bAND\\b", " AND "},
            {"\\bOR\\b", " OR "},   {"\\bXOR\\b", " XOR "}, {"\\bNOT\\b", " NOT "},
        };
        for (const auto &r : rules)
            singles.append({QRegularExpression(QString::fromLatin1(r[0])), QString::fromLatin1(r[1])});
    }
};

// Compiled once for the process, on the first formatter.
const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// Kept stands for string literals. The comment kinds are separate because formatLine puts a blank
// before a comment but not before a string.
enum class PieceKind { Code, Kept, LineComment, BlockComment };

struct Piece
{
    PieceKind kind;
    QString text;
};

// Splits a line into code and the pieces that are never re-spaced: string literals (with
// their $ escapes), line comments and block comments. A block comment that does not close
// on the line runs to its end.
QList<Piece> splitLine(const QString &t, bool *opensComment)
{
    QList<Piece> pieces;
    QString code;
    auto flush = [&]() {
        if (!code.isEmpty())
            pieces.append({PieceKind::Code, code});
        code.clear();
    };
    *opensComment = false;
    int i = 0;
    const int n = t.size();
    while (i < n) {
        const QChar c = t.at(i);
        if (c == '/' && i + 1 < n && t.at(i + 1) == '/') {
            flush();
            pieces.append({PieceKind::LineComment, t.mid(i)});
            return pieces;
        }
        if (c == '(' && i + 1 < n && t.at(i + 1) == '*') {
            flush();
            // The search starts behind the opening pair, so the star in (*) cannot serve as both
            // the opening and the close.
            const int end = t.indexOf(QLatin1String("*)"), i + 2);
            if (end < 0) {
                pieces.append({PieceKind::BlockComment, t.mid(i)});
                *opensComment = true;
                return pieces;
            }
            pieces.append({PieceKind::BlockComment, t.mid(i, end + 2 - i)});
            i = end + 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            flush();
            int j = i + 1;
            // A $ takes the next character with it, so the quote in 'it$'s' does not end the
            // literal. That double step can pass the end of the line, and an unclosed literal runs
            // up to it, hence the clamp below.
            while (j < n && t.at(j) != c)
                j += t.at(j) == '$' ? 2 : 1;
            j = qMin(j + 1, n);
            pieces.append({PieceKind::Kept, t.mid(i, j - i)});
            i = j;
            continue;
        }
        code.append(c);
        ++i;
    }
    flush();
    return pieces;
}

QString marker(int k)
{
    // The framing control characters are neither blanks nor word characters, so the spacing rules
    // pass over the number between them.
    return QChar(1) + QString::number(k) + QChar(2);
}

// Replaces every match of the pattern by a marker of a kept text, with blanks around it
// when the kept text is an operator.
QString keep(const QString &code, const QRegularExpression &re, QStringList &kept, bool spaced)
{
    QString out;
    int last = 0;
    auto it = re.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        // The list's size before the append is the index the text is about to get, so the marker
        // has to be made first.
        out += spaced ? QLatin1Char(' ') + marker(kept.size()) + QLatin1Char(' ') : marker(kept.size());
        kept.append(m.captured());
        last = m.capturedEnd();
    }
    out += code.mid(last);
    return out;
}

} // namespace

StCodeFormatter::StCodeFormatter()
{
    // Builds the shared patterns at construction, so that the first format call does not carry
    // that cost.
    patterns();
}

void StCodeFormatter::setIndentSize(qint32 n)
{
    // Zero and negative sizes become 1, so nested lines are still indented by at least one blank
    // and the length is not negative.
    indentSize = n >= 2 ? n : 1;
}

QString StCodeFormatter::indentation(int level) const
{
    return useTabs ? QString(level, QLatin1Char('\t')) : QString(level * indentSize, QLatin1Char(' '));
}

// For a:=b+1; the code first becomes a, marker 0 with blanks around it, and b+1; then the plus
// rule gives b + 1, and putting := back for marker 0 yields a := b + 1;
QString StCodeFormatter::formatLine(const QString &line, bool *opensComment) const
{
    const Patterns &p = patterns();
    const QList<Piece> pieces = splitLine(line.trimmed(), opensComment);
    QStringList kept;
    QString s;
    for (const Piece &piece : pieces) {
        switch (piece.kind) {
        case PieceKind::Code: {
            // Without this step D#2024-01-01 would be spaced as D#2024 - 01 - 01, and TOD#12:30:00
            // would gain blanks around a colon.
            QString code = keep(piece.text, p.typedLiteral, kept, false);
            code = keep(code, p.exponentReal, kept, false);
            s += keep(code, p.multiOperator, kept, true);
            break;
        }
        case PieceKind::Kept:
            s += marker(kept.size());
            kept.append(piece.text);
            break;
        case PieceKind::LineComment:
            // No blank after the slashes.
            s += QLatin1Char(' ') + marker(kept.size());
            kept.append(QStringLiteral("//") + piece.text.mid(2).trimmed());
            break;
        case PieceKind::BlockComment:
            s += QLatin1Char(' ') + marker(kept.size());
            kept.append(piece.text);
            break;
        }
    }
    for (const auto &rule : p.singles)
        s.replace(rule.first, rule.second);
    s.replace(p.declarationColon, QStringLiteral("\\1 : \\2"));
    s.replace(p.arrayOpen, QStringLiteral("ARRAY["));
    s.replace(p.arrayClose, QStringLiteral("] OF"));
    s.replace(p.openParen, QStringLiteral(" ("));
    s.replace(p.closeParen, QStringLiteral(") "));
    // Runs after the closing-parenthesis rule, which leaves a blank behind it: f(x); is f (x) ; at
    // this point and ends as f (x);
    s.replace(p.semicolon, QStringLiteral(";"));
    s.replace(p.comma, QStringLiteral(", "));
    s.replace(p.blanks, QStringLiteral(" "));
    s = s.trimmed();
    // A comment gets one blank before it (also at the start of the line); a block comment
    // none after it.
    QString out;
    int last = 0;
    auto it = p.placeholder.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        // Looked up only once all spacing is done, so runs of blanks inside a string survive.
        const QString &text = kept.at(m.captured(1).toInt());
        last = m.capturedEnd();
        // The first two characters tell comments from the other kept texts. A string literal
        // begins with its quote, so one that holds // is not taken for a comment.
        const bool lineComment = text.startsWith(QLatin1String("//"));
        const bool blockComment = text.startsWith(QLatin1String("(*"));
        if (lineComment || blockComment) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += QLatin1Char(' ');
        }
        out += text;
        if (blockComment) {
            while (last < s.size() && s.at(last) == QLatin1Char(' '))
                ++last;
        }
    }
    out += s.mid(last);
    return out;
}

QString StCodeFormatter::format(const QString &input) const
{
    const Patterns &p = patterns();
    QString text = input;
    // Line ends come out as bare line feeds, whatever the input used.
    text.remove(QLatin1Char('\r'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    int level = 0;
    bool inComment = false;
    for (const QString &piece : lines) {
        if (inComment) {
            // The inner lines of a block comment stay as written.
            const int end = piece.indexOf(QLatin1String("*)"));
            if (end < 0) {
                out.append(piece);
                continue;
            }
            inComment = false;
            // Text behind the close is formatted as code and may itself open another block
            // comment.
            const QString rest = piece.mid(end + 2).trimmed();
            QString line = piece.left(end + 2);
            if (!rest.isEmpty()) {
                bool opens = false;
                line += QLatin1Char(' ') + formatLine(rest, &opens);
                inComment = opens;
            }
            out.append(line);
            continue;
        }
        const QString t = piece.trimmed();
        if (t.isEmpty()) {
            out.append(QString());
            continue;
        }
        QString stripped = t;
        // Lets END_IF; match END_IF. A line of nothing but these signs leaves no word, and
        // value(0) then gives an empty string, which is in none of the lists.
        stripped.remove(p.firstWordStrip);
        const QString first = stripped.split(p.blanks, Qt::SkipEmptyParts).value(0).toUpper();
        bool opens = false;
        // On the first line there is no output line to join, so the word falls through to the
        // checks below.
        if (kContinuation.contains(first) && !out.isEmpty()) {
            out.last() += QLatin1Char(' ') + formatLine(t, &opens);
            inComment = opens;
            continue;
        }
        // Stepping out comes before the line is written and stepping in after it, so VAR and
        // END_VAR line up. The floor at 0 keeps a surplus END_ word from driving the level
        // negative.
        if (kBlockEnd.contains(first))
            level = qMax(level - 1, 0);
        out.append(indentation(level) + formatLine(t, &opens));
        inComment = opens;
        const QString upper = t.toUpper();
        if (first == QLatin1String("IF") || first == QLatin1String("ELSIF"))
            level += upper.contains(QLatin1String("THEN")) ? 1 : 0;
        else if (first == QLatin1String("ELSE") || kBlockStart.contains(first))
            level += 1;
    }
    return out.join(QLatin1Char('\n'));
}
