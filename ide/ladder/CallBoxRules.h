#pragma once

#include <ladder/doc/CallBoxChecks.h>
#include <ladder/doc/CallBoxSides.h>

#include <plcmodel/PLC_Var.h>

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class CallBoxCell;
class LadderIlImport;
class LadderProgram;
struct userFuncPortItem;

// The grid columns of a call box over its pins or over a block's interface, as the editor's font draws them.
int callBoxColumns(const std::vector<std::shared_ptr<userFuncPortItem>> &pins, const QString &title);
int callBoxColumns(const std::vector<PLC_VAR_PTR> &variables, const QString &title);
// Columns and rows of a call box over its own pins and title.
QSize callBoxCells(const CallBoxCell &box);
// The IL import of a program whose call boxes the editor shows.
LadderIlImport shownIlImport(const LadderProgram &program);
