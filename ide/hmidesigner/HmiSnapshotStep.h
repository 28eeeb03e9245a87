#pragma once

#include "HmiSnapshotCommand.h"

#include <QString>

#include <functional>
#include <memory>

class QUndoStack;

// The screen an edit starts from, kept for its undo step: a copy with a list of elements of its own (their
// texts and objects shared), so that an edit through pointers taken into the document before leaves it as
// it was.
HmiDocument hmiSnapshotBase(const HmiDocument &document);

// The undo step of an edit that took the document from `before` (its snapshot base) to what it holds now;
// null when its JSON did not change. Both sides share every element they have in common with the snapshot
// step on top of `history`.
std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const HmiDocument &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text);
