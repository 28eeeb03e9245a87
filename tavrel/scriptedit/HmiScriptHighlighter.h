#pragma once

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours one script line by line; the only state carried between lines is
// whether a block comment is still open.
class HmiScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit HmiScriptHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_hostName;
    QTextCharFormat m_string;
    QTextCharFormat m_comment;
    QTextCharFormat m_number;
    QSet<QString> m_keywords;
    QSet<QString> m_hostNames;
};
