#include "ModuleReply.h"

#include <QStringList>

namespace {

constexpr int kNameSize = 60;
constexpr int kMacOffset = 72;

} // namespace

bool ModuleReply::fromDatagram(const QByteArray &datagram, ModuleReply &reply)
{
    if (datagram.size() < kSize)
        return false;
    reply.bytes = datagram.left(kSize);
    return true;
}

QString ModuleReply::name() const
{
    const QByteArray field = bytes.left(kNameSize);
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

QString ModuleReply::dotted(int offset) const
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(quint8(bytes[offset + i])));
    return parts.join(QLatin1Char('.'));
}

QString ModuleReply::mac() const
{
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts.append(QStringLiteral("%1").arg(quint8(bytes[kMacOffset + i]), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char('-')).toUpper();
}

quint32 ModuleReply::ipValue() const
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[60 + i]);
    return value;
}

quint32 ModuleReply::macTail() const
{
    return (quint32(quint8(bytes[kMacOffset + 3])) << 16) | (quint32(quint8(bytes[kMacOffset + 4])) << 8)
           | quint8(bytes[kMacOffset + 5]);
}
