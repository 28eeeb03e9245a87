/*
 * Turns a list of points into memory area reads of limited size. Points are sorted by area, kind
 * and start, those that overlap or lie close enough are joined into a run, and each run is sliced
 * into plans that carry copies of the points they touch. Bit addresses are put on a linear scale
 * of 16 per word, so bits and words share the same arithmetic. No state outlives a call; the runs
 * merely point into the caller's vector.
 */
#include "OmronBatchPlanner.h"

#include <algorithm>

namespace hmi {
namespace omron {

namespace {

// Word 10 bit 3 becomes 163; a word address stays as it is.
uint32_t startOf(const Address &a)
{
    return a.isBit == 1 ? 16u * a.word + a.bit : a.word;
}

// Inclusive end. It needs a width of at least 1, which planBatches ensures by filtering first.
uint32_t lastOf(const BatchPoint &p)
{
    return startOf(p.address) + p.width - 1;
}

bool sameKind(const BatchPoint &a, const BatchPoint &b)
{
    return a.address.area == b.address.area && a.address.isBit == b.address.isBit;
}

// The end (exclusive) of a read that starts at `from` and may reach `limit`: pulled back to the start of a
// point it would split, as long as a read remains.
uint32_t cutBefore(const std::vector<const BatchPoint *> &run, uint32_t from, uint32_t limit)
{
    uint32_t cut = limit;
    // Pulling the cut back can split another point, so the scan repeats. With a limit of 10 and
    // points 6..8 and 8..11, the cut moves to 8 and then to 6.
    for (bool moved = true; moved;) {
        moved = false;
        for (const BatchPoint *p : run) {
            const uint32_t s = startOf(p->address);
            // A point starting at `from` never moves the cut, so the cut stays above `from` and
            // the caller's loop advances.
            if (s > from && s < cut && lastOf(*p) >= cut) {
                cut = s;
                moved = true;
            }
        }
    }
    return cut;
}

} // namespace

std::vector<BatchPlan> planBatches(const std::vector<BatchPoint> &points, unsigned short maxCount,
                                   unsigned short maxGap)
{
    std::vector<BatchPlan> plans;
    // A zero limit would keep the slicing loop below from ever advancing.
    if (maxCount == 0)
        return plans;
    std::vector<const BatchPoint *> candidates;
    for (const BatchPoint &p : points) {
        // The last bit is 65535 * 16 + 15 = 0xFFFFF. Points of zero width or reaching past the end
        // are dropped without notice.
        const uint32_t scaleEnd = p.address.isBit == 1 ? 0xFFFFFu : 0xFFFFu;
        if (p.width >= 1 && uint64_t(startOf(p.address)) + p.width - 1 <= scaleEnd)
            candidates.push_back(&p);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const BatchPoint *a, const BatchPoint *b) {
        if (a->address.area != b->address.area)
            return a->address.area < b->address.area;
        if (a->address.isBit != b->address.isBit)
            return a->address.isBit < b->address.isBit;
        return startOf(a->address) < startOf(b->address);
    });

    for (size_t i = 0; i < candidates.size();) {
        std::vector<const BatchPoint *> run{candidates[i]};
        const uint32_t first = startOf(candidates[i]->address);
        uint32_t end = lastOf(*candidates[i]);
        size_t j = i + 1;
        // With a run ending at 9 and maxGap 2, a point at 12 still joins, and 10 and 11 are read
        // unused; one at 13 starts a new run.
        while (j < candidates.size() && sameKind(*candidates[j], *candidates[i])
               && startOf(candidates[j]->address) <= uint64_t(end) + 1 + maxGap) {
            end = std::max(end, lastOf(*candidates[j]));
            run.push_back(candidates[j++]);
        }
        for (uint32_t p = first; p <= end;) {
            const uint32_t limit = p + std::min<uint32_t>(end + 1 - p, maxCount);
            const uint32_t cut = cutBefore(run, p, limit);
            BatchPlan plan;
            plan.address.area = candidates[i]->address.area;
            plan.address.isBit = candidates[i]->address.isBit;
            plan.address.word = uint16_t(plan.address.isBit == 1 ? p / 16 : p);
            plan.address.bit = uint8_t(plan.address.isBit == 1 ? p % 16 : 0);
            plan.count = uint16_t(cut - p);
            // A point wider than a read is listed in each plan covering part of it: width 10 with
            // maxCount 4 appears in three plans.
            for (const BatchPoint *point : run)
                if (startOf(point->address) < cut && lastOf(*point) >= p)
                    plan.points.push_back(*point);
            plans.push_back(std::move(plan));
            p = cut;
        }
        i = j;
    }
    return plans;
}

} // namespace omron
} // namespace hmi
