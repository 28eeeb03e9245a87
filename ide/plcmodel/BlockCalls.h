#pragma once

#include "InstructionLineChecks.h"

// Building the list of function-block instances a ladder program reaches.
BlockCall makeBlockCall(const QString &instanceName, userfunbase *block, std::shared_ptr<userFunInfo> info);
// Adds a call unless its instance (ignoring case) is listed; then only a
// missing instance record is filled in.
void addBlockCall(QList<BlockCall> &calls, const BlockCall &call);
