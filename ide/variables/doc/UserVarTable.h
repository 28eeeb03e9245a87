#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <vector>

class PLC;
class QDomElement;

// One initial value cell of a user variable row: the member names below the row, the cell's type, its text
// and the display format it shows.
struct UserVarInitialCell
{
    QStringList path;
    PLC_DataType type;
    QString text;
    int format = 0;
};

// A row of a user variable table as the PLC's variables take it: the name and address cells as typed.
struct UserVarRow
{
    QString name;
    QString address;
    PLC_DataType type;
    bool nvm = false;
    bool externalAccess = false;
    QString comment;
    std::vector<UserVarInitialCell> initialCells; // the cells whose values make the initial value, in order
};

// One tab of the User variable frame: its title as shown and its rows in order.
struct UserVarTab
{
    QString title;
    std::vector<UserVarRow> rows;
};

// The tabs the User variable frame saved under its element of the project file, in order. A row's type
// that cannot be read is left invalid, as the table shows it.
std::vector<UserVarTab> readUserVarTabs(const QDomElement &frame);

// The variable a row stands for: its name simplified; empty for a row without a name or a valid type, or one
// whose name is an operand of the PLC (when there is one).
QString userVariableName(const PLC *plc, const QString &nameCell, const PLC_DataType &type);
// The row's variable added to the PLC's global variables with its address, flags, comment and initial value
// (the type's default when a cell does not parse); null when the row stands for none or the PLC has it.
PLC_VAR_PTR registerUserVariable(PLC &plc, const UserVarRow &row);

// What a symbol's name (up to its first '.', '[' or '^') is to the PLC and the tabs: 0 a new name; 1 a variable
// of that name and a compatible type exists; 2 it exists with another type (errorOut says which, and the tab).
int classifyUserVarName(const PLC *plc, const std::vector<UserVarTab> &tabs, const QString &symbol,
                        const PLC_DataType &type, QString *errorOut);

// The parsed variables a main program's declarations add as user variables, in order: one without a name, whose
// name is a device operand or that the PLC or the tabs declare with a compatible type adds nothing. False with
// the reason for a name that is no identifier or is declared with another type.
bool newUserVariables(const PLC &plc, const std::vector<UserVarTab> &tabs, const std::vector<PLC_VAR_PTR> &parsed,
                      std::vector<PLC_VAR_PTR> *added, QString *error);
// The title of the tab the main program's declarations go to.
QString declaredUserVarTabTitle();
