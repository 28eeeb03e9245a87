#pragma once

class Framebase;

// One checked row under a PLC row of the transfer dialogs, taken on the GUI
// thread: the worker that carries it out never reads the tree.
struct TransferStep
{
    enum Kind { StopPlc, Archive, Program, Frame };

    Kind kind = Frame;
    // The row's place under its PLC row, for the result shown there.
    int row = 0;
    // Archive: the entire project rather than the compiled sources alone.
    bool wholeProject = false;
    Framebase *frame = nullptr;
};
