#pragma once

#include <agent/base/AiOutcome.h>
#include <plcmodel/PLC_Var.h>

#include <QJsonArray>
#include <QList>
#include <QString>

#include <vector>

class PLC_Project;
class QAbstractItemModel;
class QModelIndex;
class Var_formForm;

// The assistant's rows of a user variable tab ({"name","type","at","comment","init"})
// as variables, the name rules they pass and their merge into a tab.

// All rows or none: the first bad row gives its code, message and hint and
// leaves `out` empty.
AiOutcome parseUserVarRows(PLC_Project *project, const QJsonArray &rows, bool allowAt, std::vector<PLC_VAR_PTR> *out);
// Trimmed, upper case, one leading "%" removed; true for a device address a user variable may take.
bool normalizeUserVarAddress(const QString &text, QString *normalized);
// Identifier rules, TRUE/FALSE, duplicates among the variables and names
// another tab (not excludeTabName) holds; the first refused name ends the check.
AiOutcome checkUserVarNames(const Var_formForm *frame, const QString &excludeTabName,
                            const std::vector<PLC_VAR_PTR> &vars);

// A tab's rows as the assistant's writes see them: copies of the variables
// the readable rows stand for, and the rows that stand for none (no name, no
// type, unresolved), which a merge keeps where they are.
struct TabVarCollection
{
    std::vector<PLC_VAR_PTR> vars;
    QList<int> unreadableRows;
    QStringList unreadableNames;
};
TabVarCollection collectTabVars(QAbstractItemModel *model);
// The PLC's variable a row stands for; a row the PLC has not registered (a
// word on a fieldbus register) stands for a variable made from its own cells.
// Null for a row without name or type.
PLC_VAR_PTR resolveRowVariable(const QAbstractItemModel *model, const QModelIndex &top);
// Upserts replace the variable of their name (ignoring case) in place, taking
// over its address when they carry none, or are appended.
std::vector<PLC_VAR_PTR> mergeUpsertVars(const std::vector<PLC_VAR_PTR> &existing,
                                         const std::vector<PLC_VAR_PTR> &upserts);
