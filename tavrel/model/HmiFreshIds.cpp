#include "HmiFreshIds.h"

#include <hmi-schema/HmiSchema.h>

namespace {

// The longest start of the text, cut between code points, of at most that many UTF-8 bytes.
QString cutToBytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    int end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const int width = text.mid(end, units).toUtf8().size();
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += units;
    }
    return text.left(end);
}

// stem, then stem_2, stem_3, ...; with maxBytes above 0 the stem is cut so that each candidate fits.
QString firstFree(const QString &stem, const std::function<bool(const QString &)> &inUse, int maxBytes)
{
    if (!inUse(stem))
        return stem;
    for (int n = 2;; ++n) {
        const QString suffix = QLatin1Char('_') + QString::number(n);
        const QString start = maxBytes > 0 ? cutToBytes(stem, maxBytes - suffix.size()) : stem;
        const QString candidate = start + suffix;
        if (!inUse(candidate))
            return candidate;
    }
}

} // namespace

QString hmiFreshId(const QString &base, const QString &prefix, const std::function<bool(const QString &)> &inUse)
{
    return firstFree(Hmi::isValidId(base) ? base : prefix, inUse, 0);
}

QString hmiFreshScreenId(const QString &base, const std::function<bool(const QString &)> &inUse)
{
    return firstFree(Hmi::isValidScreenId(base) ? base : QStringLiteral("Screen"), inUse, Hmi::kMaxScreenIdBytes);
}
