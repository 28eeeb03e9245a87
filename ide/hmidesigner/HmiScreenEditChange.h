#pragma once

#include <tavrel/model/HmiModel.h>
#include <tavrel/model/HmiScreenWeigher.h>

#include <optional>

// The screen an edit starts from, kept to tell what the edit changed and to put back when the project refuses
// it: a copy whose list of elements (their texts and objects shared) the edit leaves as it was, pointers taken
// into the document before included.
HmiDocument hmiEditBase(const HmiDocument &document);

// What an edit that took the screen from `before` (its edit base) to `after` changed: nothing when the screen's
// file is written alike; else the places of its elements not written as those of `before` at the same place,
// added ones included, so that the project weighs only those. A change that took elements away tells of no places.
struct HmiScreenEditChange
{
    bool changed = false;
    std::optional<HmiElementsChange> elements;
};
HmiScreenEditChange hmiScreenEditChange(const HmiDocument &before, const HmiDocument &after);
