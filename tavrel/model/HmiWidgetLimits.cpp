/*
 * Collects one value range per tag from the elements of all screens, then copies those ranges onto
 * automatic tags. The first step only reads the store and the second only changes the tags, so the
 * ranges can be inspected in between.
 */
#include "HmiWidgetLimits.h"

#include "HmiBindingResolve.h"

#include <tavrel/store/HmiProjectStore.h>

#include <algorithm>

namespace {

// Both props must be JSON numbers with min strictly below max; the text "10", a missing prop or
// equal limits give false and leave the outputs alone.
bool explicitRange(const HmiElement &element, double *min, double *max)
{
    const QJsonValue low = element.props.value(QLatin1String("min"));
    const QJsonValue high = element.props.value(QLatin1String("max"));
    if (!low.isDouble() || !high.isDouble() || !(low.toDouble() < high.toDouble()))
        return false;
    *min = low.toDouble();
    *max = high.toDouble();
    return true;
}

} // namespace

QVector<HmiWidgetRange> hmiWidgetRanges(const HmiProjectStore &store)
{
    QVector<HmiWidgetRange> ranges;
    QStringList screenIds = store.documents().keys();
    // The first widget met gives its name to the range, so a fixed screen order keeps that choice
    // the same from run to run.
    std::sort(screenIds.begin(), screenIds.end());
    for (const QString &screenId : qAsConst(screenIds)) {
        for (const HmiElement &element : store.documents().value(screenId).elements) {
            double min = 0;
            double max = 0;
            if (!explicitRange(element, &min, &max))
                continue;
            for (const HmiBinding &binding : element.bindings) {
                const QString var = binding.var.trimmed();
                if (binding.prop != QLatin1String("value") || var.isEmpty())
                    continue;
                const auto known = std::find_if(ranges.begin(), ranges.end(), [&](const HmiWidgetRange &range) {
                    return range.tagId.compare(var, Qt::CaseInsensitive) == 0;
                });
                if (known == ranges.end()) {
                    ranges.append({var, min, max, screenId, element.id});
                } else {
                    // Ranges only widen: 0..50 and 10..100 give 0..100. The screen and element ids
                    // stay those of the first widget.
                    known->min = std::min(known->min, min);
                    known->max = std::max(known->max, max);
                }
            }
        }
    }
    return ranges;
}

int hmiFollowWidgetRanges(QVector<HmiTag> *tags, const QVector<HmiWidgetRange> &ranges)
{
    if (!tags)
        return 0;
    int changed = 0;
    for (const HmiWidgetRange &range : ranges) {
        const int at = hmiIndexOfId(*tags, range.tagId);
        if (at < 0 || !hmiTagOriginIsAuto(tags->at(at)))
            continue;
        HmiTag &tag = (*tags)[at];
        // Exact comparison is enough because limits are copied, not computed; a tag that already
        // has this range is not counted.
        if (tag.hasMin && tag.hasMax && tag.min == range.min && tag.max == range.max)
            continue;
        tag.min = range.min;
        tag.max = range.max;
        tag.hasMin = true;
        tag.hasMax = true;
        ++changed;
    }
    return changed;
}
