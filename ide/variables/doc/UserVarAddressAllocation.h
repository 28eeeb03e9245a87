#pragma once

#include "UserVarAddress.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

class PLC;

// Registers taken in one region, first to last.
struct OccupiedRange
{
    UserVarRegion region = UserVarRegion::None;
    int first = 0;
    int last = 0;
};

// An address a user variable row or a ladder operand names (empty when it has none), its name and the type that
// sizes the registers a single address takes.
struct UsedUserVarAddress
{
    QString address;
    QString name;
    PLC_DataType type;
};

// Registers the fieldbus map handed out: the map's region number (1 M, 2 B, 3 D; any other takes no user
// register) and its first and last register.
struct FieldbusRegisterSpan
{
    int region = 0;
    qint64 start = -1;
    qint64 end = -1;
};

// What holds registers of a PLC besides its variables, as the User variable frame and the project give it.
struct UserVarAddressUsers
{
    // The upper-case names of the rows the new variables replace: the PLC's variables of these names take nothing.
    QSet<QString> replacedNames;
    // The rows of every tab but the one replaced.
    std::vector<UsedUserVarAddress> rows;
    // The bound operands of the ladder programs; one without an address takes the register its name is.
    std::vector<UsedUserVarAddress> ladderOperands;
    std::vector<FieldbusRegisterSpan> fieldbusBindings;
};

// The registers the PLC's variables (system ones too), the rows, the ladder operands and the bindings take.
QList<OccupiedRange> collectOccupiedUserVarRanges(const PLC &plc, const UserVarAddressUsers &users);

// Gives every non-constant variable without address (or with the placeholder) a free register block below the
// PLC's hardware and fieldbus map, clear of what the users and the other variables take, in order; false with
// the reason when one finds none or a variable is left without an address.
bool allocateUserVarAddresses(const PLC &plc, const UserVarAddressUsers &users, std::vector<PLC_VAR_PTR> &vars,
                              QString *errorOut);
