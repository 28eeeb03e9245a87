#pragma once

#include <QList>
#include <QStringList>

class Element;
class LadderProgram;
class NetworkFragment;

// IL lines as ladder cells of a program: every line one cell, the blocks
// joined as the IL says, one fragment per rung. A call box names a block of
// the program's project and may take the program's own variables.
class LadderIlImport
{
public:
    explicit LadderIlImport(const LadderProgram *program);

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

    const LadderProgram *m_program;
    QStringList m_errors;
};
