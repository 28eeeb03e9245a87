/*
 * Makes text replacements in plain text editors undoable from an outside undo stack. One command
 * swaps a cursor's selection back and forth, the other swaps the complete text. Both hold the
 * editor through a QPointer, so they change nothing once it has been deleted.
 */
#include "EditorTextCommands.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

void replaceSelectionSilently(QPlainTextEdit *editor, QTextCursor &cursor, const QString &text)
{
    QTextDocument *document = editor->document();
    document->setUndoRedoEnabled(false);
    // Taken before the insertion, which moves the cursor. Selecting the new text lets the next
    // call replace exactly that: with "ab" at 10 replaced by "xyz", 10 to 13 is selected, and undo
    // puts "ab" over those three characters.
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + text.size(), QTextCursor::KeepAnchor);
    document->setUndoRedoEnabled(true);
}

ModifyPlantTextCmd::ModifyPlantTextCmd(QPlainTextEdit *editor, const std::shared_ptr<QTextCursor> &cursor,
                                       const QString &newText, int resultRow, QUndoCommand *parent)
    : QUndoCommand(parent), m_newText(newText), m_oldText(cursor ? cursor->selectedText() : QString()),
      m_cursor(cursor), m_resultRow(resultRow), m_editor(editor)
{
}

void ModifyPlantTextCmd::bringIntoView()
{
    // The replaced text is shown selected, scrolled into view.
    m_editor->setTextCursor(*m_cursor);
    m_editor->ensureCursorVisible();
}

void ModifyPlantTextCmd::redo()
{
    if (m_editor && m_cursor) {
        replaceSelectionSilently(m_editor, *m_cursor, m_newText);
        bringIntoView();
    }
    // Sent even when the editor is gone, so listeners still learn of the step.
    emit sigRedo(m_resultRow);
}

void ModifyPlantTextCmd::undo()
{
    if (m_editor && m_cursor) {
        replaceSelectionSilently(m_editor, *m_cursor, m_oldText);
        bringIntoView();
    }
    emit sigUndo(m_resultRow);
}

ReplacePlantTextCmd::ReplacePlantTextCmd(QPlainTextEdit *editor, QUndoCommand *parent)
    : QUndoCommand(parent), m_editor(editor)
{
}

void ReplacePlantTextCmd::captureOldText()
{
    if (m_editor)
        m_oldText = m_editor->toPlainText();
}

void ReplacePlantTextCmd::captureNewText()
{
    if (m_editor)
        m_newText = m_editor->toPlainText();
}

void ReplacePlantTextCmd::apply(const QString &text)
{
    // Two empty texts mean nothing was captured or there is nothing to restore.
    if (!m_editor || (m_oldText.isEmpty() && m_newText.isEmpty()))
        return;
    const QSignalBlocker blocker(m_editor);
    m_editor->setPlainText(text);
}

void ReplacePlantTextCmd::redo()
{
    if (m_skip.passRedo())
        return;
    apply(m_newText);
}

void ReplacePlantTextCmd::undo()
{
    apply(m_oldText);
}
