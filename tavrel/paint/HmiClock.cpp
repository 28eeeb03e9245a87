/*
 * Serves the system time unless a pinned moment is held in one atomic value.
 */
#include "HmiClock.h"

#include <atomic>
#include <limits>

namespace {

// The lowest qint64 marks "not pinned", so 0 and ordinary negative times can still be pinned.
constexpr qint64 kUnpinned = std::numeric_limits<qint64>::min();
std::atomic<qint64> pinnedMs{kUnpinned};

} // namespace

qint64 hmiNowMs()
{
    // Loaded once, so the test and the result agree even if another thread unpins meanwhile.
    const qint64 pinned = pinnedMs.load();
    return pinned == kUnpinned ? QDateTime::currentMSecsSinceEpoch() : pinned;
}

QDateTime hmiNowLocal()
{
    return QDateTime::fromMSecsSinceEpoch(hmiNowMs());
}

void hmiPinClock(qint64 msSinceEpoch)
{
    pinnedMs.store(msSinceEpoch);
}

void hmiUnpinClock()
{
    pinnedMs.store(kUnpinned);
}
