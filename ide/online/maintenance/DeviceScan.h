#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAddressEntry>
#include <QString>

// The discovery exchange of the controllers on a local network: a request
// broadcast to the device port from the scan port, and replies whose text is
// "key:value" parts joined by '#'.
namespace DeviceScan {

constexpr quint16 kLocalPort = 8090;
constexpr quint16 kDevicePort = 47890;
constexpr quint8 kFrameStart = 0x22;
constexpr quint8 kFrameClass = 0x10;

enum Command : quint16 { Scan = 1, ModifyIp = 2, StartPlc = 16, StopPlc = 17, FactoryReset = 128 };

// 22 10, the command, the payload length, the 16-byte key (zeros when
// empty), the payload and the check word, all big-endian.
QByteArray buildFrame(quint16 command, const QByteArray &key, const QByteArray &payload);
// The scan request: 22 10 00 01, four length bytes, sixteen zero bytes, the check word.
QByteArray scanRequest();
// A reply that is a discovery frame answering `command`: header, class,
// command echo and check word hold.
bool isReplyTo(const QByteArray &datagram, quint16 command);
// The text of a reply: bytes 8 up to the two check bytes; empty for 10 bytes or fewer.
QString replyText(const QByteArray &datagram);
// The rest of the first non-empty part that begins with each key ("ID:"
// gives the value under "ID:"), case-sensitive and untrimmed.
QMap<QString, QString> replyFields(const QString &text, const QStringList &keys);
// A controller's product ID from its device information text, or 0.
quint32 productIdOfInfo(const QByteArray &info);
// The IPv4 addresses of the interfaces that are up, not loopback and can broadcast: one scan socket each.
QList<QNetworkAddressEntry> localBroadcastEntries();

} // namespace DeviceScan
