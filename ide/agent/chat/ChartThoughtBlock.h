#pragma once

#include <QFrame>

class QFont;
class QLabel;
class QToolButton;

// The model's reasoning of a reply, folded to three lines when it is longer;
// "Expand" shows all of it. An archived block always shows its whole text.
// Its state lives in the properties "thoughtFullText", "thoughtExpanded" and
// "archivedThought", so that it can be laid out again from the widget alone.
class ChartThoughtBlock : public QFrame
{
    Q_OBJECT
public:
    ChartThoughtBlock(const QString &text, bool archived, QWidget *parent = nullptr);

    QLabel *body() const { return m_body; }
    QToolButton *expandButton() const { return m_expand; }

signals:
    // The block changed its height: its row needs measuring again.
    void expandedChanged(bool expanded);

private:
    QLabel *m_body = nullptr;
    QToolButton *m_expand = nullptr;
};

// Fills a "ChartSessionThoughtBlock"'s body and its Expand/Collapse button for
// the block's width; a width of 8 or less takes fallbackWidth instead.
void layoutThoughtBlock(QWidget *block, int width, int fallbackWidth);

// The longest prefix of the text that wraps into `lines` lines at the width,
// trimmed and ended with "…"; the text itself when it fits or cannot be measured.
QString elideToLines(const QString &text, int lines, int width, const QFont &font);
