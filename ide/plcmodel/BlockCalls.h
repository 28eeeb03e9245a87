#pragma once

#include "InstructionLineChecks.h"

// Instances are numbered 1 to 255 in the operand that addresses their members:
// a block holds no more.
constexpr int kMostBlockInstances = 255;
// The refusal of the named instance, the first past that number.
QString instanceLimitError(const QString &instance);

// Building the list of function-block instances a ladder program reaches.
BlockCall makeBlockCall(const QString &instanceName, userfunbase *block, std::shared_ptr<userFunInfo> info);
// Adds a call unless its instance (ignoring case) is listed; then only a
// missing instance record is filled in.
void addBlockCall(QList<BlockCall> &calls, const BlockCall &call);
