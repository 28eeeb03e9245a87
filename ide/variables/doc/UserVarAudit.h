#pragma once

#include "UserVarTable.h"

#include <QList>
#include <QString>

class PLC;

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
// registers of the user variables of the tabs, against the PLC's variables:
// row findings in tab and row order, then the address conflicts.
QList<UserVarAuditFinding> auditUserVariables(const PLC &plc, const QString &framePath,
                                              const std::vector<UserVarTab> &tabs);
// The findings as build messages of the PLC; true when one of them is an error.
bool reportUserVarAudit(const QString &plcName, const QList<UserVarAuditFinding> &findings);
