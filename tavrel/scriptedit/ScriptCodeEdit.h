/*
 * Declares a plain-text editor and the widget of its line-number gutter, each holding a pointer to
 * the other. lineNumberAreaPaintEvent is public, unlike the gutter's own protected paintEvent, so
 * that another class can hand the editor a paint event.
 */
#pragma once

#include <tavrel/TavrelExport.h>

#include <QPlainTextEdit>

class LineNumberArea;

// The plain-text view of one HMI script, with a line-number gutter at its left.
class TAVREL_EXPORT ScriptCodeEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ScriptCodeEdit(QWidget *parent = nullptr);

    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void updateLineNumberAreaWidth(int ignored);
    void updateLineNumberArea(const QRect &rect, int dy);

private:
    LineNumberArea *m_lineNumberArea = nullptr;
};

class TAVREL_EXPORT LineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberArea(ScriptCodeEdit *codeEdit);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScriptCodeEdit *m_codeEdit = nullptr;
};
