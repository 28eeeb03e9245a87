#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class PLC;
class QDomDocument;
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

// The cells of one row of a user variable table as the frame saves them, each as its text.
struct UserVarRowCells
{
    QString address;
    std::optional<std::pair<int, int>> memberOffset; // a member's byte and bit, where the row holds them
    QString name;
    QStringList typePath; // the member names from the variable's row down to this one
    QString initialValue;
    QString value; // the value bytes, comma separated
    std::optional<int> format;
    QString comment;
    int nvm = 0;
    int externalAccess = 0;
};

// A row as the frame saves it: its cells, the type of a variable's row and its members' rows below it.
struct UserVarSavedRow
{
    UserVarRowCells cells;
    PLC_DataType type; // written on a variable's row only
    std::vector<UserVarSavedRow> members;
};

// The tag of a tab's list of rows in the project file.
QString userVarListTag();
// A tab's element, its rows' list still to come.
QDomElement userVarTabElement(QDomDocument &document, const QString &title, bool locked);
// The cells of a row into its element, in the order the frame saves them.
void writeUserVarRowCells(QDomDocument &document, QDomElement &row, const UserVarRowCells &cells);
// A variable's row element: its cells, its type, its members' rows. withType false leaves the type out (a
// member's row, which takes its type from the variable's).
QDomElement userVarRowElement(QDomDocument &document, const UserVarSavedRow &row, bool withType = true);
// The row the frame appends for a declared variable, with its members' rows: open to external access as a
// new row is, its comment, Nvm and, for a type of one node, its initial value; each other cell as a new row
// of its type has it.
UserVarSavedRow declaredUserVarRow(const PLC_Var &var);
// The row as the table reads it back from the project file.
UserVarRow userVarRowOf(const UserVarSavedRow &row);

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
