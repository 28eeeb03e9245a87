#pragma once

#include "HmiSnapshotCommand.h"

#include <QString>

#include <functional>
#include <memory>

class QUndoStack;

// The screen an edit starts from, kept for its undo step: a copy whose list of elements (their texts and
// objects shared) the edit leaves as it was, pointers taken into the document before included.
HmiDocument hmiSnapshotBase(const HmiDocument &document);

// The undo step of an edit that took the document from `before` (its snapshot base) to what it holds now;
// null when its JSON did not change. Both sides share every element they have in common with the snapshot
// step on top of `history`.
std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const HmiDocument &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text);
