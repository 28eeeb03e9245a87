#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {

// Turns mapped values into as few range reads as the protocol limits allow.
struct BatchPoint
{
    std::string key;
    int8_t area = 0;
    uint32_t address = 0;
    uint32_t width = 1;
    int periodMs = 1;
};

struct BatchLimits
{
    uint32_t maxSpan = 1;
    uint32_t maxGap = 0;
};

struct BatchPlan
{
    int8_t area = 0;
    uint32_t start = 0;
    uint32_t count = 0;
    int periodMs = 1;
    std::vector<BatchPoint> points;
};

std::vector<BatchPlan> buildBatchPlans(const std::vector<BatchPoint> &points, const BatchLimits &limits);

} // namespace hmi
