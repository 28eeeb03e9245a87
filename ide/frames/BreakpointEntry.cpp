/*
 * Numbers breakpoints from an atomic counter, so entries constructed on different threads get
 * different ids, and registers their meta-types.
 */
#include "BreakpointEntry.h"

#include <atomic>

namespace {

std::atomic<int> lastBreakpointId{-1};

} // namespace

// fetch_add() returns the old value, hence the + 1.
BreakpointEntry::BreakpointEntry() : id(lastBreakpointId.fetch_add(1) + 1)
{
}

void BreakpointEntry::registerMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<BreakpointEntry>("BreakpointEntry");
        qRegisterMetaType<QList<BreakpointEntry>>("QList<BreakpointEntry>");
        return true;
    }();
    (void)done;
}
