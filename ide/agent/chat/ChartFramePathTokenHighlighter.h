#pragma once

#include <QSyntaxHighlighter>

class QPlainTextEdit;

// Paints the reference tokens of a plain-text editor (the composer, the user bubbles).
class ChartFramePathTokenHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // A null editor gives a highlighter without document.
    explicit ChartFramePathTokenHighlighter(QPlainTextEdit *editor);

    static QTextCharFormat tokenFormat();

protected:
    void highlightBlock(const QString &text) override;
};
