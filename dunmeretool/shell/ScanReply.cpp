#include "ScanReply.h"

#include <dunmeretool/link/ConnectionAddress.h>

#include <QStringList>

ScanReply ScanReply::parse(const QByteArray &reply)
{
    ScanReply r;
    const QStringList parts = QString::fromUtf8(reply).split(QLatin1Char('#'));
    auto after = [&parts](int index, int keyLength) { return parts.value(index).mid(keyLength); };
    if (!parts.value(0).contains(QLatin1String("moduletype")))
        return r;
    r.valid = true;
    r.type = after(0, 11);
    r.address = normalisedAddress(after(2, 3));
    r.mac = after(1, 4);
    r.mask = after(3, 5).replace(QLatin1Char(':'), QLatin1Char('.'));
    r.gateway = after(4, 8).replace(QLatin1Char(':'), QLatin1Char('.'));
    r.inlen = after(5, 5);
    r.outlen = after(6, 5);
    r.Paralen = after(7, 5);
    r.softwareVer = parts.value(8);
    r.backbusVer = parts.value(9);
    r.subnum = after(10, 7).toInt();
    for (int i = 0; i < r.subnum && 11 + 2 * i < parts.size(); ++i)
        r.submodules.append({after(11 + 2 * i, 3).toInt(), parts.value(12 + 2 * i)});
    return r;
}
