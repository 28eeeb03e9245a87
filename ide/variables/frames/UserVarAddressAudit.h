#pragma once

#include <QList>
#include <QString>

class PLC_Project;
class Var_formForm;

// One finding of the user variable audit: the tab (trimmed), the path (the
// frame's path and the tab), "error" or "warning", and the message.
struct UserVarAuditFinding
{
    QString tab;
    QString path;
    QString severity;
    QString message;
};

// Names, hardware reference types, missing addresses and overlapping
// registers of the user variables of every visible tab: row findings in tab
// and row order, then the address conflicts.
QList<UserVarAuditFinding> auditUserVarAddresses(PLC_Project *project, Var_formForm *frame);
// The audit's findings as build messages; true when one of them is an error.
bool reportUserVarAuditToBuild(PLC_Project *project, Var_formForm *frame);
