/*
 * Keeps one depth counter and one list of pane callbacks in a function-local static. Inner waits
 * change the count alone; panes are called only on the steps from 0 to 1 and from 1 to 0.
 * Registration reads the same depth to bring a late pane up to date.
 */
#include "ChartNestedLoopGuard.h"

#include <utility>
#include <vector>

namespace {

struct PaneEntry
{
    // Not owned or watched: the entry stays until unregisterPane removes it.
    QObject *pane = nullptr;
    ChartNestedLoopGuard::Callback callback;
};

struct GuardState
{
    int depth = 0;
    std::vector<PaneEntry> panes;
};

GuardState &state()
{
    static GuardState s;
    return s;
}

void removePane(QObject *pane)
{
    auto &panes = state().panes;
    for (auto it = panes.begin(); it != panes.end();)
        it = it->pane == pane ? panes.erase(it) : it + 1;
}

} // namespace

void ChartNestedLoopGuard::enter()
{
    if (++state().depth == 1)
        notifyAll(true);
}

void ChartNestedLoopGuard::leave()
{
    // An unmatched leave is ignored, so the next enter still reaches 1.
    if (state().depth <= 0)
        return;
    if (--state().depth == 0)
        notifyAll(false);
}

int ChartNestedLoopGuard::depth()
{
    return state().depth;
}

void ChartNestedLoopGuard::registerPane(QObject *pane, Callback callback)
{
    if (!pane || !callback)
        return;
    removePane(pane);
    state().panes.push_back({pane, callback});
    if (state().depth > 0)
        callback(pane, true);
}

void ChartNestedLoopGuard::unregisterPane(QObject *pane)
{
    if (pane)
        removePane(pane);
}

void ChartNestedLoopGuard::notifyAll(bool nested)
{
    // A callback may register or unregister panes: walk a copy.
    const std::vector<PaneEntry> panes = state().panes;
    for (const PaneEntry &entry : panes) {
        if (entry.pane && entry.callback)
            entry.callback(entry.pane, nested);
    }
}
