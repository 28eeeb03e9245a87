#pragma once

#include <QByteArray>
#include <QHash>

struct VmContext;

// The values of a program's variables across a configuration loaded while the PLC runs (an
// online change): taken from the old program model by the place each variable stands at (the
// path of its instance's names, its block, its name and its type) and given to the variables of
// the new model at the same place; the others, and arrays and structures, whose layout the
// configuration does not tell, start from their initial values.
class CarriedValues
{
public:
    static CarriedValues take(VmContext &ctx);
    // The number of variables that were given their old value.
    int giveTo(VmContext &ctx) const;

private:
    QHash<QByteArray, QByteArray> m_values;
};
