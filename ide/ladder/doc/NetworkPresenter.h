#pragma once

class QUndoStack;
struct LoadedCells;

// What shows a network's cells, as the network tells it of its own changes. A
// network holds at most one; with none it reads, writes, checks and compiles
// all the same. A network deletes the presenter it still has when it goes,
// before its cells.
class NetworkPresenter
{
public:
    virtual ~NetworkPresenter() = default;

    // What a read or a load did to the cells.
    virtual void showLoadedCells(const LoadedCells &loaded) = 0;
    // The network's lock or build switch changed.
    virtual void showLockChanged() = 0;
    virtual void showExcludedChanged() = 0;
    // The network's cells take no edit while they are monitored where they are shown.
    virtual bool isMonitored() const = 0;
    // Moves the cursor to a cell, and selects what it is on.
    virtual void showCurrentCell(int row, int col, bool select) = 0;
    // The network's edits now go on that stack.
    virtual void takeUndoStack(QUndoStack *stack) = 0;
};
