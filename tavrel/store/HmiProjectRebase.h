#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QStringList>

struct HmiDocument;
struct HmiProjectContent;

// Carries one step of the project's history (from → to, over the root files and screens it wrote) onto the
// project as it stands now, which later changes kept in other histories (an editor's, a rename's) may have
// changed since: a part that still stands as `from` becomes `to` whole; in another, only the rows, screens,
// elements and fields the step changed turn, each only while it stands as the step left it, so that what a
// later change made is kept. A screen the index no longer lists loses its document; one it lists again gets
// the document the step holds of it.
TAVREL_MODEL_EXPORT void hmiRebaseStep(HmiProjectContent *current, const HmiProjectContent &from,
                                       const HmiProjectContent &to, const QStringList &files,
                                       const QStringList &screens);

// The same of one screen: its own fields and its elements and scripts by their ids.
TAVREL_MODEL_EXPORT void hmiRebaseDocument(HmiDocument *current, const HmiDocument &from, const HmiDocument &to);

// The parts of a step's two sides (from → to) that its undo and redo turn: the root files and screens it wrote,
// a table's rows reduced to those the step changed (and the row each added one follows), as hmiRebaseStep
// turns them alike from these as from the whole sides.
TAVREL_MODEL_EXPORT void hmiKeepStepParts(const HmiProjectContent &from, const HmiProjectContent &to,
                                          const QStringList &files, const QStringList &screens,
                                          HmiProjectContent *keptFrom, HmiProjectContent *keptTo);

// About the memory a step holding `content` as one side of its change keeps alone: the written parts' lists
// (their rows' texts are shared with the steps beside it, but for the rows it changed).
TAVREL_MODEL_EXPORT qint64 hmiStepPartsBytes(const HmiProjectContent &content, const QStringList &files,
                                             const QStringList &screens);
