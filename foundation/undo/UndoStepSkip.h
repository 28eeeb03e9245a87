#pragma once

// The one step of an undo command to pass over: the step whose result is
// already in place. A command pushed after its creator made the change passes
// over its first redo; a command whose document refused a step (it was
// read-only then) passes over the next step the other way, which would
// otherwise apply the change a second time.
class UndoStepSkip
{
public:
    enum class Step { None, Undo, Redo };

    constexpr explicit UndoStepSkip(Step next = Step::None) : m_next(next) {}
    static constexpr UndoStepSkip firstRedo() { return UndoStepSkip(Step::Redo); }

    // Whether this undo (redo) is the one to pass over; a pending skip is spent either way.
    bool passUndo() { return pass(Step::Undo); }
    bool passRedo() { return pass(Step::Redo); }
    // The document refused this undo (redo) and was left as it was.
    void refuseUndo() { refuse(Step::Undo); }
    void refuseRedo() { refuse(Step::Redo); }

private:
    bool pass(Step step)
    {
        const bool skip = m_next == step;
        m_next = Step::None;
        return skip;
    }
    // A refused step cancels a pending skip of itself, else the step back is skipped.
    void refuse(Step step) { m_next = m_next == step ? Step::None : (step == Step::Undo ? Step::Redo : Step::Undo); }

    Step m_next;
};
