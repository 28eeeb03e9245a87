#pragma once

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>
#include <QStringList>

class PLC;
class PLC_Project;
class ProjectMag;

// One use of a variable in a program block.
struct VarReference
{
    enum Kind { LadderOperand = 0, CallBoxPin = 1, StText = 2 };
    int kind = 0;
    QString block;        // full path with name of the block's frame
    QString description;
    QString location;
    QString operand;
    int serial = -1;      // the ladder cell's serial number
    int index = -1;       // operand index, or pin index among the non-empty pins
    int line = 0;         // ST: from 1
    int column = 0;       // ST: from 1
    int length = 0;
};

// Every use of the variable in the open ladder and ST editors of its PLC.
// Protected blocks are skipped: the IDE never shows their content.
QList<VarReference> findVarReferences(ProjectMag *project, const PLC_VAR_PTR &var, PLC_Project *plc);
bool operandRefersToVar(const PLC *plc, const PLC_VAR_PTR &var, const QString &operand);
QStringList varSearchNames(const PLC_VAR_PTR &var, const PLC *plc);
