// Key routing and line comment toggling.
#include "StEditForm.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>
#include <QUndoStack>

// Checks run in a fixed order: undo and redo, the open popup, typed characters, editor commands,
// then the base class. The first match returns, so an earlier branch hides a later one. Handled
// keys mostly return even when the editor is read-only, which keeps the base class from seeing
// them.
void StEditForm::keyPressEvent(QKeyEvent *e)
{
    // Edits made through a text cursor bypass the read-only flag, so the keys that edit or complete
    // check it themselves.
    const bool editable = !isReadOnly();
    // The shared QUndoStack replaces the document's own undo here. The event is accepted even when
    // the stack has nothing to undo, so the base class doesn't run its own undo instead.
    if (undoStack && editable) {
        if (e->matches(QKeySequence::Undo)) {
            if (undoStack->canUndo())
                undoStack->undo();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Redo)) {
            if (undoStack->canRedo())
                undoStack->redo();
            e->accept();
            return;
        }
    }
    if (completer && completer->popup()->isVisible()) {
        // The completer passes popup keys to the editor first and handles those that come back
        // ignored, so ignore() is what lets it choose a row or close.
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!returnChoosesCompletion()) {
                // Nothing to complete: the popup goes and the key makes its line break.
                completer->popup()->hide();
                // Leaves only the switch; the key then falls through to the base class call at the
                // end.
                break;
            }
            e->ignore();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            e->ignore();
            return;
        default:
            break;
        }
    }
    // Keypad keys carry an extra modifier that would make the comparison with NoModifier below
    // fail.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Space) {
        if (mods & Qt::ControlModifier) {
            if (editable)
                showCompletions();
            return;
        }
        if (mods == Qt::NoModifier) {
            // The space goes into the text before the word is read, so the lookup works on the
            // changed line.
            QPlainTextEdit::keyPressEvent(e);
            const QString word = wordBeforeCursor();
            if (editable && parser && parser->isSnippetPrefix(word))
                showSnippetPopup(word);
            return;
        }
    }
    const QString text = e->text();
    if (text == QLatin1String(".")) {
        QPlainTextEdit::keyPressEvent(e);
        if (editable)
            showCompletions();
        return;
    }
    // Shift is not excluded, so capitals count as typing, while Ctrl and Alt combinations go on to
    // the commands below.
    if (text.size() == 1 && (text.at(0).isLetterOrNumber() || text.at(0) == QLatin1Char('_'))
        && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        QPlainTextEdit::keyPressEvent(e);
        // Starting a running timer restarts it, so quick typing keeps putting the completion off
        // until a pause.
        if (editable)
            completionTimer->start();
        return;
    }
    if (e->key() == Qt::Key_F9 && breakpointGutterVisible && mode != 7 && mode != 8) {
        toggleBreakpointAtLine(textCursor().blockNumber() + 1);
        return;
    }
    const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
    // With Shift held, the key may be reported as the brace instead of the bracket, depending on
    // the keyboard layout, so both are accepted.
    if (ctrlShift && (e->key() == Qt::Key_BracketLeft || e->key() == Qt::Key_BraceLeft)) {
        const int line = textCursor().blockNumber() + 1;
        if (hasFoldRegion(line))
            toggleFold(line);
        return;
    }
    if (ctrlShift && (e->key() == Qt::Key_BracketRight || e->key() == Qt::Key_BraceRight)) {
        const int line = textCursor().blockNumber() + 1;
        if (isFolded(line))
            unfold(line);
        return;
    }
    if ((mods & Qt::ControlModifier) && e->key() == Qt::Key_Slash) {
        if (editable)
            toggleComment();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        copyWithReference();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        // Copying comes before the editable check, so Cut in a read-only editor still fills the
        // clipboard and leaves the text alone.
        copyWithReference();
        QTextCursor cursor = textCursor();
        if (editable && cursor.hasSelection())
            cursor.removeSelectedText();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        if (editable)
            pasteFromClipboard();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
    // Must follow the base class call, since that is what moves the caret.
    unfoldAtCursor();
    // Letters typed with Ctrl and Alt reach this point, such as AltGr characters on Windows, and
    // so does input of several characters that starts with a letter.
    if (editable && !text.isEmpty() && text.at(0).isLetter())
        completionTimer->start();
}

// False without a current row, or when the row equals the typed word apart from case. With "speed"
// typed, the row "SPEED" lets Return break the line, while "speedMax" is chosen. The completer
// must not be null; the caller checks it.
bool StEditForm::returnChoosesCompletion() const
{
    const QModelIndex row = completer->popup()->currentIndex();
    return row.isValid() && row.data().toString().compare(wordUnderCursor(), Qt::CaseInsensitive) != 0;
}

namespace {

bool isCommented(const QString &line)
{
    return line.trimmed().startsWith(QLatin1String("//"));
}

} // namespace

// Runs the callback for the lines of the selection, or for the caret line, inside one edit block
// so the document treats them as one step. The callback must not add or remove lines, because
// blocks are found by number during and after the loop.
void StEditForm::editLinesInOneBlock(const QString &label, const std::function<void(QTextCursor &, int)> &edit,
                                     bool reselect)
{
    QTextCursor cursor = textCursor();
    QTextDocument *doc = document();
    const int firstLine = doc->findBlock(cursor.selectionStart()).blockNumber();
    const int lastLine = doc->findBlock(cursor.selectionEnd()).blockNumber();
    pendingUndoText = label;
    QTextCursor editCursor(doc);
    editCursor.beginEditBlock();
    for (int n = firstLine; n <= lastLine; ++n)
        edit(editCursor, n);
    editCursor.endEditBlock();
    if (reselect) {
        QTextCursor sel(doc->findBlockByNumber(firstLine));
        const QTextBlock last = doc->findBlockByNumber(lastLine);
        // A block's length includes its separator, hence the -1: "ab" at position 10 has length 3
        // and ends at 12. Selecting whole lines lets a repeated toggle work on the same ones.
        sel.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        setTextCursor(sel);
        applySyntaxHighlighting();
        highlightTimer->start();
    }
}

// One uncommented, non-blank line is enough to comment the whole selection. "//a" and "b" become
// "////a" and "//b", and the next toggle removes one pair from each, restoring the mix.
void StEditForm::toggleComment()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const int firstLine = document()->findBlock(cursor.selectionStart()).blockNumber();
        const int lastLine = document()->findBlock(cursor.selectionEnd()).blockNumber();
        for (int n = firstLine; n <= lastLine; ++n) {
            const QString t = document()->findBlockByNumber(n).text().trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("//"))) {
                commentSelection();
                return;
            }
        }
        uncommentSelection();
        return;
    }
    const QTextBlock block = cursor.block();
    QTextCursor edit(block);
    if (isCommented(block.text())) {
        pendingUndoText = tr("uncomment");
        const int at = block.text().indexOf(QLatin1String("//"));
        edit.setPosition(block.position() + at);
        edit.setPosition(block.position() + at + 2, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    } else {
        pendingUndoText = tr("comment");
        // The cursor starts at the beginning of the block, so the slashes go before the
        // indentation. Unlike in a selection, a blank line is commented too.
        edit.insertText(QStringLiteral("//"));
    }
    applySyntaxHighlighting();
    highlightTimer->start();
}

void StEditForm::commentSelection()
{
    if (!textCursor().hasSelection()) {
        pendingUndoText = tr("comment");
        QTextCursor edit(textCursor().block());
        edit.beginEditBlock();
        edit.insertText(QStringLiteral("//"));
        edit.endEditBlock();
        return;
    }
    editLinesInOneBlock(
        tr("comment"),
        [this](QTextCursor &c, int n) {
            // Fetched again by number for each line, since earlier insertions have shifted the
            // positions.
            const QTextBlock b = document()->findBlockByNumber(n);
            if (b.text().trimmed().isEmpty())
                return;
            c.setPosition(b.position());
            c.insertText(QStringLiteral("//"));
        },
        true);
}

void StEditForm::uncommentSelection()
{
    QTextCursor cursor = textCursor();
    // Tests each line itself, as a selection may mix commented and plain lines. Only the first
    // pair of slashes goes: "  //x" becomes "  x".
    auto removeSlashes = [this](QTextCursor &c, int n) {
        const QTextBlock b = document()->findBlockByNumber(n);
        if (!isCommented(b.text()))
            return;
        const int at = b.text().indexOf(QLatin1String("//"));
        c.setPosition(b.position() + at);
        c.setPosition(b.position() + at + 2, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    };
    if (!cursor.hasSelection()) {
        if (!isCommented(cursor.block().text()))
            return;
        // Without a selection the range is the caret line alone, and passing false keeps the caret
        // from turning into a selection.
        editLinesInOneBlock(tr("uncomment"), removeSlashes, false);
        return;
    }
    const int firstLine = document()->findBlock(cursor.selectionStart()).blockNumber();
    const int lastLine = document()->findBlock(cursor.selectionEnd()).blockNumber();
    // Looks for a commented line first, so that a selection without one keeps its extent and sets
    // no undo label.
    bool any = false;
    for (int n = firstLine; n <= lastLine && !any; ++n)
        any = isCommented(document()->findBlockByNumber(n).text());
    if (any)
        editLinesInOneBlock(tr("uncomment"), removeSlashes, true);
}
