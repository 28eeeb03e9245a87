#include "UaConnectionTally.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kHalfLifeMs = 10000.0;
constexpr int kMaxAddresses = 4096;
// Below this an address has been quiet for some half-lives.
constexpr double kQuiet = 0.1;

} // namespace

double UaConnectionTally::decayed(const Count &count, int64_t nowMs)
{
    return count.value * std::exp2(-double(nowMs - count.atMs) / kHalfLifeMs);
}

void UaConnectionTally::opened(const QByteArray &address, int64_t nowMs)
{
    if (!counts.contains(address) && counts.size() >= kMaxAddresses)
        makeRoom(nowMs);
    Count &count = counts[address];
    count.value = decayed(count, nowMs) + 1.0;
    count.atMs = nowMs;
}

int UaConnectionTally::magnitude(const QByteArray &address, int64_t nowMs) const
{
    const auto found = counts.constFind(address);
    return found == counts.constEnd() ? 0 : std::max(0, std::ilogb(std::max(1.0, decayed(*found, nowMs))));
}

void UaConnectionTally::makeRoom(int64_t nowMs)
{
    for (auto it = counts.begin(); it != counts.end();)
        it = decayed(*it, nowMs) < kQuiet ? counts.erase(it) : std::next(it);
    // Removing only a few would leave the next new address to look through them all again.
    if (counts.size() > kMaxAddresses * 3 / 4)
        counts.clear();
}
