#pragma once

#include "HmiSnapshotCommand.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

class QUndoStack;

// The undo step of an edit that took the document from `before` to what it
// holds now; null when the JSON did not change. Both sides share every
// element they have in common with the snapshot step on top of `history`.
std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const QJsonObject &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text);
