#pragma once

#include <ladder/doc/CallBoxChecks.h>

#include <plcmodel/PLC_Var.h>

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class CallBoxCell;
struct userFuncPortItem;

// The size in grid cells of a call box over its pins or over a block's interface.
int callBoxRows(const std::vector<std::shared_ptr<userFuncPortItem>> &pins);
int callBoxRows(const std::vector<PLC_VAR_PTR> &variables);
int callBoxColumns(const std::vector<std::shared_ptr<userFuncPortItem>> &pins, const QString &title);
int callBoxColumns(const std::vector<PLC_VAR_PTR> &variables, const QString &title);
// Columns and rows of a call box over its own pins and title.
QSize callBoxCells(const CallBoxCell &box);
