/*
 * Cuts a POU's text into declarations and statements by searching for keywords, without parsing
 * it. The split first skips the header line, then collects the VAR sections, and takes the
 * remainder without header and end keyword as the body. Separate searches find FUNCTION and
 * END_FUNCTION while passing over their _BLOCK forms.
 */
#include "PouParts.h"

#include <QRegularExpression>

#include <vector>

namespace {

// An underscore is a word character, so \b keeps END_FUNCTION or END_PROGRAM from matching as a
// header.
const QRegularExpression &headerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\b(?:FUNCTION_BLOCK|FUNCTION|PROGRAM)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Here too \b keeps END_VAR from opening a section; VAR CONSTANT matches by its VAR alone.
const QRegularExpression &sectionPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\bVAR(?:_(?:INPUT|OUTPUT|IN_OUT|TEMP|GLOBAL|EXTERNAL|ACCESS|CONSTANT))?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The first occurrence of word at or after from that is not followed (after blanks) by "_BLOCK".
int findWithoutBlock(const QString &text, const QString &word, int from)
{
    while (from >= 0 && from <= text.size()) {
        const int at = text.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        int next = at + word.size();
        while (next < text.size() && text.at(next).isSpace())
            ++next;
        if (!text.midRef(next, 6).startsWith(QLatin1String("_BLOCK"), Qt::CaseInsensitive))
            return at;
        // Going on behind the rejected word guarantees progress: in FUNCTION_BLOCK the hit at 0 is
        // refused and the search resumes at 8.
        from = at + word.size();
    }
    return -1;
}

} // namespace

int pouHeaderEnd(const QString &text)
{
    const QRegularExpressionMatch match = headerPattern().match(text);
    if (!match.hasMatch())
        return 0;
    // In "PROGRAM Main" followed by a line feed, the feed is at 12 and the result is 13. A header
    // on the last line gives the text's length.
    const int feed = text.indexOf(QLatin1Char('\n'), match.capturedEnd());
    return feed < 0 ? text.size() : feed + 1;
}

void splitPouText(const QString &text, const QString &endKeyword, QString *declarations, QString *body, bool *ok)
{
    *declarations = QString();
    *body = text;
    *ok = false;
    if (text.isEmpty()) {
        *body = QString();
        return;
    }
    struct Range
    {
        int start;
        int end;
    };
    std::vector<Range> sections;
    int position = pouHeaderEnd(text);
    QStringList found;
    while (position < text.size()) {
        const QRegularExpressionMatch match = sectionPattern().match(text, position);
        if (!match.hasMatch())
            break;
        const int end = text.indexOf(QLatin1String("END_VAR"), match.capturedStart(), Qt::CaseInsensitive);
        // A section that is never closed ends the search; those found before it still count, and
        // its text stays in the body.
        if (end < 0)
            break;
        // 7 is the length of END_VAR, so the range includes the closing keyword.
        sections.push_back({match.capturedStart(), end + 7});
        found << text.mid(match.capturedStart(), end + 7 - match.capturedStart());
        position = end + 7;
    }
    if (sections.empty())
        return;
    *ok = true;
    *declarations = found.join(QLatin1Char('\n'));
    QString rest = text;
    // Removing from the last section to the first keeps the offsets of the earlier ones valid.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        rest.remove(it->start, it->end - it->start);
    if (!endKeyword.isEmpty()) {
        // The last occurrence is taken, and whatever follows it is dropped too.
        const int last = rest.lastIndexOf(endKeyword, -1, Qt::CaseInsensitive);
        if (last >= 0)
            rest.truncate(last);
    }
    const int header = pouHeaderEnd(rest);
    if (header > 0 && header < rest.size())
        rest = rest.mid(header);
    *body = rest.trimmed();
}

int findFunctionKeyword(const QString &text)
{
    return findWithoutBlock(text, QStringLiteral("FUNCTION"), 0);
}

int findEndFunctionKeyword(const QString &text, int start)
{
    // A negative start, such as the -1 of a failed search, is raised to 0, since findWithoutBlock
    // would otherwise return -1 at once.
    return findWithoutBlock(text, QStringLiteral("END_FUNCTION"), std::max(0, start));
}
