#include "ChartNestedLoopGuard.h"

#include <map>

namespace {

struct GuardState
{
    int depth = 0;
    int nextId = 1;
    std::map<int, ChartNestedLoopGuard::Callback> callbacks;
};

GuardState &state()
{
    static GuardState s;
    return s;
}

void notifyAll(bool nested)
{
    // A callback may unregister itself: walk a copy.
    const auto callbacks = state().callbacks;
    for (const auto &entry : callbacks)
        entry.second(nested);
}

} // namespace

void ChartNestedLoopGuard::enter()
{
    if (++state().depth == 1)
        notifyAll(true);
}

void ChartNestedLoopGuard::leave()
{
    if (state().depth <= 0)
        return;
    if (--state().depth == 0)
        notifyAll(false);
}

int ChartNestedLoopGuard::depth()
{
    return state().depth;
}

int ChartNestedLoopGuard::registerCallback(Callback callback)
{
    const int id = state().nextId++;
    state().callbacks.emplace(id, std::move(callback));
    return id;
}

void ChartNestedLoopGuard::unregisterCallback(int id)
{
    state().callbacks.erase(id);
}
