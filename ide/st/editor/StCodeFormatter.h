#pragma once

#include <QString>

// Re-indents and re-spaces Structured Text line by line. Block structure comes from the
// first word of each line; operators are spaced with patterns. String literals, typed and
// time literals, comments and multi-character operators are kept whole, so formatting never
// changes what a program means.
class StCodeFormatter
{
public:
    StCodeFormatter();

    void setIndentSize(qint32 n);
    void setUseTabs(bool on) { useTabs = on; }
    qint32 indentSizeValue() const { return indentSize; }
    bool usesTabs() const { return useTabs; }

    QString format(const QString &text) const;

private:
    // Formats one trimmed line of code; *opensComment tells whether the line ends inside a
    // block comment that closes on a later line.
    QString formatLine(const QString &t, bool *opensComment) const;
    QString indentation(int level) const;

    qint32 indentSize = 4;
    bool useTabs = false;
};
