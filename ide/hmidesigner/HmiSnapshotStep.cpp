#include "HmiSnapshotStep.h"

HmiScreenHistory::HmiScreenHistory(QObject *parent) : QUndoStack(parent)
{
    connect(this, &QUndoStack::indexChanged, this, [this] {
        if (count() > 0)
            m_start.reset();
    });
}

void HmiScreenHistory::keepStart(const HmiDocument &document)
{
    if (count() == 0)
        m_start = HmiScreenSnapshot::of(document, nullptr);
}

HmiDocument hmiSnapshotBase(const HmiDocument &document)
{
    // A list the document holds alone may have pointers taken into it, which must go on writing the document:
    // the base takes a copy. A list it shares (with the store, the last step) no pointer writes into (a write
    // would change every holder), and the document's first write copies it.
    const bool ownList = document.elements.isDetached();
    HmiDocument base = document;
    if (ownList)
        base.elements.detach();
    return base;
}

std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const HmiDocument &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text, bool evenUnchanged)
{
    // An edit usually starts where the step before ended; either way both
    // sides share with that step every element they have in common.
    // With every step undone, the first step's start is the screen as it stands; the new step drops that one,
    // so its start then holds what it held. With no step, the start the history kept is held by no step either.
    const HmiScreenSnapshot *last = nullptr;
    bool lastKept = false;
    if (history && history->index() > 0) {
        if (const auto *command = dynamic_cast<const HmiScreenStep *>(history->command(history->index() - 1))) {
            last = &command->screen().after();
            lastKept = true;
        }
    } else if (history && history->count() > 0) {
        if (const auto *command = dynamic_cast<const HmiScreenStep *>(history->command(0)))
            last = &command->screen().before();
    } else if (const auto *screens = dynamic_cast<const HmiScreenHistory *>(history)) {
        // Taken only whole: what a start shared with it held is held by no step.
        if (screens->start() && screens->start()->sameAs(before))
            last = screens->start();
    }
    const bool continues = last && last->sameAs(before);
    HmiScreenSnapshot start = continues ? *last : HmiScreenSnapshot::of(before, last);
    // A start taken whole from the step before holds nothing of its own.
    if (continues && lastKept)
        start.ownBytes = 0;
    bool unchanged = false;
    // The start holds, element by element, what `before` writes out: the places that differ from it are
    // those where the document differs from `before`.
    QVector<int> changed;
    HmiScreenSnapshot end = HmiScreenSnapshot::of(*document, &start, &unchanged, &changed);
    if (unchanged && !evenUnchanged)
        return nullptr;
    // The document holds the step's list, as a redo of the step would give it: the next edit's start is then
    // known to continue this step without comparing its elements.
    document->elements = end.elements;
    // The start's list and `before`'s are written alike element by element, so the change holds from either: it is
    // told from `before`'s when others hold that list too (the store, the weighers), else, when `before` holds a
    // copy of its own that the edit's first write made, from the list of the step before that the start took.
    const QVector<HmiElement> from = continues && before.elements.isDetached() ? start.elements : before.elements;
    auto step = std::make_unique<HmiSnapshotCommand>(document, std::move(start), std::move(end), std::move(onApplied),
                                                     text);
    if (from.size() <= document->elements.size())
        step->setChange({from, std::move(changed)});
    return step;
}
