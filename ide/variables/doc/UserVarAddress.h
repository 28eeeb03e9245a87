#pragma once

#include <QString>
#include <QtGlobal>

class PLC_DataType;

// Registers of the regions user variables are given automatically. B and D
// share one numbering for collisions; M stands alone.
enum class UserVarRegion : quint8 { None = 0, M = 1, B = 2, D = 3 };

// "D10", "%m5", "SD3", "D10..D20"; any other text is not a user register.
bool parseUserVarAddress(const QString &text, UserVarRegion &region, int &first, int &last);
// Empty addresses and the placeholder D8000 both ask for an allocated one.
bool isUserVarAddressPlaceholder(const QString &text);
QString formatAllocatedAddress(UserVarRegion region, int number);
// The registers a variable of the type takes: one for BOOL and byte-sized types, else its words.
int userVarRegisterSpan(const PLC_DataType &type);
// The region a variable of the type is given a register block in, and its span; false for an invalid type.
bool userVarAllocationRegion(const PLC_DataType &type, UserVarRegion &region, int &span);
