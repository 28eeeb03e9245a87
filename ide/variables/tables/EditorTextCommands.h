#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include <memory>

class QPlainTextEdit;
class QTextCursor;

// Inserts text over the cursor's selection without an entry in the
// document's own history (which this empties) and selects what it put in.
void replaceSelectionSilently(QPlainTextEdit *editor, QTextCursor &cursor, const QString &text);

// One replacement of Find and Replace in an ST editor; its push replaces.
class ModifyPlantTextCmd : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    ModifyPlantTextCmd(QPlainTextEdit *editor, const std::shared_ptr<QTextCursor> &cursor, const QString &newText,
                       int resultRow, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

signals:
    void sigUndo(int nRow);
    void sigRedo(int nRow);

private:
    void bringIntoView();

    QString m_newText;
    QString m_oldText;
    std::shared_ptr<QTextCursor> m_cursor;
    int m_resultRow;
    QPointer<QPlainTextEdit> m_editor;
};

// The whole text of an editor before and after a change made already.
class ReplacePlantTextCmd : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    explicit ReplacePlantTextCmd(QPlainTextEdit *editor, QUndoCommand *parent = nullptr);
    void captureOldText();
    void captureNewText();
    void undo() override;
    void redo() override;

private:
    void apply(const QString &text);

    QString m_newText;
    QString m_oldText;
    QPointer<QPlainTextEdit> m_editor;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
