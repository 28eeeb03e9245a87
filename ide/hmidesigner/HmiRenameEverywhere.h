#pragma once

#include <tavrel/store/HmiProjectRename.h>

#include <QString>

class HmiManagerFrame;

// A rename across the HMI project (a tag, a screen, a picture) as one change of the project and one step of its
// history: the tables, the index, the pictures and every screen's document, open screens included (their editors
// show the project's documents), renamed whole or not at all.
struct [[nodiscard]] HmiRenameResult
{
    // Empty when made; else why not, and nothing changed.
    QString refusal;
    // The places it reached, every screen and table counted.
    int references = 0;
};
HmiRenameResult hmiRenameEverywhere(HmiManagerFrame *frame, const HmiRename &rename, const HmiTag *tagAfter = nullptr);
