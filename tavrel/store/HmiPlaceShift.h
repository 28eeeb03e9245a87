#pragma once

// The keep and the turn of a step's shift of a screen's elements (HmiPlaceShift): rows moved by one offset and
// turned by one angle.

#include <tavrel/store/HmiStepParts.h>

// The shift of rows changed in place, each side's rows as the step keeps them (from, to, in the order of the
// change's runs): false when a row changed in more than its place and angle, or the rows by more than one offset
// and turn. It goes on from the shift of the step before over the same list (previousShift, made with
// previousChange) when that step changed the same rows and left them as they stand in from: then it shares that
// step's anchor.
bool hmiKeepPlaceShift(const QVector<HmiElement> &from, const QVector<HmiElement> &to, const HmiRowsChange &change,
                       const HmiPlaceShift *previousShift, const HmiRowsChange *previousChange, HmiPlaceShift *shift);

// Puts the other side's rows in place of those the list holds where the change's runs lie (back: the side before);
// false, changing nothing, where the list does not hold there the rows shifted, at this side and alike in all else.
bool hmiTurnPlaceShift(QVector<HmiElement> *current, const HmiPlaceShift &shift, const HmiRowsChange &change, bool back);
