#pragma once

#include <plcmodel/ProjectLookup.h>

#include <QtGlobal>

class PLCFun;

// What a ladder program looks up in the project it belongs to: the blocks
// its call boxes and declared instances call, besides what the compilers
// read. The IDE's project container implements it.
class LadderProjectLookup : public ProjectLookup
{
public:
    // Full paths of every function block and function of that name, in that PLC or, for a null PLC, anywhere.
    virtual QStringList fbFcPathsByName(const QString &name, PLC *plc) const = 0;
    // The catalogue block of a system function block (functionBlock true) or
    // function, made on the first request; with the code of one of its
    // overloads, the block of that overload. Null for no definition.
    virtual userfunbase *blockForInstruction(const PLCFun *definition, bool functionBlock,
                                             qint32 overloadCode = 0) = 0;
};
