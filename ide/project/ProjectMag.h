#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PLC;
class PLCFun;
class userfunbase;

// The project container, as far as the compilers need it so far: the global function
// blocks and functions that calls and instance members are resolved against.
class ProjectMag
{
public:
    ProjectMag();
    ~ProjectMag();
    ProjectMag(const ProjectMag &) = delete;
    ProjectMag &operator=(const ProjectMag &) = delete;

    // Takes ownership; the block's program type files it (3 function block, 4 function).
    userfunbase *addBlock(std::unique_ptr<userfunbase> block);

    // The block of that type whose name equals the name without regard to case; with
    // alsoByPath also one whose full path does.
    userfunbase *findFunctionBlock(const QString &name, bool alsoByPath) const;
    userfunbase *findFunction(const QString &key, bool alsoByPath) const;
    // Appends the full paths of the blocks of a type whose name equals the name, ignoring case.
    void blockNamesOfType(QStringList &names, const QString &name, int type, PLC *plc) const;

    // The catalogue block of a system function block (functionBlock true) or
    // function definition, made on the first request so that its instances
    // and calls are handled like user blocks; null for no definition.
    userfunbase *blockForInstruction(const PLCFun *definition, bool functionBlock);

private:
    userfunbase *findBlock(const QString &name, int type, bool alsoByPath) const;

    std::vector<std::unique_ptr<userfunbase>> m_blocks;
    std::vector<std::unique_ptr<userfunbase>> innerFunctionBlocks;
    std::vector<std::unique_ptr<userfunbase>> innerFunctions;
};
