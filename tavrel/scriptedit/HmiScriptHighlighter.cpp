/*
 * Colours a script line in one pass from left to right, where the first rule that fits the current
 * character takes the whole token and moves the position past it. Comments are tried first, then
 * strings, numbers and words, so a "//" within a string stays part of the string. The constructor
 * fills the formats and word sets that the pass looks up. The block state hands an open comment to
 * the next line, and each way out of the pass must leave it right.
 */
#include "HmiScriptHighlighter.h"

namespace {

// Qt reports -1 as the previous state of the first block, so the code compares with
// InsideBlockComment rather than testing for nonzero.
enum BlockState { OutsideComment = 0, InsideBlockComment = 1 };

QTextCharFormat colourFormat(const char *colour, int weight = QFont::Normal)
{
    QTextCharFormat format;
    format.setForeground(QColor(QLatin1String(colour)));
    format.setFontWeight(weight);
    return format;
}

QSet<QString> wordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    for (const char *word : words)
        set.insert(QLatin1String(word));
    return set;
}

} // namespace

HmiScriptHighlighter::HmiScriptHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_keyword(colourFormat("#0451A5", QFont::Bold))
    , m_hostName(colourFormat("#795E26"))
    , m_string(colourFormat("#A31515"))
    , m_comment(colourFormat("#008000"))
    , m_number(colourFormat("#098658"))
    , m_keywords(wordSet({"let", "var", "if", "else", "true", "false", "null"}))
    , m_hostNames(wordSet({"hmi", "Math", "ctx", "write", "read", "toggle", "add", "goto", "popup", "prev",
                           "closePopup", "log", "ackAlarm", "logout", "setLanguage", "abs", "min", "max",
                           "round", "floor", "ceil", "sqrt"}))
{
}

void HmiScriptHighlighter::highlightBlock(const QString &text)
{
    const int length = text.size();
    // Colours a comment from `from` up to its "*/" and answers where the text goes on, or -1
    // when the comment runs past the end of the line.
    const auto colourComment = [&](int from, int searchFrom) {
        const int end = text.indexOf(QLatin1String("*/"), searchFrom);
        setFormat(from, (end < 0 ? length : end + 2) - from, m_comment);
        if (end < 0)
            setCurrentBlockState(InsideBlockComment);
        return end < 0 ? -1 : end + 2;
    };
    int pos = previousBlockState() == InsideBlockComment ? colourComment(0, 0) : 0;
    // The open state is already set; falling through to the last statement would reset it and lose
    // the comment on the next line.
    if (pos < 0)
        return;
    while (pos < length) {
        const QChar c = text.at(pos);
        // A null character stands in at the end of the line, so a lone final slash matches neither
        // comment form.
        const QChar next = pos + 1 < length ? text.at(pos + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            setFormat(pos, length - pos, m_comment);
            // Needed here because this return skips the reset at the end of the method.
            setCurrentBlockState(OutsideComment);
            return;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            pos = colourComment(pos, pos + 2);
            if (pos < 0)
                return;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int end = pos + 1;
            while (end < length && text.at(end) != c) {
                // A backslash skips the character after it, so in 'a\'b' the inner quote does not
                // end the string and all 6 characters are coloured.
                if (text.at(end) == QLatin1Char('\\') && end + 1 < length)
                    ++end;
                ++end;
            }
            // Steps past the closing quote, or stops at the line end if there is none; an unclosed
            // string is not carried to the next line.
            end = qMin(end + 1, length);
            setFormat(pos, end - pos, m_string);
            pos = end;
            continue;
        }
        if (c.isDigit()) {
            int end = pos + 1;
            // Accepts digits and dots only, so "1.5" is one number, while in "1e5" just the 1 gets
            // the number colour.
            while (end < length && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
                ++end;
            setFormat(pos, end - pos, m_number);
            pos = end;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int end = pos + 1;
            while (end < length && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
                ++end;
            // The whole word is looked up, with case, so "letter" is not coloured for its "let".
            const QString word = text.mid(pos, end - pos);
            if (m_keywords.contains(word))
                setFormat(pos, end - pos, m_keyword);
            else if (m_hostNames.contains(word))
                setFormat(pos, end - pos, m_hostName);
            pos = end;
            continue;
        }
        ++pos;
    }
    setCurrentBlockState(OutsideComment);
}
