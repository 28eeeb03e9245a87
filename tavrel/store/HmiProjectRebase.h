#pragma once

#include <tavrel/TavrelModelExport.h>

struct HmiDocument;

// Carries one screen editor's step (from → to) onto the screen as it stands now, which another road may have
// changed since: its own fields while they stand as `from`, and its elements and scripts by their ids, each
// only while it stands as the step left it, so that what a later change made is kept.
TAVREL_MODEL_EXPORT void hmiRebaseDocument(HmiDocument *current, const HmiDocument &from, const HmiDocument &to);
