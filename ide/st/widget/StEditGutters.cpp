/*
 * Thin side widgets that keep no state but a pointer to the editor, which does the drawing and hit
 * handling and, as their Qt parent, also deletes them.
 */
#include "StEditGutters.h"

#include "StEditForm.h"

namespace stedit {

LineNumberArea::LineNumberArea(StEditForm *editor) : QWidget(editor), editor(editor)
{
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    editor->lineNumberAreaPaintEvent(event);
}

BreakpointArea::BreakpointArea(StEditForm *editor) : QWidget(editor), editor(editor)
{
}

// A hidden gutter asks for zero width, so its size follows the editor's visibility flag.
QSize BreakpointArea::sizeHint() const
{
    return editor->breakpointGutterVisible ? QSize(20, 0) : QSize(0, 0);
}

void BreakpointArea::paintEvent(QPaintEvent *event)
{
    editor->breakpointAreaPaintEvent(event);
}

void BreakpointArea::mousePressEvent(QMouseEvent *event)
{
    editor->breakpointGutterMousePress(event);
}

FoldArea::FoldArea(StEditForm *editor) : QWidget(editor), editor(editor)
{
    // Without tracking, Qt sends move events only while a button is pressed, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void FoldArea::paintEvent(QPaintEvent *event)
{
    editor->foldAreaPaintEvent(event);
}

void FoldArea::mouseMoveEvent(QMouseEvent *event)
{
    editor->foldAreaMouseMove(event);
}

void FoldArea::leaveEvent(QEvent *event)
{
    (void)event;
    editor->foldAreaLeave();
}

void FoldArea::mousePressEvent(QMouseEvent *event)
{
    editor->foldAreaMousePress(event);
}

} // namespace stedit
