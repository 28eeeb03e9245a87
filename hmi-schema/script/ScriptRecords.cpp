/*
 * Decides from a tag's type name and access setting whether scripts are denied it, ignoring case
 * in both; type names outside the four listed count as not wide.
 */
#include "ScriptRecords.h"

namespace Hmi {

bool tagTypeIsWideNumeric(const QString &type)
{
    const QString upper = type.toUpper();
    return upper == QLatin1String("LINT") || upper == QLatin1String("ULINT")
        || upper == QLatin1String("LWORD") || upper == QLatin1String("LREAL");
}

bool tagTypeIsScriptDenied(const QString &type, const QString &scriptAccess)
{
    return scriptAccess.compare(QLatin1String("deny"), Qt::CaseInsensitive) == 0
        || tagTypeIsWideNumeric(type);
}

} // namespace Hmi
