#pragma once

#include <QString>
#include <QStringList>

class PLC;
class userfunbase;

// What the compilers read of the project around the block they compile: the
// user function blocks (program type 3) and functions (4) it calls. The
// IDE's project container implements it; a compile without a project (tools,
// tests, benchmarks) uses a BlockTable. Catalogue definitions, user types and
// the target's own variables come with the target model and the type table.
class ProjectLookup
{
public:
    virtual ~ProjectLookup() = default;

    // By name ignoring case; with alsoByPath also by full path. Null when absent.
    virtual userfunbase *findFunctionBlock(const QString &name, bool alsoByPath) const = 0;
    virtual userfunbase *findFunction(const QString &name, bool alsoByPath) const = 0;
    // A program block of any type by its full path; null when absent.
    virtual userfunbase *findProgramBlock(const QString &path) const = 0;
    // Full paths of every block of the type with that name, in that PLC or, for a null PLC, anywhere.
    virtual QStringList blockPathsOfType(const QString &name, int type, PLC *plc) const = 0;
};
