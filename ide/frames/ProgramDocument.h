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

// A block's IL as a build compiles it: for the build's PLC, with the parses it queued ahead. A failure
// sets *error and a success leaves it as it was, so one flag gathers the blocks of a section.
inline QString compileInBuild(ProgramDocument &document, PLC *plc, STParseAhead *ahead, bool *error)
{
    bool failed = false;
    const QString il = document.compile({plc, ahead, 0}, &failed);
    if (failed)
        *error = true;
    return il;
}
