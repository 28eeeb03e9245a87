/*
 * Recognises address texts that stand for no assignment: "", "%" and " %d8000 " all count.
 */
#include "SharedNames.h"

namespace SharedNames {

bool isUnassignedAddress(const QString &address)
{
    QString text = address.trimmed().toUpper();
    if (text.startsWith(QLatin1Char('%')))
        text.remove(0, 1);
    return text.isEmpty() || text == unassignedAddress;
}

} // namespace SharedNames
