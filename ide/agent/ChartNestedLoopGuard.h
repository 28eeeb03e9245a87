#pragma once

#include <functional>

// The process-wide depth of nested event loops the assistant runs while it
// waits (HTTP plug-in calls, auxiliary requests, its modal dialogs). The chat
// panes register a callback that hears true when the first wait begins and
// false when the last one ends. GUI thread only.
class ChartNestedLoopGuard
{
public:
    using Callback = std::function<void(bool nested)>;

    static void enter();
    static void leave();
    static int depth();

    // An id for unregisterCallback.
    static int registerCallback(Callback callback);
    static void unregisterCallback(int id);
};

// Enters on construction and leaves on destruction, so every way out of a wait leaves.
class ChartNestedLoopScope
{
public:
    ChartNestedLoopScope() { ChartNestedLoopGuard::enter(); }
    ~ChartNestedLoopScope() { ChartNestedLoopGuard::leave(); }
    ChartNestedLoopScope(const ChartNestedLoopScope &) = delete;
    ChartNestedLoopScope &operator=(const ChartNestedLoopScope &) = delete;
};
