#pragma once

#include <QString>

class PLC;
class STParseAhead;

// What one compile of a block is for: the PLC it is built for, the parses a build queued
// ahead of it (none outside a build) and the mode (0 the block's IL; 1 its calls resolved only).
struct ProgramBuildTarget
{
    PLC *plc = nullptr;
    STParseAhead *parseAhead = nullptr;
    int mode = 0;
};

// A program block's content as the build compiles it and the assistant changes it, apart from
// any window: the editors show one, the build reads one for each block.
class ProgramDocument
{
public:
    virtual ~ProgramDocument() = default;

    // The block's IL; *error when it failed, the reasons reported as build messages.
    virtual QString compile(const ProgramBuildTarget &target, bool *error) = 0;
    // Queues the parse of the text a build's compile is about to read, where the content has one.
    virtual void queueParse(STParseAhead &ahead) { (void)ahead; }
};
