#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QPointer>
#include <QUndoCommand>

class StEditForm;

// Mirrors one undo step of an ST widget's document on a shared undo stack. The change is
// already in the document when the command is pushed, so its first redo does nothing; after
// the widget is gone the command does nothing at all.
class DocumentUndoCommand : public QUndoCommand
{
public:
    DocumentUndoCommand(const QString &text, StEditForm *editor);
    ~DocumentUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    QPointer<StEditForm> editor;
    UndoStepSkip skip = UndoStepSkip::firstRedo();
};
