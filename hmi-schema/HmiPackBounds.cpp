#include "HmiPackBounds.h"

namespace Hmi {

JsonTokenCounts jsonTokenCounts(const QByteArray &text, int containerBound, int valueBound)
{
    JsonTokenCounts counts;
    bool inString = false;
    // The last character outside a string and white space: a scalar starts after one of ",:[" or at the start.
    char previous = ',';
    for (int i = 0; i < text.size() && counts.containers <= containerBound && counts.values <= valueBound; ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '"') {
            inString = true;
            ++counts.values;
        } else if (c == '{' || c == '[') {
            ++counts.containers;
            ++counts.values;
        } else if (c != '}' && c != ']' && c != ',' && c != ':' && (previous == ',' || previous == ':' || previous == '[')) {
            ++counts.values;
        }
        previous = c;
    }
    return counts;
}

QString packJsonBoundFault(const QByteArray &text, int *values)
{
    if (text.size() > kMaxPackJsonBytes)
        return QStringLiteral("%1 bytes, more than %2").arg(text.size()).arg(kMaxPackJsonBytes);
    const JsonTokenCounts counts = jsonTokenCounts(text, kMaxPackJsonContainers, kMaxPackJsonValues);
    if (counts.containers > kMaxPackJsonContainers)
        return QStringLiteral("more than %1 objects and arrays").arg(kMaxPackJsonContainers);
    if (counts.values > kMaxPackJsonValues)
        return QStringLiteral("more than %1 values").arg(kMaxPackJsonValues);
    if (values)
        *values = counts.values;
    return QString();
}

} // namespace Hmi
