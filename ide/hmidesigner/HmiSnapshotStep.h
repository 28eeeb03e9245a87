#pragma once

#include "HmiSnapshotCommand.h"

#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

// A screen editor's history. While it holds no step it keeps the snapshot of the screen as it was handed to
// the editor, so that the first edit's step shares each element's measure with it instead of measuring the
// whole screen while the user waits.
class HmiScreenHistory : public QUndoStack
{
public:
    explicit HmiScreenHistory(QObject *parent);
    // Taken only while the history holds no step; dropped at its first step.
    void keepStart(const HmiDocument &document);
    const HmiScreenSnapshot *start() const { return m_start ? &*m_start : nullptr; }

private:
    std::optional<HmiScreenSnapshot> m_start;
};

// The screen an edit starts from, kept for its undo step: a copy whose list of elements (their texts and
// objects shared) the edit leaves as it was, pointers taken into the document before included.
HmiDocument hmiSnapshotBase(const HmiDocument &document);

// The undo step of an edit that took the document from `before` (its snapshot base) to what it holds now;
// null when its JSON did not change, unless evenUnchanged (a step of a change of the project that reached the
// screen without changing it). Both sides share every element they have in common with the snapshot
// step on top of `history`.
std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const HmiDocument &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text, bool evenUnchanged = false);
