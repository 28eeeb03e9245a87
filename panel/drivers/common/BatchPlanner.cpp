/*
 * Sorts a copy of the points so that neighbours stand side by side, then walks it once, growing
 * the newest plan or opening another. Only the last plan is ever compared, which relies on that
 * order.
 */
#include "BatchPlanner.h"

#include <algorithm>

namespace hmi {

std::vector<BatchPlan> buildBatchPlans(const std::vector<BatchPoint> &input, const BatchLimits &limits)
{
    std::vector<BatchPoint> points = input;
    std::sort(points.begin(), points.end(), [](const BatchPoint &a, const BatchPoint &b) {
        if (a.periodMs != b.periodMs)
            return a.periodMs < b.periodMs;
        if (a.area != b.area)
            return a.area < b.area;
        return a.address < b.address;
    });
    const uint64_t maxSpan = limits.maxSpan ? limits.maxSpan : 1;
    std::vector<BatchPlan> plans;
    for (const BatchPoint &p : points) {
        const uint64_t w = p.width ? p.width : 1;
        if (!plans.empty()) {
            BatchPlan &last = plans.back();
            const uint64_t end = uint64_t(last.start) + last.count;
            // An overlapping point has gap 0. With start 100 and count 2, a point of width 2 at
            // 105 gives end 102, gap 3 and extended 7, so it joins when maxGap is at least 3 and
            // maxSpan at least 7.
            const uint64_t gap = p.address > end ? p.address - end : 0;
            const uint64_t extended = std::max(end, uint64_t(p.address) + w) - last.start;
            if (p.area == last.area && p.periodMs == last.periodMs && gap <= limits.maxGap && extended <= maxSpan) {
                last.count = uint32_t(extended);
                last.points.push_back(p);
                continue;
            }
        }
        BatchPlan plan;
        plan.area = p.area;
        plan.start = p.address;
        plan.count = uint32_t(std::min(maxSpan, w));
        plan.periodMs = p.periodMs;
        plan.points.push_back(p);
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace hmi
