#pragma once

#include <variables/doc/UserVarAudit.h>

class PLC_Project;
class Var_formForm;

// The rows of the frame's visible tabs, as the audit and the PLC's variables read them.
std::vector<UserVarTab> shownUserVarTabs(const Var_formForm *frame);
// The audit of the user variables of every visible tab of the frame.
QList<UserVarAuditFinding> auditUserVarAddresses(PLC_Project *project, Var_formForm *frame);
// The audit's findings as build messages; true when one of them is an error.
bool reportUserVarAuditToBuild(PLC_Project *project, Var_formForm *frame);
