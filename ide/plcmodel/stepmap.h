#pragma once

#include <QString>

#include <map>

// Where a block (or one ladder network inside it) lies among the code words
// of an assembly. The assembler fills it and the PLC keeps a copy, so both
// sides share this one definition.
struct stepmap
{
    QString name;   // "Main", the block path of a header line, or a network name
    int start = 0;  // block: absolute first step; network: relative to its block
    int end = 0;    // exclusive, on the same base as start
    std::map<QString, stepmap> networks;  // empty in network entries
};
