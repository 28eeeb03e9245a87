#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <vector>

class LadderNetwork;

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

// Where the variables of a write's "variables_st" land: the PLC's user
// variables for a main program or interrupt, the block's own variables for a
// function block or function.
class LadderVariableTarget
{
public:
    virtual ~LadderVariableTarget() = default;

    // The variables there now, kept to take a refused write back.
    virtual std::vector<PLC_VAR_PTR> variables() const = 0;
    // Declares the parsed variables there; false with the reason.
    virtual bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error) = 0;
    // Back to the kept variables; what a declare added beside them goes too.
    virtual void restore(const std::vector<PLC_VAR_PTR> &kept) = 0;
};

// What a write asks of the one that shows or keeps the program: the networks
// it builds are the editor's, and the declarations of "variables_st" go where
// the program's variables are kept.
class LadderWriteHost
{
public:
    virtual ~LadderWriteHost() = default;

    // A network of the program in no list yet.
    virtual LadderNetwork *newNetwork() = 0;
    // Null where nothing keeps such variables.
    virtual LadderVariableTarget *userVariables() = 0;
    virtual LadderVariableTarget *blockVariables() = 0;
};
