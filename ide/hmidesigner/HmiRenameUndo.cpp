#include "HmiRenameUndo.h"

#include "HmiManagerFrame.h"
#include "HmiProjectHistory.h"
#include "HmiScreenEditor.h"
#include "HmiSnapshotCommand.h"

#include <foundation/undo/UndoStepSkip.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

// One open screen's part of a rename, in that screen's history.
class HmiRenameStep : public HmiScreenStep
{
public:
    // reversed: the step took the rename back in its screen (a turn back made from another history), so that
    // undoing it turns the rename forth again.
    HmiRenameStep(std::shared_ptr<HmiRenameUndo> rename, HmiScreenEditor *editor,
                  std::unique_ptr<HmiSnapshotCommand> screen, bool reversed)
        : HmiScreenStep(screen->text()), m_rename(std::move(rename)), m_editor(editor), m_screen(std::move(screen)),
          m_reversed(reversed)
    {
        m_rename->steps.push_back(this);
    }
    ~HmiRenameStep() override { leave(); }

    qint64 bytes() const override { return m_screen->bytes(); }
    const HmiSnapshotCommand &screen() const override { return *m_screen; }
    const HmiScreenEditor *editor() const { return m_editor; }
    std::unique_ptr<HmiScreenStep> takeOverInPlace() const override
    {
        // A step the rename let go is its screen's step alone.
        if (!m_rename || !m_editor)
            return m_screen->copyInPlace();
        auto copy = std::make_unique<HmiRenameStep>(m_rename, m_editor, m_screen->copyInPlace(), m_reversed);
        // This step goes with the history made anew: the copy stands in its place.
        const_cast<HmiRenameStep *>(this)->leave();
        return copy;
    }

    void undo() override
    {
        // The undo that takes a refused turn back out of the history: nothing was changed.
        if (m_skip.passUndo())
            return;
        // An undo onto a name another has taken since would leave two holders of one name: it changes
        // nothing, and the history steps forth again once it has ended.
        const QString refusal = m_rename ? m_rename->turnRefusal(!m_reversed) : QString();
        if (!refusal.isEmpty()) {
            m_skip.refuseUndo();
            refuseLater(refusal, false);
            return;
        }
        m_screen->undo();
        if (m_rename)
            m_rename->turn(!m_reversed, this);
    }
    void redo() override
    {
        const bool pushed = m_skip.passRedo();
        // A redo onto a name another has taken since would leave two holders of one name: it changes
        // nothing, and the history steps back once it has ended.
        const QString refusal = pushed || !m_rename ? QString() : m_rename->turnRefusal(m_reversed);
        if (!refusal.isEmpty()) {
            m_skip.refuseRedo();
            refuseLater(refusal, true);
            return;
        }
        m_screen->redo();
        if (m_rename && !pushed)
            m_rename->turn(m_reversed, this);
    }
    // Another screen turned the rename: this screen follows through its history while the rename is its
    // last step that way, else by a new step of the rename.
    void follow(bool back)
    {
        QUndoStack *history = m_editor ? m_editor->undoStack() : nullptr;
        if (!history)
            return;
        // A reversed step turns the rename back by its redo.
        const bool undo = back != m_reversed;
        const int next = undo ? history->index() - 1 : history->index();
        if (history->command(next) == this) {
            undo ? history->undo() : history->redo();
            return;
        }
        // Its new step lets this one go (it may be in the history's redo part): its screen's step alone, what it
        // brings back follows the renames as any such step's does.
        const std::shared_ptr<HmiRenameUndo> rename = m_rename;
        HmiScreenEditor *editor = m_editor;
        leave();
        m_screen->setFollow(editor->renamesFollow());
        rename->turnScreen(editor, back);
    }

private:
    // back: the refused step was a redo, which the history takes back by an undo.
    void refuseLater(const QString &refusal, bool back)
    {
        HmiScreenEditor *editor = m_editor;
        if (!editor)
            return;
        QTimer::singleShot(0, editor, [editor, refusal, back] {
            back ? editor->undoStack()->undo() : editor->undoStack()->redo();
            ModernMessageBox::warning(editor, QStringLiteral("HMI"), refusal, QMessageBox::Ok);
        });
    }
    void leave()
    {
        if (!m_rename)
            return;
        auto &steps = m_rename->steps;
        steps.erase(std::remove(steps.begin(), steps.end(), this), steps.end());
        m_rename.reset();
    }

    std::shared_ptr<HmiRenameUndo> m_rename;
    QPointer<HmiScreenEditor> m_editor;
    std::unique_ptr<HmiSnapshotCommand> m_screen;
    bool m_reversed = false;
    // Pushed after the rename was made everywhere.
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

HmiRenameUndo::HmiRenameUndo(HmiManagerFrame *owner) : frame(owner)
{
}

HmiRenameResult hmiRenameEverywhere(HmiManagerFrame *frame, const HmiRename &rename, const HmiTag *tagAfter)
{
    auto undo = std::make_shared<HmiRenameUndo>(frame);
    return undo->start(rename, tagAfter);
}

QString HmiRenameUndo::stepText(HmiRename::Of of)
{
    switch (of) {
    case HmiRename::Of::Tag:
        return QCoreApplication::translate("HmiManagerFrame", "Rename tag");
    case HmiRename::Of::Screen:
        return QCoreApplication::translate("HmiManagerFrame", "Rename screen");
    case HmiRename::Of::Resource:
        return QCoreApplication::translate("HmiManagerFrame", "Rename picture");
    }
    return QString();
}

HmiRenameResult HmiRenameUndo::start(const HmiRename &rename, const HmiTag *tagAfter)
{
    // The document holds every open screen as its editor does before the rename reads it.
    const QString unwritten = frame->flushOpenEditors();
    if (!unwritten.isEmpty())
        return {unwritten, 0};
    QSet<QString> carried;
    for (auto it = frame->openEditors().cbegin(); it != frame->openEditors().cend(); ++it) {
        if (it.value())
            carried.insert(it.key());
    }
    QString refusal;
    part = HmiStoreRename::make(&frame->store, rename, carried, &refusal, tagAfter, stepText(rename.of),
                                 shared_from_this());
    if (!refusal.isEmpty())
        return {refusal, 0};
    // The project told its views of the rename before its step could say it stands made.
    if (HmiProjectHistory *history = frame->history())
        history->refresh();
    // A rename that names nothing (a tag no place uses) leaves the open screens' histories as they were, their
    // redo included: a step of theirs that brings back the name later is carried through the rename by the
    // store's record of it.
    const QList<HmiScreenEditor *> editors = frame->openEditors().values();
    for (HmiScreenEditor *editor : editors) {
        if (editor && part.references() > 0)
            carryInto(editor, rename, false);
    }
    frame->followRename(rename);
    // The document holds every open screen as its editor now does.
    frame->flushOpenEditors();
    return {QString(), part.references()};
}

void HmiRenameUndo::carryInto(HmiScreenEditor *editor, const HmiRename &rename, bool reversed)
{
    const std::shared_ptr<HmiRenameUndo> self = shared_from_this();
    // A step of the rename: undoing or redoing it there turns the whole rename.
    editor->editDocument(
        stepText(rename.of), [&](HmiDocument &document) { hmiCarryRename(&document, rename); },
        [&](std::unique_ptr<HmiSnapshotCommand> screen) -> std::unique_ptr<QUndoCommand> {
            return std::make_unique<HmiRenameStep>(self, editor, std::move(screen), reversed);
        },
        // Every open screen holds the rename as a step, one that names nothing of it among them: an undo there of
        // an edit before the rename takes the rename back first, and brings back nothing under the old name.
        true);
}

QString HmiRenameUndo::turnRefusal(bool back) const
{
    return frame ? part.turnRefusal(frame->store, back) : QString();
}

void HmiRenameUndo::turn(bool back)
{
    // A refused turn says why; the project's history has stepped past it all the same.
    const QString refusal = turnRefusal(back);
    if (!refusal.isEmpty()) {
        if (frame)
            frame->showWarning(refusal);
        return;
    }
    turn(back, nullptr);
}

void HmiRenameUndo::turn(bool back, const HmiRenameStep *from)
{
    if (!frame || part.applied() != back)
        return;
    const QString refusal = part.turn(&frame->store, back);
    if (!refusal.isEmpty()) {
        frame->showWarning(refusal);
        return;
    }
    // A follow may push onto a history whose redo part holds another step of the rename, which then goes: each
    // step is taken while the rename still lists it.
    const std::vector<HmiRenameStep *> others = steps;
    for (HmiRenameStep *step : others) {
        if (step != from && std::find(steps.cbegin(), steps.cend(), step) != steps.cend())
            step->follow(back);
    }
    // Every other open screen that names what this turn takes away is turned by a new step of the rename: one
    // whose step its history let go (an edit made while the rename stood the other way), one made again since
    // (a deletion undone), one made after the rename. Nothing is left naming a tag, screen or picture that is
    // no longer there.
    const HmiRename turning = back ? part.rename().reversed() : part.rename();
    const QList<HmiScreenEditor *> editors = frame->openEditors().values();
    // The history turning `from` is inside its own undo or redo: its step turns its screen.
    const HmiScreenEditor *turningEditor = from ? from->editor() : nullptr;
    for (HmiScreenEditor *editor : editors) {
        HmiDocument probe = editor ? editor->currentDocument() : HmiDocument();
        if (editor && editor != turningEditor && hmiCarryRename(&probe, turning) > 0)
            turnScreen(editor, back);
    }
    frame->followRename(back ? part.rename().reversed() : part.rename());
    frame->flushOpenEditors();
}

void HmiRenameUndo::turnScreen(HmiScreenEditor *editor, bool back)
{
    carryInto(editor, back ? part.rename().reversed() : part.rename(), back);
}
