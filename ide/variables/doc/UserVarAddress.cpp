/*
 * Translates between address text and register numbers, and works out which registers a data type
 * needs. Parsing and the placeholder test share one normalised spelling, while region and span
 * follow from the type's kind and size alone. Output parameters are meaningful only after a true
 * result.
 */
#include "UserVarAddress.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

QString normalisedAddress(const QString &text)
{
    // Trimming comes first so that the percent sign is at the front; only one is removed, and "
    // %m5 " becomes "M5".
    QString address = text.trimmed().toUpper();
    if (address.startsWith(QLatin1Char('%')))
        address.remove(0, 1);
    return address;
}

int typeByteSize(const PLC_DataType &type)
{
    return std::max(1, type.byteSize());
}

bool isAggregate(const PLC_DataType &type)
{
    const qint32 kind = type.kind();
    return kind == PLC_TypeKind::Array || kind == PLC_TypeKind::Struct || kind == PLC_TypeKind::Enum;
}

} // namespace

bool userVarAllocationRegion(const PLC_DataType &type, UserVarRegion &region, int &span)
{
    if (!type.isValid())
        return false;
    span = userVarRegisterSpan(type);
    // Aggregates are tested before the byte size, so even a one-byte enum goes to D and not to B.
    if (isAggregate(type))
        region = UserVarRegion::D;
    else if (type.kind() == PLC_TypeKind::Bool)
        region = UserVarRegion::M;
    else if (typeByteSize(type) == 1)
        region = UserVarRegion::B;
    else
        region = UserVarRegion::D;
    return true;
}

int userVarRegisterSpan(const PLC_DataType &type)
{
    if (!type.isValid() || type.kind() == PLC_TypeKind::Bool)
        return 1;
    if (isAggregate(type)) {
        const int words = type.wordCount();
        // A word count of at least one wins; otherwise the bytes are rounded up, 5 bytes giving (5
        // + 1) / 2 = 3 registers.
        return std::max(1, words >= 1 ? words : (typeByteSize(type) + 1) / 2);
    }
    const int bytes = typeByteSize(type);
    return bytes == 1 ? 1 : std::max(1, (bytes + 1) / 2);
}

bool parseUserVarAddress(const QString &text, UserVarRegion &region, int &first, int &last)
{
    static const QRegularExpression span(QStringLiteral("^D\\s*(\\d+)\\s*\\.\\.\\s*D\\s*(\\d+)$"));
    static const QRegularExpression single(QStringLiteral("^(SM|SD|[MBD])\\s*(\\d+)$"));
    const QString address = normalisedAddress(text);
    bool firstOk = false;
    bool lastOk = false;
    if (const QRegularExpressionMatch match = span.match(address); match.hasMatch()) {
        first = match.captured(1).toInt(&firstOk);
        last = match.captured(2).toInt(&lastOk);
        region = UserVarRegion::D;
        // "D20..D10" is refused, and so is a number too big for int, although the outputs have
        // been written by then.
        return firstOk && lastOk && last >= first;
    }
    const QRegularExpressionMatch match = single.match(address);
    if (!match.hasMatch())
        return false;
    const QString letters = match.captured(1);
    // SM is filed under M and SD under D; the S is not kept in the result.
    region = letters.endsWith(QLatin1Char('M')) ? UserVarRegion::M
             : letters == QLatin1String("B")    ? UserVarRegion::B
                                                : UserVarRegion::D;
    first = last = match.captured(2).toInt(&firstOk);
    return firstOk;
}

bool isUserVarAddressPlaceholder(const QString &text)
{
    const QString address = normalisedAddress(text);
    return address.isEmpty() || address == QLatin1String("D8000");
}

QString formatAllocatedAddress(UserVarRegion region, int number)
{
    switch (region) {
    case UserVarRegion::M:
        return QStringLiteral("M%1").arg(number);
    case UserVarRegion::B:
        return QStringLiteral("B%1").arg(number);
    case UserVarRegion::D:
        return QStringLiteral("D%1").arg(number);
    default:
        // Callers take the empty text as a sign that the region has no letter.
        return QString();
    }
}
