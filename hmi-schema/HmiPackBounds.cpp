#include "HmiPackBounds.h"

namespace Hmi {

int jsonContainerCount(const QByteArray &text, int bound)
{
    int count = 0;
    bool inString = false;
    for (int i = 0; i < text.size() && count <= bound; ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++count;
        }
    }
    return count;
}

QString packJsonBoundFault(const QByteArray &text)
{
    if (text.size() > kMaxPackJsonBytes)
        return QStringLiteral("%1 bytes, more than %2").arg(text.size()).arg(kMaxPackJsonBytes);
    if (jsonContainerCount(text, kMaxPackJsonContainers) > kMaxPackJsonContainers)
        return QStringLiteral("more than %1 objects and arrays").arg(kMaxPackJsonContainers);
    return QString();
}

} // namespace Hmi
