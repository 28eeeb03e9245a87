#include "ModuleLink.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>

#include <cstdio>

ModuleLinkPorts &moduleLinkPorts()
{
    static ModuleLinkPorts ports;
    return ports;
}

namespace ModuleLinkText {
const char *const greeting = "Software version";
const char *const endOfReply = "end";
const char *const resetNotice = "RESET your system, to start new firmware";
const char *const sizeMarker = "SIZE";
const char *const datagramAck = "OK";
} // namespace ModuleLinkText

void logPrm(const QString &text)
{
    const QString line = QStringLiteral("[VoRuze][Prm] %1").arg(text);
    qDebug().noquote() << line;
    // Where a system debugger would read it on the devices' home platform.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

QString hexBytes(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

void appendBigEndian32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

QString linkAddress(const QString &text) { return QString(text).replace(QLatin1Char(':'), QLatin1Char('.')); }

QByteArray firmwareHeaderFor(const QByteArray &image)
{
    quint32 sum = 0;
    for (char byte : image)
        sum += quint8(byte);
    QByteArray header;
    for (quint32 field : {kFirmwareMagic, quint32(image.size()), quint32(0u - sum)})
        for (int shift = 0; shift < 32; shift += 8)
            header.append(char((field >> shift) & 0xFF));
    return header;
}

quint16 byteSumComplement(const QByteArray &bytes)
{
    quint16 sum = 0;
    for (char byte : bytes)
        sum = quint16(sum + quint8(byte));
    return quint16(0u - sum);
}

bool isFromModule(const QNetworkDatagram &datagram, const QHostAddress &module, quint16 modulePort)
{
    return datagram.senderPort() == modulePort
        && datagram.senderAddress().isEqual(module, QHostAddress::ConvertV4MappedToIPv4);
}
