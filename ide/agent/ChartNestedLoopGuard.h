#pragma once

#include <functional>

class QObject;

// The process-wide depth of nested event loops the assistant runs while it
// waits (HTTP plug-in calls, auxiliary requests, its modal dialogs). Every
// open chat pane registers a callback that hears true when the first wait
// begins and false when the last one ends. GUI thread only.
class ChartNestedLoopGuard
{
public:
    using Callback = std::function<void(QObject *pane, bool nested)>;

    static void enter();
    static void leave();
    static int depth();

    // One entry per pane: a second registration replaces the first. A pane
    // registered during a wait hears true at once.
    static void registerPane(QObject *pane, Callback callback);
    static void unregisterPane(QObject *pane);
    static void notifyAll(bool nested);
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
