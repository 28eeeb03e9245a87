#include "DeviceScan.h"

#include <QNetworkInterface>
#include <QStringList>

namespace DeviceScan {

namespace {

quint16 checkWord(const QByteArray &bytes, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + quint8(bytes.at(i)));
    return quint16(-sum);
}

} // namespace

QByteArray buildFrame(quint16 command, const QByteArray &key, const QByteArray &payload)
{
    QByteArray frame;
    frame.append(char(kFrameStart)).append(char(kFrameClass));
    frame.append(char(command >> 8)).append(char(command & 0xFF));
    const quint32 length = quint32(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char(length >> shift & 0xFF));
    frame.append(key.size() == 16 ? key : QByteArray(16, '\0'));
    frame.append(payload);
    const quint16 check = checkWord(frame, frame.size());
    frame.append(char(check >> 8)).append(char(check & 0xFF));
    return frame;
}

QByteArray scanRequest()
{
    return buildFrame(Scan, QByteArray(), QByteArray());
}

bool isReplyTo(const QByteArray &datagram, quint16 command)
{
    if (datagram.size() < 10 || quint8(datagram.at(0)) != kFrameStart || quint8(datagram.at(1)) != kFrameClass)
        return false;
    const quint16 echoed = quint16(quint8(datagram.at(2)) << 8 | quint8(datagram.at(3)));
    const int n = datagram.size();
    const quint16 check = quint16(quint8(datagram.at(n - 2)) << 8 | quint8(datagram.at(n - 1)));
    return echoed == command && check == checkWord(datagram, n - 2);
}

QString replyText(const QByteArray &datagram)
{
    if (datagram.size() <= 10)
        return {};
    return QString::fromUtf8(datagram.mid(8, datagram.size() - 10));
}

QMap<QString, QString> replyFields(const QString &text, const QStringList &keys)
{
    QMap<QString, QString> fields;
    for (const QString &part : text.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        for (const QString &key : keys) {
            if (!fields.contains(key) && part.startsWith(key))
                fields.insert(key, part.mid(key.size()));
        }
    }
    return fields;
}

quint32 productIdOfInfo(const QByteArray &info)
{
    for (const QString &part : QString::fromUtf8(info).split(QLatin1Char('#'))) {
        QString idText;
        if (part.startsWith(QLatin1String("ID:"), Qt::CaseInsensitive)) {
            idText = part.mid(3);
        } else {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() < 2 || !pieces.first().contains(QLatin1String("ID"), Qt::CaseInsensitive))
                continue;
            idText = pieces.at(1);
        }
        bool ok = false;
        const quint32 id = idText.trimmed().toUInt(&ok, 16);
        // The first part that yields an ID decides, zero included.
        return ok ? id : 0;
    }
    return 0;
}

QList<QNetworkAddressEntry> localBroadcastEntries()
{
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (!entry.broadcast().isNull() && !ip.isLoopback() && ip.protocol() == QAbstractSocket::IPv4Protocol)
                entries.append(entry);
        }
    }
    return entries;
}

} // namespace DeviceScan
