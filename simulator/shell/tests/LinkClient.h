#pragma once

#include <shell/PLCInstance.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QThread>

#include <initializer_list>
#include <vector>

// The IDE's side of the PLC link as the tests speak it: real frame bytes.
struct LinkReply {
    bool received = false;
    quint16 command = 0;
    quint32 length = 0;
    QByteArray payload;
    QByteArray raw;

    quint8 result() const { return payload.isEmpty() ? 0xFF : quint8(payload[0]); }
    quint32 be32(int at) const
    {
        const auto *p = reinterpret_cast<const quint8 *>(payload.constData()) + at;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    }
};

namespace Bytes {
inline QByteArray of(std::initializer_list<char> list) { return QByteArray(list.begin(), int(list.size())); }
inline QByteArray be16(quint16 v) { return Bytes::of({char(v >> 8), char(v)}); }
inline QByteArray be32(quint32 v) { return Bytes::of({char(v >> 24), char(v >> 16), char(v >> 8), char(v)}); }
inline QByteArray le32(quint32 v) { return Bytes::of({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }
inline QByteArray zeros(int n) { return QByteArray(n, '\0'); }
inline QByteArray md5(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }
} // namespace Bytes

class LinkClient
{
public:
    explicit LinkClient(PLCInstance *plc) : m_plc(plc) {}
    void setInstance(PLCInstance *plc) { m_plc = plc; }

    static QByteArray frame(quint8 frameClass, quint16 command, const QByteArray &payload)
    {
        QByteArray f;
        f.append(char(0x22));
        f.append(char(frameClass));
        f += Bytes::be16(command) + Bytes::be32(quint32(payload.size())) + payload;
        return withChecksum(f);
    }

    static QByteArray withChecksum(QByteArray f)
    {
        quint16 sum = 0;
        for (char c : f)
            sum = quint16(sum + quint8(c));
        return f + Bytes::be16(quint16(0u - sum));
    }

    LinkReply sendFrame(const QByteArray &bytes) const
    {
        LinkReply reply;
        reply.raw = m_plc->handleFrame(bytes);
        if (reply.raw.size() < 6)
            return reply;
        reply.received = true;
        const auto *p = reinterpret_cast<const quint8 *>(reply.raw.constData());
        reply.command = quint16(p[2] << 8 | p[3]);
        if (reply.raw.size() >= 10) {
            reply.length = quint32(p[4]) << 24 | quint32(p[5]) << 16 | quint32(p[6]) << 8 | p[7];
            reply.payload = reply.raw.mid(8, int(reply.length));
        }
        return reply;
    }

    LinkReply send(quint8 frameClass, quint16 command, const QByteArray &payload = {}) const
    {
        return sendFrame(frame(frameClass, command, payload));
    }

    // The 72-byte file information of a download.
    static QByteArray fileInfo(const QByteArray &content, bool withDigest = true,
                               const QByteArray &password = Bytes::zeros(16), bool scrambled = false)
    {
        QByteArray info = Bytes::le32(quint32(content.size()));
        info += withDigest ? Bytes::md5(content) : Bytes::zeros(16);
        info += password.leftJustified(16, '\0', true);
        info += Bytes::zeros(16);
        info += Bytes::of({char((withDigest ? 0x02 : 0x00) | (scrambled ? 0x04 : 0x00)), 0, 0, 0});
        info += Bytes::zeros(16);
        return info;
    }

    // Results of prepare, each chunk and complete; stops at the first that is not 0.
    std::vector<int> download(const QByteArray &name, const QByteArray &content,
                              const QByteArray &password = Bytes::zeros(16), bool scrambled = false) const
    {
        std::vector<int> results;
        results.push_back(send(128, 0x21, fileInfo(content, true, password, scrambled) + name + '\0').result());
        if (results.back() != 0)
            return results;
        const QByteArray wire = scrambled ? scramble(content) : content;
        for (int at = 0, first = 1; at < wire.size() || first; at += 512, first = 0) {
            results.push_back(send(128, first ? 0x22 : 0x23, wire.mid(at, 512)).result());
            if (results.back() != 0)
                return results;
        }
        results.push_back(send(128, 0x24).result());
        return results;
    }

    // The IDE's payload scrambler with its default key.
    static QByteArray scramble(QByteArray data)
    {
        const QByteArray key("QvLinkK1");
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(data[i] ^ key[i % 8]);
        return data;
    }

    int clear(quint16 flags, const QByteArray &digest = Bytes::zeros(16)) const
    {
        return send(1, 0x01, Bytes::be16(flags) + digest).result();
    }

    LinkReply runControl(quint8 state, const QByteArray &digest = Bytes::zeros(16)) const
    {
        return send(1, 0x04, QByteArray(1, char(state)) + digest);
    }

    // Read-register of one entry: its u32 value, or -1 for no value.
    qint64 readRegister(quint8 kind, quint16 address, quint8 count = 1) const
    {
        const LinkReply r = send(1, 0x14, Bytes::be16(1) + Bytes::of({char(kind), char(count)}) + Bytes::be16(address));
        return r.payload.size() == 4 ? qint64(r.be32(0)) : -1;
    }

    int writeRegister(quint16 kind, quint32 address, const QByteArray &data, quint32 length) const
    {
        const LinkReply r = send(1, 0x13, Bytes::be16(1) + Bytes::be16(kind) + Bytes::be32(length)
                                              + Bytes::be32(address) + data);
        return r.received ? int(r.length) : -1;
    }

    template <typename Predicate>
    static bool waitFor(Predicate predicate, int timeoutMs = 3000)
    {
        for (int waited = 0; waited < timeoutMs; ++waited) {
            if (predicate())
                return true;
            QThread::msleep(1);
        }
        return predicate();
    }

private:
    PLCInstance *m_plc;
};
