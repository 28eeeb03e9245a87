/*
 * Numbers default-constructed entries from one atomic counter, starting at 1.
 */
#include "BreakpointEntry.h"

#include <atomic>

namespace {

std::atomic<int> nextBreakpointId{1};

} // namespace

BreakpointEntry::BreakpointEntry() : id(nextBreakpointId.fetch_add(1))
{
}
