#include "HmiRenameEverywhere.h"

#include "HmiManagerFrame.h"

HmiRenameResult hmiRenameEverywhere(HmiManagerFrame *frame, const HmiRename &rename, const HmiTag *tagAfter)
{
    QString refusal;
    const HmiStoreRename made = HmiStoreRename::make(&frame->store, rename, &refusal, tagAfter);
    if (!refusal.isEmpty())
        return {refusal, 0};
    // The project's notice of the change moved a screen's editor already.
    if (rename.of != HmiRename::Of::Screen)
        frame->followRename(rename);
    return {QString(), made.references()};
}
