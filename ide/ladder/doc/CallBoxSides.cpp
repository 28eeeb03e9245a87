/*
 * Sorts pin or variable names onto the two sides of a call box by attribute number and takes the
 * box's row count from the longer side.
 */
#include "CallBoxSides.h"

#include "CallBoxCell.h"

#include <algorithm>

namespace {

void file(CallBoxSides &sides, int attribute, const QString &name)
{
    // A name with any other attribute goes on neither side and so adds no row.
    if (attribute == 0 || attribute == 2)
        sides.in << name;
    else if (attribute == 1 || attribute == 7)
        sides.out << name;
}

int rowsOf(const CallBoxSides &sides)
{
    // Three names left and one right give max(3, 1) + 1 = 4 rows; no names still give 1.
    return int(std::max(sides.in.size(), sides.out.size())) + 1;
}

} // namespace

CallBoxSides callBoxSides(const std::vector<std::shared_ptr<userFuncPortItem>> &pins)
{
    CallBoxSides sides;
    for (const auto &pin : pins) {
        if (pin)
            file(sides, pin->varattribute, pin->name);
    }
    return sides;
}

CallBoxSides callBoxSides(const std::vector<PLC_VAR_PTR> &variables)
{
    CallBoxSides sides;
    for (const PLC_VAR_PTR &var : variables) {
        if (var)
            file(sides, var->kind(), var->name());
    }
    return sides;
}

int callBoxRows(const std::vector<std::shared_ptr<userFuncPortItem>> &pins) { return rowsOf(callBoxSides(pins)); }
int callBoxRows(const std::vector<PLC_VAR_PTR> &variables) { return rowsOf(callBoxSides(variables)); }
