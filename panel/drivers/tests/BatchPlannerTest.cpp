/*
 * Checks how points are grouped into read batches under a maximum span and a maximum gap, with
 * each plan reduced to a start and count pair so that a case fits on one line.
 */
#include <drivers/common/BatchPlanner.h>

#include <gtest/gtest.h>

using namespace hmi;

namespace {

std::vector<std::pair<uint32_t, uint32_t>> spans(const std::vector<BatchPoint> &points, uint32_t maxSpan,
                                                 uint32_t maxGap)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const BatchPlan &p : buildBatchPlans(points, {maxSpan, maxGap}))
        out.push_back({p.start, p.count});
    return out;
}

BatchPoint at(uint32_t address, uint32_t width = 1, int period = 100)
{
    return BatchPoint{"t", 5, address, width, period};
}

} // namespace

TEST(BatchPlanner, Table)
{
    using S = std::vector<std::pair<uint32_t, uint32_t>>;
    // Addresses 2, 3 and 4 lie between the points 1 and 5. A gap limit of 3 joins them into one
    // batch of 6, while the limit of 2 below splits them.
    EXPECT_EQ(spans({at(5), at(0), at(1)}, 960, 3), (S{{0, 6}}));
    EXPECT_EQ(spans({at(0), at(1), at(5)}, 960, 2), (S{{0, 2}, {5, 1}}));
    EXPECT_EQ(spans({at(0, 2), at(1)}, 960, 0), (S{{0, 2}}));
    EXPECT_EQ(spans({at(0), at(959, 2)}, 960, 0), (S{{0, 1}, {959, 2}}));
    EXPECT_EQ(spans({at(0, 4)}, 2, 0), (S{{0, 2}}));
    EXPECT_EQ(spans({at(0), at(1)}, 0, 0), (S{{0, 1}, {1, 1}}));
    // The same address with two periods gives two plans, and the faster comes first although it
    // was given last.
    const auto plans = buildBatchPlans({at(7, 1, 500), at(7, 1, 100)}, {960, 0});
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].periodMs, 100);
    EXPECT_TRUE(buildBatchPlans({}, {1, 0}).empty());
}
