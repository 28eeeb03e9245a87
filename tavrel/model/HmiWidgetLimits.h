#pragma once

// The value range the widgets of a project allow for the tags they show and
// write, against the tags' own range, to which the runtime limits every write.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QVector>

class HmiProjectStore;

// The range of one tag that a widget with explicit "min" and "max" (min below
// max) bound to it by its "value" allows; the first such widget names it.
struct TAVREL_MODEL_EXPORT HmiWidgetRange
{
    QString tagId;
    double min = 0;
    double max = 0;
    QString screenId;
    QString elementId;
};

// One entry per tag, spanning every widget's range, in the order first met
// (screens in id order, elements in document order).
TAVREL_MODEL_EXPORT QVector<HmiWidgetRange> hmiWidgetRanges(const HmiProjectStore &store);

// The automatic tags take the range of their widgets; the user's own tags
// keep theirs. Returns the number of tags changed.
TAVREL_MODEL_EXPORT int hmiFollowWidgetRanges(QVector<HmiTag> *tags, const QVector<HmiWidgetRange> &ranges);
