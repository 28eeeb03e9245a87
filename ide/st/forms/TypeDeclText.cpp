/*
 * Takes the text of user type declarations apart and writes enum bodies back in an even layout.
 * Most of the scanning moves a position through the text, with readCommentAt stepping over a whole
 * comment so that keywords and separators inside it do not count. splitTypeBlocks finds the TYPE
 * sections and has splitTypeDeclarations cut each into single types, whose ends
 * findTypeDeclarationEnd locates. formatEnumBody runs enumBodyParts, splitEnumMembers,
 * parseEnumMember and enumBodyText in that order, and hands back its input unchanged when one of
 * the parsing steps fails.
 */
#include "TypeDeclText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StEditDTUForm", text);
}

bool startsAt(const QString &text, int position, const char *token)
{
    // midRef is cut off at the end of the text, so a token that would run past it compares as
    // different.
    return text.midRef(position, int(qstrlen(token))) == QLatin1String(token);
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Returns position itself when no identifier character stands there.
int identifierEnd(const QString &text, int position)
{
    while (position < text.size() && isIdentifierChar(text.at(position)))
        ++position;
    return position;
}

} // namespace

// On success position moves past the comment; otherwise position and comment stay untouched. A
// line comment ends before its newline, which is left to the caller. A block comment ends at the
// first "*)", so comments do not nest, and an unclosed one runs to the end of the text.
bool readCommentAt(const QString &text, int &position, QString *comment)
{
    if (position < 0 || position >= text.size())
        return false;
    if (position + 1 < text.size() && startsAt(text, position, "//")) {
        int end = text.indexOf(QLatin1Char('\n'), position + 2);
        if (end < 0)
            end = text.size();
        if (comment)
            *comment = text.mid(position + 2, end - position - 2).trimmed();
        position = end;
        return true;
    }
    if (position + 1 < text.size() && startsAt(text, position, "(*")) {
        const int end = text.indexOf(QLatin1String("*)"), position + 2);
        if (comment)
            *comment = (end < 0 ? text.mid(position + 2) : text.mid(position + 2, end - position - 2)).trimmed();
        position = end < 0 ? text.size() : end + 2;
        return true;
    }
    return false;
}

bool skipCommentAt(const QString &text, int &position)
{
    return readCommentAt(text, position, nullptr);
}

// Takes the position by value and returns the new one, unlike skipCommentAt. The result can equal
// the size of the text, so callers have to check it before they read a character there.
int skipBlanksAndComments(const QString &text, int position)
{
    while (position < text.size()) {
        if (text.at(position).isSpace()) {
            ++position;
            continue;
        }
        if (!skipCommentAt(text, position))
            break;
    }
    return std::min<int>(position, text.size());
}

// Removes all comments from line and returns the first that is not empty. "Red := 1 // stop"
// leaves "Red := 1" and returns "stop".
QString extractComments(QString &line)
{
    QString result;
    line = line.trimmed();
    for (;;) {
        const int slash = line.indexOf(QLatin1String("//"));
        const int paren = line.indexOf(QLatin1String("(*"));
        if (slash < 0 && paren < 0)
            break;
        // The marker that comes first decides, so a "//" inside "(* a // b *)" is part of the
        // block comment and does not start one of its own.
        const int at = slash < 0 ? paren : paren < 0 ? slash : std::min(slash, paren);
        int end = at;
        QString comment;
        readCommentAt(line, end, &comment);
        line = (line.left(at) + line.mid(end)).trimmed();
        if (result.isEmpty())
            result = comment;
    }
    return result;
}

// Joins the comments that stand before the first other text: "(* a *) // b" followed by a line
// "(Red)" gives "a b".
QString leadingCommentText(const QString &text)
{
    const QString t = text.trimmed();
    QStringList parts;
    int position = 0;
    for (;;) {
        while (position < t.size() && t.at(position).isSpace())
            ++position;
        QString comment;
        if (!readCommentAt(t, position, &comment))
            break;
        if (!comment.isEmpty())
            parts << comment;
    }
    return parts.join(QLatin1Char(' ')).trimmed();
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Returns the keyword's length if it stands at position as a whole word, in any case, or else 0.
// As an underscore is an identifier character, STRUCT is not found inside END_STRUCT, nor in
// STRUCTURE.
int keywordLengthAt(const QString &text, int position, const QString &keyword)
{
    if (position < 0 || position + keyword.size() > text.size())
        return 0;
    if (text.midRef(position, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return 0;
    if (position > 0 && isIdentifierChar(text.at(position - 1)))
        return 0;
    const int after = position + keyword.size();
    if (after < text.size() && isIdentifierChar(text.at(after)))
        return 0;
    return keyword.size();
}

// Finds where the body of one declaration ends and sets next to where scanning goes on. The end is
// a semicolon outside any STRUCT or bracket, the name of a following declaration if the semicolon
// is missing, or the end of the range. next lies behind the semicolon, but on the following name
// itself.
int findTypeDeclarationEnd(const QString &text, int start, int end, int *next)
{
    int structDepth = 0;
    int parens = 0;
    int brackets = 0;
    bool seen = false;
    int position = start;
    while (position < end) {
        const QChar c = text.at(position);
        if (c.isSpace()) {
            ++position;
            continue;
        }
        if (skipCommentAt(text, position))
            continue;
        if (parens == 0 && brackets == 0) {
            if (int n = keywordLengthAt(text, position, QStringLiteral("END_STRUCT"))) {
                structDepth = std::max(0, structDepth - 1);
                seen = true;
                position += n;
                continue;
            }
            if (int n = keywordLengthAt(text, position, QStringLiteral("STRUCT"))) {
                ++structDepth;
                seen = true;
                position += n;
                continue;
            }
        }
        const bool level = structDepth == 0 && parens == 0 && brackets == 0;
        // A name with a colon after it starts the next declaration, provided this body already has
        // some content. In "STRUCT a : INT; END_STRUCT B : REAL;" the a lies inside the structure
        // and is passed over, while B ends the body. A ":=" gives an initial value and ends
        // nothing.
        if (level && seen && isIdentifierStart(c) && (position == 0 || !isIdentifierChar(text.at(position - 1)))) {
            const int after = skipBlanksAndComments(text, identifierEnd(text, position));
            if (after < end && text.at(after) == QLatin1Char(':') && !startsAt(text, after, ":=")) {
                *next = position;
                return position;
            }
        }
        if (c == QLatin1Char('('))
            ++parens;
        else if (c == QLatin1Char('['))
            ++brackets;
        else if (c == QLatin1Char(')'))
            parens = std::max(0, parens - 1);
        else if (c == QLatin1Char(']'))
            brackets = std::max(0, brackets - 1);
        else if (c == QLatin1Char(';') && level) {
            *next = position + 1;
            return position;
        }
        seen = true;
        // An identifier is passed in one step, so that the rest of a word is not tested as a name
        // of its own.
        if (isIdentifierStart(c))
            position = identifierEnd(text, position);
        else
            ++position;
    }
    *next = end;
    return end;
}

// Makes one complete TYPE block of each declaration: "A : INT; B : (X, Y);" gives a block for A
// with the body INT and one for B with (X, Y), both without the semicolon. Text that does not have
// the form of a name and a colon ends the scan, and the blocks found so far are kept.
QList<TypeBlock> splitTypeDeclarations(const QString &text)
{
    QList<TypeBlock> blocks;
    int position = 0;
    for (;;) {
        position = skipBlanksAndComments(text, position);
        if (position >= text.size() || !isIdentifierStart(text.at(position)))
            break;
        const int nameEnd = identifierEnd(text, position);
        const QString name = text.mid(position, nameEnd - position);
        const int colon = skipBlanksAndComments(text, nameEnd);
        if (colon >= text.size() || text.at(colon) != QLatin1Char(':'))
            break;
        int next = text.size();
        const int bodyEnd = findTypeDeclarationEnd(text, colon + 1, text.size(), &next);
        const QString body = text.mid(colon + 1, bodyEnd - colon - 1).trimmed();
        if (!body.isEmpty())
            blocks.append({name, QStringLiteral("TYPE %1 :\n%2\nEND_TYPE").arg(name, body)});
        // A position that did not advance would repeat the loop forever.
        if (next <= position)
            break;
        position = next;
    }
    return blocks;
}

QList<TypeBlock> splitTypeBlocks(const QString &text)
{
    QList<TypeBlock> blocks;
    if (text.trimmed().isEmpty())
        return blocks;
    // Returns the position of the next whole word outside comments, or -1. skipCommentAt moves the
    // position itself, so the loop must not advance it again after a comment.
    auto findWord = [&text](int from, const QString &word) {
        int position = from;
        while (position < text.size()) {
            if (skipCommentAt(text, position))
                continue;
            if (keywordLengthAt(text, position, word))
                return position;
            ++position;
        }
        return -1;
    };
    int position = 0;
    for (;;) {
        const int open = findWord(position, QStringLiteral("TYPE"));
        if (open < 0)
            break;
        // The offsets 4 and 8 are the lengths of TYPE and END_TYPE. A section that is never closed
        // ends the search and adds nothing, while the ones before it are kept.
        const int close = findWord(open + 4, QStringLiteral("END_TYPE"));
        if (close < 0)
            break;
        blocks += splitTypeDeclarations(text.mid(open + 4, close - open - 4));
        position = skipBlanksAndComments(text, close + 8);
        if (position < text.size() && text.at(position) == QLatin1Char(';'))
            ++position;
    }
    return blocks;
}

// Reduces a declaration to its body: "TYPE Color : (Red, Green); END_TYPE" with the name Color
// gives "(Red, Green)". A text without the wrapper keeps its body and goes through the steps after
// it as well.
QString stripTypeWrapper(const QString &text, const QString &typeName)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    const QString name = typeName.trimmed();
    // Without a type name the header of any type is removed; with one, only the header that
    // carries that name.
    const QString namePattern = name.isEmpty() ? QStringLiteral("[\\w_]+") : QRegularExpression::escape(name);
    if (t.contains(QLatin1String("TYPE"), Qt::CaseInsensitive) && t.contains(QLatin1String("END_TYPE"), Qt::CaseInsensitive)) {
        t.remove(QRegularExpression(QStringLiteral("^TYPE\\s+%1\\s*:\\s*").arg(namePattern),
                                    QRegularExpression::CaseInsensitiveOption));
        t.remove(QRegularExpression(QStringLiteral("\\s*;?\\s*END_TYPE\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption));
        t = t.trimmed();
        if (t.endsWith(QLatin1String(");")))
            t.chop(1);
    }
    // Drops the type prefix from values, so that for Color the text "Color#Red" becomes "Red".
    if (!name.isEmpty())
        t.remove(QRegularExpression(QStringLiteral("\\b%1\\s*#").arg(QRegularExpression::escape(name)),
                                    QRegularExpression::CaseInsensitiveOption));
    return t.trimmed();
}

// True for an empty body, "()" and "STRUCT END_STRUCT", with or without a semicolon after it and
// with or without the TYPE wrapper.
bool hasNoTypeMembers(const QString &text, const QString &typeName)
{
    static const QRegularExpression emptyBody(QStringLiteral("^(STRUCT\\s+END_STRUCT|\\(\\s*\\))?\\s*;?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return emptyBody.match(stripTypeWrapper(text, typeName)).hasMatch();
}

// Gives 2 for a body with the word STRUCT, 1 for one that opens with a parenthesis, as an enum
// does, and 0 for the rest, an empty body included. "(Red, Green)" gives 1 and "INT" gives 0.
int classifyTypeBody(const QString &text, const QString &typeName)
{
    const QString body = stripTypeWrapper(text, typeName).trimmed();
    if (body.isEmpty())
        return 0;
    static const QRegularExpression structWord(QStringLiteral("\\bSTRUCT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (structWord.match(body).hasMatch())
        return 2;
    // Leading comments have to be passed first, because "(*" also begins with the parenthesis that
    // marks an enum.
    int position = 0;
    while (position < body.size()) {
        if (body.at(position).isSpace()) {
            ++position;
        } else if (startsAt(body, position, "(*")) {
            const int end = body.indexOf(QLatin1String("*)"), position + 2);
            if (end < 0)
                break;
            position = end + 2;
        } else if (startsAt(body, position, "//")) {
            const int end = body.indexOf(QLatin1Char('\n'), position);
            position = end < 0 ? body.size() : end + 1;
        } else {
            break;
        }
    }
    return position < body.size() && body.at(position) == QLatin1Char('(') ? 1 : 0;
}

// Returns the text between the outer parentheses, or a null string if the list is missing or not
// closed. "(Red, Green) := Green;" gives "Red, Green" and the default value "Green". defaultValue
// is written only when the closing parenthesis is found, and is empty if nothing is assigned after
// it.
QString enumBodyParts(const QString &text, QString *defaultValue)
{
    const QString t = text.trimmed();
    int position = skipBlanksAndComments(t, 0);
    if (position >= t.size() || t.at(position) != QLatin1Char('('))
        return QString();
    const int open = position;
    int depth = 0;
    while (position < t.size()) {
        // Comments are stepped over so that a parenthesis in one does not change the depth.
        if (startsAt(t, position, "//")) {
            const int end = t.indexOf(QLatin1Char('\n'), position);
            if (end < 0)
                return QString();
            position = end;
            continue;
        }
        if (startsAt(t, position, "(*")) {
            const int end = t.indexOf(QLatin1String("*)"), position + 2);
            if (end < 0)
                return QString();
            position = end + 2;
            continue;
        }
        const QChar c = t.at(position);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 1) {
                if (defaultValue) {
                    defaultValue->clear();
                    const QString rest = t.mid(position + 1).trimmed();
                    if (rest.startsWith(QLatin1String(":="))) {
                        QString value = rest.mid(2).trimmed();
                        if (value.endsWith(QLatin1Char(';')))
                            value.chop(1);
                        *defaultValue = value.trimmed();
                    }
                }
                return t.mid(open + 1, position - open - 1);
            }
            --depth;
        }
        ++position;
    }
    return QString();
}

// Splits at the commas outside comments and leaves out empty members, so a comma after the last
// one adds nothing. "Red, // stop" followed by a line "Green" gives "Red (* stop *)" and "Green".
QStringList splitEnumMembers(const QString &text)
{
    QStringList members;
    QString current;
    int position = 0;
    while (position < text.size()) {
        const int start = position;
        if (skipCommentAt(text, position)) {
            current += text.mid(start, position - start);
            continue;
        }
        const QChar c = text.at(position);
        if (c != QLatin1Char(',')) {
            current += c;
            ++position;
            continue;
        }
        ++position;
        const QString member = current.trimmed();
        current.clear();
        if (!member.isEmpty())
            members << member;
        // A comment written after the comma belongs to the member before it. It is attached in
        // block form, because a line comment would swallow whatever is added behind it.
        for (;;) {
            while (position < text.size() && text.at(position).isSpace())
                ++position;
            QString comment;
            if (!readCommentAt(text, position, &comment))
                break;
            // last() is the member just added only because member is not empty; without that test
            // the comment could go to an earlier one, or the list could be empty.
            if (!member.isEmpty() && !comment.isEmpty())
                members.last() += QStringLiteral(" (* %1 *)").arg(comment);
        }
    }
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        members << rest;
    return members;
}

// "Red := 1 (* stop *)" gives the name Red, the value 1 and the comment "stop". The comment has to
// come out first, since the pattern allows nothing after a bare name. A name that starts with a
// digit is refused.
bool parseEnumMember(const QString &text, EnumMember *member)
{
    *member = EnumMember();
    QString line = text.trimmed();
    member->comment = extractComments(line);
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z_]\\w*)\\s*(?::=\\s*(.+))?$"));
    const QRegularExpressionMatch match = shape.match(line);
    if (!match.hasMatch())
        return false;
    member->name = match.captured(1).trimmed();
    QString value = match.captured(2).trimmed();
    if (value.endsWith(QLatin1Char(',')))
        value.chop(1);
    member->value = value.trimmed();
    return !member->name.isEmpty();
}

// Writes one member to a line, with names padded to the longest so that the assignments line up:
// beside Green, Red gets two more spaces.
QString enumBodyText(const QList<EnumMember> &members, const QString &defaultValue)
{
    QString text = QStringLiteral("(\n");
    int width = 0;
    for (const EnumMember &m : members)
        width = std::max(width, m.name.size());
    for (int i = 0; i < members.size(); ++i) {
        const EnumMember &m = members[i];
        text += QStringLiteral("    ") + m.name.leftJustified(width, QLatin1Char(' '));
        if (!m.value.trimmed().isEmpty())
            text += QStringLiteral(" := ") + m.value.trimmed();
        // The comma goes before the comment, which runs to the end of the line and would otherwise
        // take the comma in. splitEnumMembers gives such a comment back to the same member when
        // the text is read again.
        if (i + 1 < members.size())
            text += QLatin1Char(',');
        if (!m.comment.isEmpty())
            text += QStringLiteral(" // ") + m.comment;
        text += QLatin1Char('\n');
    }
    text += QLatin1Char(')');
    if (!defaultValue.trimmed().isEmpty())
        text += QStringLiteral(" := ") + defaultValue.trimmed();
    return text;
}

// Text that does not open with a parenthesis is returned as it is, without an error. For an enum
// that cannot be read the input comes back too, and error tells why.
QString formatEnumBody(const QString &text, const QString &headerComment, QString *error)
{
    if (error)
        error->clear();
    const QString t = text.trimmed();
    const int start = skipBlanksAndComments(t, 0);
    if (start >= t.size() || t.at(start) != QLatin1Char('('))
        return text;
    const QString leading = leadingCommentText(t);
    QString defaultValue;
    const QString inner = enumBodyParts(t, &defaultValue);
    // The test is for null and not for empty, because "()" is closed and has to get as far as the
    // message about missing members.
    if (inner.isNull()) {
        if (error)
            *error = tr("Invalid enum body: missing closing ')'");
        return text;
    }
    QList<EnumMember> members;
    for (const QString &part : splitEnumMembers(inner)) {
        EnumMember member;
        if (!parseEnumMember(part, &member)) {
            if (error)
                *error = tr("Invalid enum member: %1").arg(part);
            return text;
        }
        members << member;
    }
    if (members.isEmpty()) {
        if (error)
            *error = tr("Enum has no members");
        return text;
    }
    // A header comment that is given replaces the comments found in front of the body; if it is
    // blank, those are kept and joined into one.
    const QString comment = headerComment.trimmed().isEmpty() ? leading : headerComment.trimmed();
    const QString body = enumBodyText(members, defaultValue);
    return comment.isEmpty() ? body : QStringLiteral("(* %1 *)\n%2").arg(comment, body);
}
