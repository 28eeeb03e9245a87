/*
 * Colours the reference tokens in an editor's document, block by block as Qt asks for it, while
 * the text itself stays plain.
 */
#include "ChartFramePathTokenHighlighter.h"

#include <agent/AgentV2Util.h>

#include <QPlainTextEdit>
#include <QRegularExpression>

ChartFramePathTokenHighlighter::ChartFramePathTokenHighlighter(QPlainTextEdit *editor)
    : QSyntaxHighlighter(editor ? editor->document() : nullptr)
{
}

QTextCharFormat ChartFramePathTokenHighlighter::tokenFormat()
{
    QTextCharFormat format;
    format.setForeground(QColor(QStringLiteral("#1a3a6b")));
    format.setBackground(QColor(QStringLiteral("#eef4ff")));
    format.setFontWeight(QFont::Medium);
    return format;
}

void ChartFramePathTokenHighlighter::highlightBlock(const QString &text)
{
    const QTextCharFormat format = tokenFormat();
    // Each block is matched on its own, so a token cannot span two paragraphs. The match offsets
    // count from the block's start, as setFormat() expects.
    QRegularExpressionMatchIterator it = AgentV2Util::mentionTagPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        setFormat(match.capturedStart(), match.capturedLength(), format);
    }
}
