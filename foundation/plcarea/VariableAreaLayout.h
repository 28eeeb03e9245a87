#pragma once

// How a simulated PLC lays the values of its program out in its variable
// area: one definition for the instance heap that hands the blocks out and
// for the build that must refuse, before a download, a program whose values
// that heap cannot hold. Plain C++ only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace plcarea {

constexpr int64_t kVariableAreaBytes = 98304;

// Small values come from six pools of fixed blocks at the start of the area.
constexpr int kPoolCount = 6;
constexpr int kPoolBlockSizes[kPoolCount] = {8, 16, 24, 32, 48, 64};
constexpr int kPoolBlockCounts[kPoolCount] = {240, 240, 180, 180, 120, 120};

constexpr int64_t poolAreaBytes()
{
    int64_t bytes = 0;
    for (int i = 0; i < kPoolCount; ++i)
        bytes += int64_t(kPoolBlockSizes[i]) * kPoolBlockCounts[i];
    return bytes;
}

// The rest is a first-fit region: each block there has a head in front of
// it, and a free block is split only when more than the slack is left over.
constexpr int64_t kValueAlignment = 8;
constexpr int64_t kRegionHeadBytes = 32;
constexpr int64_t kRegionSplitSlack = 40;

constexpr int64_t alignedValueBytes(int64_t bytes)
{
    return (bytes + kValueAlignment - 1) / kValueAlignment * kValueAlignment;
}

// The pool a value of that many bytes is taken from; -1 above the largest block.
constexpr int poolFor(int64_t bytes)
{
    for (int i = 0; i < kPoolCount; ++i) {
        if (bytes <= kPoolBlockSizes[i])
            return i;
    }
    return -1;
}

// The scalar values of one block instance (at most 8 bytes each) share one
// value of the heap, each at the next offset its own size aligns to; larger
// values (arrays, strings) are values of their own.
constexpr int64_t kPackedValueMaxBytes = 8;

constexpr bool isPackedValue(int64_t bytes)
{
    return bytes > 0 && bytes <= kPackedValueMaxBytes;
}

class PackedValues
{
public:
    // The offset of the next value of that many bytes in the shared value.
    int64_t place(int64_t bytes)
    {
        int64_t alignment = 1;
        while (alignment * 2 <= bytes && alignment < kValueAlignment)
            alignment *= 2;
        const int64_t offset = (m_bytes + alignment - 1) / alignment * alignment;
        m_bytes = offset + bytes;
        return offset;
    }
    int64_t bytes() const { return m_bytes; }

private:
    int64_t m_bytes = 0;
};

// The bytes of the area a program's values take when they are handed out
// from a fresh heap: the pools, and in the region a head and the aligned
// value of each value the pools do not hold. Which values of a pool's range
// overflow into the region depends on the order in which they come, so the
// largest of them are counted there: a program that fits by this count fits
// in any order.
class AreaUse
{
public:
    void addValue(int64_t bytes)
    {
        if (bytes <= 0)
            return;
        const int pool = poolFor(bytes);
        if (pool < 0)
            m_regionBytes += kRegionHeadBytes + alignedValueBytes(bytes);
        else
            m_pooled[pool].push_back(bytes);
    }

    int64_t bytesTaken() const
    {
        int64_t region = m_regionBytes;
        for (int i = 0; i < kPoolCount; ++i) {
            std::vector<int64_t> values = m_pooled[i];
            std::sort(values.begin(), values.end(), std::greater<int64_t>());
            for (size_t v = 0; v + kPoolBlockCounts[i] < values.size(); ++v)
                region += kRegionHeadBytes + alignedValueBytes(values[v]);
        }
        return poolAreaBytes() + region;
    }

private:
    std::vector<int64_t> m_pooled[kPoolCount];
    int64_t m_regionBytes = 0;
};

} // namespace plcarea
