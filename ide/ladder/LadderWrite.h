#pragma once

#include <QString>
#include <QStringList>

class LadderNetwork;
class PLC;

// What a program's write leaves: the networks whose logic or note it changed
// (by name, in network order), the rungs it wrote but could not wire fully,
// or, refused, the error word and its details with nothing changed.
struct LadderWriteResult
{
    bool ok = false;
    QString error;
    int changedUnits = 0;
    QStringList changedNetworks;
    QStringList warnings;
};

// What a write asks of the editor that shows the program, if one does: the
// networks it builds are the editor's, and the declarations of
// "variables_st" go to the variables the editor keeps (the block's variable
// panel, the PLC's User variable table).
class LadderWriteHost
{
public:
    virtual ~LadderWriteHost() = default;

    // A network of the program in no list yet.
    virtual LadderNetwork *newNetwork() = 0;
    virtual bool applyVariables(PLC *plc, const QString &text, QString *error) = 0;
    // The declarations as they stand before the write, and back to them when it is refused.
    virtual void keepDeclarations() = 0;
    virtual void restoreDeclarations() = 0;
    // After new logic: the instances its rungs declare are no longer pending.
    virtual void settleDeclarations() = 0;
};
