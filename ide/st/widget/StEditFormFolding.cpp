// Folding and the mirroring of document undo steps on an external stack.
#include "StEditForm.h"

#include "DocumentUndoCommand.h"
#include "StEditGutters.h"
#include "StEditSettings.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QUndoStack>

#include <algorithm>

// Keeps the folded regions as a list of 1-based start lines; folding and unfolding edit that list
// and then run applyFolding, which turns it into block visibility. The gutter handlers read the
// fold regions and the hovered start line to draw triangles and to pass clicks to toggleFold. The
// undo half puts a command on an external stack for an undo step the document has recorded, and
// that command later asks the editor to undo or redo. The flag undoRedoActive keeps the two
// directions from feeding each other.
void StEditForm::toggleFold(int line)
{
    if (foldedLines.contains(line)) {
        unfold(line);
        emit foldToggled(line);
        return;
    }
    const int e = foldEndLine(line);
    if (line < e) {
        // Folds that start inside the new one are forgotten; folding 3 to 9 drops a fold at 5.
        // Going backwards keeps the remaining indexes right after removeAt.
        for (int i = foldedLines.size() - 1; i >= 0; --i) {
            const int s = foldedLines.at(i);
            if (line < s && s < e)
                foldedLines.removeAt(i);
        }
    }
    foldedLines.append(line);
    applyFolding();
    viewport()->update();
    foldArea->update();
    emit foldToggled(line);
}

// Drops the folds nested inside as well, so everything in the region becomes visible and not just
// its outer level.
void StEditForm::unfold(int line)
{
    foldedLines.removeAll(line);
    const int e = foldEndLine(line);
    if (line < e) {
        for (int i = foldedLines.size() - 1; i >= 0; --i) {
            const int s = foldedLines.at(i);
            if (line < s && s < e)
                foldedLines.removeAt(i);
        }
    }
    applyFolding();
    viewport()->update();
    foldArea->update();
}

// Rebuilds visibility from foldedLines alone, so it can be called again at any time, for instance
// after a parse has moved the ends of the regions.
void StEditForm::applyFolding()
{
    QTextDocument *doc = document();
    QSet<int> hidden; // block numbers
    for (int s : qAsConst(foldedLines)) {
        for (int l = s + 1; l <= foldEndLine(s) - 1; ++l)
            hidden.insert(l - 1);
    }
    // Only the blocks whose visibility changed are laid out again: a pass over every block would lay out
    // a long line anew at each highlighting.
    int dirtyFrom = -1;
    int dirtyTo = -1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const bool visible = !hidden.contains(b.blockNumber());
        if (b.isVisible() == visible)
            continue;
        b.setVisible(visible);
        if (dirtyFrom < 0)
            dirtyFrom = b.position();
        dirtyTo = b.position() + b.length();
    }
    if (dirtyFrom >= 0)
        doc->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    viewport()->update();
    foldArea->update();
    lineNumberArea->update();
    breakpointArea->update();
}

// Opens a fold when the cursor lands in it. Cursor moves during highlighting or loading are
// ignored.
void StEditForm::unfoldAtCursor()
{
    if (highlighting || loadingText)
        return;
    const QTextCursor cursor = textCursor();
    const int L = cursor.blockNumber() + 1;
    const int c = cursor.positionInBlock();
    const int n = cursor.block().length() - 1;
    for (int i = foldedLines.size() - 1; i >= 0; --i) {
        const int s = foldedLines.at(i);
        const int e = foldEndLine(s);
        // On the first or last line only a cursor strictly inside the text opens the fold: with 10
        // characters, positions 1 to 9 do, 0 and 10 do not.
        if ((s < L && L < e) || ((L == s || L == e) && 0 < c && c < n)) {
            // unfold changes foldedLines, so the loop must end here.
            unfold(s);
            return;
        }
    }
}

void StEditForm::toggleFoldFromMenu()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    toggleFold(action->data().toInt());
}

void StEditForm::foldAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(foldArea);
    painter.fillRect(event->rect(), stEditColour("STEDIT_GUTTER_BG_COLOR"));
    const QColor marker = stEditColour("STEDIT_FOLD_MARKER_COLOR");
    const QColor hover = stEditColour("STEDIT_FOLD_HOVER_GUTTER_BG");
    // The walk starts at the first block, not the first visible one, so that line stays the real
    // line number; hidden blocks count as lines but add no height.
    QTextBlock block = document()->begin();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    int line = 1;
    painter.setRenderHint(QPainter::Antialiasing, true);
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int t = int(top), h = int(height);
            if (hoveredFoldStart != -1 && line >= hoveredFoldStart && line <= foldEndLine(hoveredFoldStart))
                painter.fillRect(0, t, 30, h, hover);
            if (hasFoldRegion(line)) {
                painter.setPen(marker);
                painter.setBrush(marker);
                const int y = t + h / 2;
                QPolygon triangle;
                if (foldedLines.contains(line))
                    triangle << QPoint(11, y - 4) << QPoint(11, y + 4) << QPoint(19, y);
                else
                    triangle << QPoint(11, y - 4) << QPoint(19, y - 4) << QPoint(15, y + 4);
                painter.drawPolygon(triangle);
            }
        }
        if (block.isVisible())
            top += height;
        block = block.next();
        ++line;
    }
}

// The value -1 means no hovered region. Leaving early when nothing changed spares a rebuild of all
// extra selections on each mouse move.
void StEditForm::setHoveredFold(int start)
{
    if (start == hoveredFoldStart)
        return;
    hoveredFoldStart = start;
    foldArea->update();
    updateExtraSelections();
}

void StEditForm::foldAreaMouseMove(QMouseEvent *event)
{
    if (event->pos().x() < 0 || event->pos().x() > 29) {
        setHoveredFold(-1);
        return;
    }
    // The gutter's y is used as a viewport y, so both widgets must start at the same height.
    const int line = cursorForPosition(QPoint(0, event->pos().y())).blockNumber() + 1;
    // With nested regions the first match in foldRegions wins, so the order the parser delivers
    // matters.
    for (const FoldRegion &r : foldRegions) {
        if (r.startLine <= line && line <= r.endLine) {
            setHoveredFold(r.startLine);
            return;
        }
    }
    setHoveredFold(-1);
}

void StEditForm::foldAreaLeave()
{
    setHoveredFold(-1);
}

void StEditForm::foldAreaMousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int line = cursorForPosition(QPoint(0, event->pos().y())).blockNumber() + 1;
    if (hasFoldRegion(line))
        toggleFold(line);
}

// ---- document undo

void StEditForm::setUndoStack(QUndoStack *stack)
{
    if (stack == undoStack)
        return;
    // Without this, the end of the old stack would later clear the pointer to the new one.
    if (undoStack)
        disconnect(undoStack, &QObject::destroyed, this, &StEditForm::onUndoStackDestroyed);
    undoStack = stack;
    if (undoStack)
        connect(undoStack, &QObject::destroyed, this, &StEditForm::onUndoStackDestroyed);
}

void StEditForm::onUndoStackDestroyed()
{
    undoStack = nullptr;
}

// Steps caused by a command's own undo or redo push nothing. Loading text discards a pending
// label, while highlighting leaves it for the next edit.
void StEditForm::handleDocumentUndoCommandAdded()
{
    if (undoStack && !undoRedoActive) {
        if (loadingText) {
            pendingUndoText.clear();
        } else if (!highlighting) {
            const QString label = pendingUndoText.isEmpty() ? tr("Edit Text") : pendingUndoText;
            pendingUndoText.clear();
            // QUndoStack calls redo() during push, when the document already holds the edit;
            // skip.passRedo() can end such a call before the editor redoes anything.
            undoStack->push(new DocumentUndoCommand(label, this));
        }
    } else if (loadingText) {
        pendingUndoText.clear();
    }
}

// The command holds no text of its own. It relies on the document's undo history, so the external
// stack and that history must advance in step.
DocumentUndoCommand::DocumentUndoCommand(const QString &text, StEditForm *editor) : editor(editor)
{
    setText(text);
}

DocumentUndoCommand::~DocumentUndoCommand() = default;

void DocumentUndoCommand::redo()
{
    if (!editor || skip.passRedo() || editor->undoRedoActive)
        return;
    editor->undoRedoActive = true;
    editor->redo();
    editor->undoRedoActive = false;
}

void DocumentUndoCommand::undo()
{
    if (!editor || editor->undoRedoActive)
        return;
    // While this is set, handleDocumentUndoCommandAdded pushes no new command and a nested undo or
    // redo returns at once.
    editor->undoRedoActive = true;
    editor->undo();
    editor->undoRedoActive = false;
}
