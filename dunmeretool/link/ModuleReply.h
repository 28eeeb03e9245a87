#pragma once

#include <QByteArray>
#include <QString>

// The record a module broadcasts back to the factory tool: name, IP
// address, mask, gateway and MAC at fixed offsets.
class ModuleReply
{
public:
    static constexpr int kSize = 79;

    // Null for a datagram shorter than the record; longer ones are cut.
    static bool fromDatagram(const QByteArray &datagram, ModuleReply &reply);

    QString name() const;  // up to the first zero byte, at most 60 characters
    QString ip() const { return dotted(60); }
    QString mask() const { return dotted(64); }
    QString gateway() const { return dotted(68); }
    QString mac() const;  // 00-1A-2B-3C-4D-5E
    quint32 ipValue() const;
    quint32 macTail() const;

private:
    QString dotted(int offset) const;

    QByteArray bytes;
};
