/*
 * Compares parameter records field by field and adjusts a record in place before it is sent. The
 * size adjustment changes the O->T word and the two format flags, and the vendor rule only the
 * vendor, so the two can run in either order.
 */
#include "EipConnectionParameters.h"

#include <QDebug>

#include <tuple>

namespace {

constexpr int kSizeField = 0x1FF;

// The tuple holds references, so comparing copies no path. A field left out here is ignored by
// both == and !=.
auto fields(const EipConnectionParameters &p)
{
    return std::tie(p.priorityTimeTick, p.timeoutTicks, p.o2tNetworkConnectionId, p.t2oNetworkConnectionId,
                    p.connectionSerialNumber, p.originatorVendorId, p.originatorSerialNumber,
                    p.connectionTimeoutMultiplier, p.o2tRPI, p.o2tNetworkConnectionParams, p.t2oRPI,
                    p.t2oNetworkConnectionParams, p.transportTypeTrigger, p.connectionPathSize, p.o2tRealTimeFormat,
                    p.t2oRealTimeFormat, p.connectionPath);
}

} // namespace

bool EipConnectionParameters::operator==(const EipConnectionParameters &o) const
{
    return fields(*this) == fields(o);
}

void EipConnectionParameters::adaptForScannerFold(quint32 o2tConnectionKey, const QString &connectionName)
{
    const QString name = connectionName.trimmed().toLower();
    const bool noOutput = (o2tConnectionKey & ((1u << 25) | (1u << 24))) || name == QLatin1String("input only")
                          || name == QLatin1String("listen only");
    const int b = noOutput ? 0 : int(o2tNetworkConnectionParams & kSizeField);
    const int d = int(t2oNetworkConnectionParams & kSizeField);
    // A direction without data loses its flag, and with it the 4 extra bytes counted below.
    o2tRealTimeFormat = b > 0 && o2tRealTimeFormat;
    t2oRealTimeFormat = d > 0 && t2oRealTimeFormat;
    o2tNetworkConnectionParams = (o2tNetworkConnectionParams & ~quint32(kSizeField)) | quint32(b);
    // The sums are only checked, not stored: size 8 with the flag set and trigger 3 gives 2 + 8 +
    // 4 = 14, while the word keeps 8.
    const int g = (transportTypeTrigger & 1) ? 2 : 0;
    const int o2tLow = g + b + (o2tRealTimeFormat ? 4 : 0);
    const int t2oLow = g + d + (t2oRealTimeFormat ? 4 : 0);
    if (o2tLow > kSizeField)
        qWarning().noquote() << "EIP export adapt: O->T ForwardOpen low9 overflow after EIPScanner fold:"
                             << "foLow" << o2tLow << "conn" << connectionName;
    if (t2oLow > kSizeField)
        qWarning().noquote() << "EIP export adapt: T->O ForwardOpen low9 overflow after EIPScanner fold:"
                             << "foLow" << t2oLow << "conn" << connectionName;
}

void EipConnectionParameters::takeKeyedVendor(quint16 vendorId)
{
    // 0 counts as unset, so once a nonzero vendor is in, later calls change nothing.
    if (originatorVendorId == 0)
        originatorVendorId = vendorId;
}
