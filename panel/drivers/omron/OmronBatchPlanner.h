#pragma once

#include "OmronCodec.h"

#include <string>
#include <vector>

namespace hmi {
namespace omron {

struct BatchPoint
{
    std::string tagId;
    Address address;
    uint16_t width = 1; // bits for a bit address, words for a word address
};

struct BatchPlan
{
    Address address;
    uint16_t count = 0;
    std::vector<BatchPoint> points;
};

// Groups the points of one scan period into memory area reads of at most maxCount items, joining points
// whose gap is at most maxGap items. A cut never splits a point unless the point alone is wider than a read.
std::vector<BatchPlan> planBatches(const std::vector<BatchPoint> &points, unsigned short maxCount,
                                   unsigned short maxGap);

} // namespace omron
} // namespace hmi
