#include "HmiSnapshotStep.h"

#include <tavrel/model/HmiModel.h>

#include <QUndoStack>

std::unique_ptr<HmiSnapshotCommand> hmiSnapshotStep(HmiDocument *document, const QJsonObject &before,
                                                    const QUndoStack *history, std::function<void()> onApplied,
                                                    const QString &text)
{
    const QJsonObject after = document->toJson();
    if (before == after)
        return nullptr;
    // An edit usually starts where the step before ended; either way both
    // sides share with that step every element they have in common.
    const HmiScreenSnapshot *last = nullptr;
    if (history && history->index() > 0) {
        if (const auto *command = dynamic_cast<const HmiScreenStep *>(history->command(history->index() - 1)))
            last = &command->screen().after();
    }
    const bool continues = last && last->sameAs(before);
    HmiScreenSnapshot start = continues ? *last : HmiScreenSnapshot::fromJson(before, last);
    // A start taken whole from the step before holds nothing of its own.
    if (continues)
        start.ownBytes = 0;
    HmiScreenSnapshot end = HmiScreenSnapshot::fromJson(after, &start);
    return std::make_unique<HmiSnapshotCommand>(document, std::move(start), std::move(end), std::move(onApplied),
                                                text);
}
