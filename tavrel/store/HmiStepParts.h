#pragma once

// What one step of the project's history keeps of the project before and after it, over the root files and
// screens it wrote: the parts' plain values whole, of a keyed part (pictures, services, locale texts) the keys
// that differ, and of each list only the runs of rows that differ, with their places; of a screen's elements
// moved by one offset (an arrow key, a drag) or turned by one angle (a rotation) not the rows of either side but a
// shift. Turned onto the project as it stands on one side, it gives the other side exactly.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// A run of rows that differ: at its first row of the side before, the rows each side holds there.
struct HmiRowsRun
{
    int at = 0;
    int before = 0;
    int after = 0;
};

// How the step changed one list: its rows on each side and the runs between them.
struct HmiRowsChange
{
    int before = 0;
    int after = 0;
    QVector<HmiRowsRun> runs;
};

// One side of a shift, from its anchor: the offset of each row's place and, once turned, the degrees each row's
// angle is turned by, as a rotation turns it (hmiTurnElement); not turned, each row holds the anchor's angle as it is.
struct HmiShiftSide
{
    qint64 x = 0;
    qint64 y = 0;
    bool turned = false;
    int degrees = 0;
};

// Rows changed in place, each by one and the same offset and turn and in nothing else: the rows as they stood
// before the first step of a row of such moves and rotations of the same rows, in the order of the runs, which
// each later step shares, and each side from them. The memory of a move or a rotation is the anchor's, once for
// a row of them.
struct HmiPlaceShift
{
    QVector<HmiElement> anchor;
    HmiShiftSide before;
    HmiShiftSide after;
};

struct HmiStepParts
{
    // The parts the step changed, each side: every list holds only its runs' rows, in their order.
    HmiProjectContent before;
    HmiProjectContent after;
    // Each list the step changed, by the list's name.
    QHash<QString, HmiRowsChange> lists;
    // The screens whose elements the step moved or turned, by the screen's id: their elements are kept as a shift,
    // neither side's rows.
    QHash<QString, HmiPlaceShift> shifts;
};

// previous: the parts of the step just before, whose shift of a screen a move of the same rows goes on from.
TAVREL_MODEL_EXPORT HmiStepParts hmiKeepStepParts(const HmiProjectContent &before, const HmiProjectContent &after,
                                                  const QStringList &files, const QStringList &screens,
                                                  const HmiStepParts *previous = nullptr);

// Turns the project from the side after the step to the side before it (back), or the other way. False,
// changing nothing, where the project does not hold the rows the step's runs stand on.
TAVREL_MODEL_EXPORT bool hmiTurnStepParts(HmiProjectContent *current, const HmiStepParts &parts,
                                          const QStringList &files, const QStringList &screens, bool back);

// About the memory the step holds: its lists' rows (their texts are shared with the project), but for the lists
// already in counted (a neighbour step's side kept whole, shared); the lists it counts are added to counted.
TAVREL_MODEL_EXPORT qint64 hmiStepPartsBytes(const HmiStepParts &parts, QSet<const void *> *counted);
