/*
 * Adds a line number gutter to a plain text editor by reserving a left viewport margin and laying
 * a child widget over it. Changes of block count, resizes and full repaints all lead to one method
 * that sets margin and child geometry from the same width. Scrolling and partial repaints are
 * passed on to the gutter, whose paint event calls back into the editor, where the block positions
 * are available.
 */
#include "ScriptCodeEdit.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextBlock>

ScriptCodeEdit::ScriptCodeEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new LineNumberArea(this))
{
    // The document's own signal, so a text set while the view's signals are blocked still widens the gutter.
    connect(document(), &QTextDocument::blockCountChanged, this, &ScriptCodeEdit::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptCodeEdit::updateLineNumberArea);
    // Sets the starting width, since no block count change has been signalled yet.
    updateLineNumberAreaWidth(0);
}

int ScriptCodeEdit::lineNumberAreaWidth() const
{
    // Counts decimal digits by dividing: 120 goes to 12 and then 1, giving 3 digits, so the width
    // is three times that of a "9" plus 8 pixels.
    int digits = 1;
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    return digits * fontMetrics().horizontalAdvance(QLatin1Char('9')) + 8;
}

void ScriptCodeEdit::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
    const QRect contents = contentsRect();
    m_lineNumberArea->setGeometry(QRect(contents.left(), contents.top(), lineNumberAreaWidth(), contents.height()));
}

void ScriptCodeEdit::updateLineNumberArea(const QRect &rect, int dy)
{
    // A nonzero dy means the view scrolled, so the gutter's pixels move by the same amount;
    // otherwise just the matching strip is repainted.
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void ScriptCodeEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateLineNumberAreaWidth(0);
}

void ScriptCodeEdit::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), QColor(QStringLiteral("#f0f0f0")));
    QTextBlock block = firstVisibleBlock();
    // The content offset turns the block's document position into viewport coordinates, which
    // keeps numbers level with their text while scrolled.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    painter.setPen(QColor(QStringLiteral("#888888")));
    // Stops at the first block below the exposed area, so the cost depends on what is visible and
    // not on the script's length.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            // Block numbers start at 0, hence the + 1. The reduced width leaves 4 pixels between
            // the right-aligned number and the gutter's edge.
            painter.drawText(0, top, m_lineNumberArea->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

LineNumberArea::LineNumberArea(ScriptCodeEdit *codeEdit)
    : QWidget(codeEdit)
    , m_codeEdit(codeEdit)
{
}

QSize LineNumberArea::sizeHint() const
{
    // The height is 0 because the editor sets the gutter's geometry itself.
    return m_codeEdit ? QSize(m_codeEdit->lineNumberAreaWidth(), 0) : QSize(0, 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    m_codeEdit->lineNumberAreaPaintEvent(event);
}
