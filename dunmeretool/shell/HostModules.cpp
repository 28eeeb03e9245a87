/*
 * Compares two lists of coupler records, once strictly by position and once without regard to
 * order but with repeats counted.
 */
#include "HostModules.h"

#include <QVector>

bool sameCouplers(const QList<ModuleParameter> &a, const QList<ModuleParameter> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).type != b.at(i).type || a.at(i).ip != b.at(i).ip || a.at(i).data != b.at(i).data)
            return false;
    return true;
}

bool sameCouplerIdentities(const QList<ModuleParameter> &a, const QList<ModuleParameter> &b)
{
    if (a.size() != b.size())
        return false;
    // An entry of b can be paired once, so duplicates count: A, A against A, B fails at the second
    // A although the sizes agree.
    QVector<bool> paired(b.size(), false);
    for (const ModuleParameter &entry : a) {
        int match = -1;
        for (int i = 0; i < b.size() && match < 0; ++i)
            if (!paired.at(i) && b.at(i).type == entry.type && b.at(i).ip == entry.ip)
                match = i;
        if (match < 0)
            return false;
        paired[match] = true;
    }
    return true;
}
