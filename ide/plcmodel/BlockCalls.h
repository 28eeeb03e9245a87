#pragma once

#include "InstructionLineChecks.h"

// Instances are numbered 1 to 255 in the operand that addresses their members:
// a block holds no more.
constexpr int kMostBlockInstances = 255;
// The refusal of the named instance, the first past that number.
QString instanceLimitError(const QString &instance);

// An array of function block instances, ARRAY [low..high] OF Block: each element is an instance
// of its own, named "name[i]", numbered and laid out as a single instance is.
struct InstanceArray
{
    qint64 low = 0;
    qint64 high = -1;
    QString elementType;
    qint64 count() const { return high - low + 1; }
};
// Reads a declaration's type text of one dimension with decimal bounds, 0 <= low <= high, as
// ARRAY[0..3] OF TON (blanks and letter case free); false for any other text.
bool readInstanceArray(const QString &typeText, InstanceArray *array);
QString instanceElementName(const QString &arrayName, qint64 index);
// The index of an element's name "name[i]" of the array `arrayName` (letter case free); false when
// the name is no element of it.
bool instanceElementIndex(const QString &instanceName, const QString &arrayName, qint64 *index);

// Building the list of function-block instances a ladder program reaches.
BlockCall makeBlockCall(const QString &instanceName, userfunbase *block, std::shared_ptr<userFunInfo> info);
// Adds a call unless its instance (ignoring case) is listed; then only a
// missing instance record is filled in.
void addBlockCall(QList<BlockCall> &calls, const BlockCall &call);
