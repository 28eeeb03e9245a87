#pragma once

#include "CallBoxSides.h"

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QStringList>

#include <vector>

class Element;
class NetworkFragment;
class ProjectLookup;

// IL lines as ladder cells of a program: every line one cell, the blocks
// joined as the IL says, one fragment per rung. A call box names a block of
// the program's project and may take the program's own variables.
class LadderIlImport
{
public:
    // `project` finds the blocks the call boxes name (none outside a project),
    // `ownVariables` are the program's block's ("#n" names the nth), and
    // `columns` sizes a call box as the program is shown.
    LadderIlImport(const ProjectLookup *project, std::vector<PLC_VAR_PTR> ownVariables, CallBoxColumns columns);

    // The rungs of the lines, owned by the caller. A line that cannot be read
    // leaves its message in errors(); with `keepOnError` false nothing is
    // built then.
    QList<NetworkFragment *> fragments(const QStringList &lines, bool keepOnError);
    const QStringList &errors() const { return m_errors; }

private:
    QList<Element *> cellsFromIl(const QStringList &lines);
    void callBoxFromIl(int kind, const QStringList &tokens, QList<Element *> &cells);
    QList<NetworkFragment *> layoutCells(const QList<Element *> &cells);
    QList<NetworkFragment *> joinBranches(QList<NetworkFragment *> fragments);

    const ProjectLookup *m_project;
    std::vector<PLC_VAR_PTR> m_ownVariables;
    CallBoxColumns m_columns;
    QStringList m_errors;
};
