#pragma once

// State of the temporary registers at a user function or function block call, written
// into the call line so that the callee knows which registers the caller still holds.
struct TempFrameMark
{
    bool active = false;
    int wordMark = 0;
    int flagMark = 0;
    int wordsUsed = 0;
    int flagsUsed = 0;
};
