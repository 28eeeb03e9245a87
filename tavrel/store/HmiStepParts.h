#pragma once

// What one step of the project's history keeps of the project before and after it, over the root files and
// screens it wrote: the parts' plain values whole, of a keyed part (pictures, services, locale texts) the keys
// that differ, and of each list only the runs of rows that differ, with their places. Turned onto the project
// as it stands on one side, it gives the other side exactly.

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

struct HmiStepParts
{
    // The parts the step changed, each side: every list holds only its runs' rows, in their order.
    HmiProjectContent before;
    HmiProjectContent after;
    // Each list the step changed, by the list's name.
    QHash<QString, HmiRowsChange> lists;
};

TAVREL_MODEL_EXPORT HmiStepParts hmiKeepStepParts(const HmiProjectContent &before, const HmiProjectContent &after,
                                                  const QStringList &files, const QStringList &screens);

// Turns the project from the side after the step to the side before it (back), or the other way. False,
// changing nothing, where the project does not hold the rows the step's runs stand on.
TAVREL_MODEL_EXPORT bool hmiTurnStepParts(HmiProjectContent *current, const HmiStepParts &parts,
                                          const QStringList &files, const QStringList &screens, bool back);

// About the memory the step holds: its lists' rows (their texts are shared with the project), but for the lists
// already in counted (a neighbour step's side kept whole, shared); the lists it counts are added to counted.
TAVREL_MODEL_EXPORT qint64 hmiStepPartsBytes(const HmiStepParts &parts, QSet<const void *> *counted);
