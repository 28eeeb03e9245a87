#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The 72-byte file information record of the link's file class, also kept
// beside each device file. Unlike the frame around it, its integers are
// little-endian.
struct PlcFileInfo
{
    static constexpr int RecordSize = 72;
    static constexpr int SizeOffset = 0;
    static constexpr int Md5Offset = 4;
    static constexpr int PasswordOffset = 20;
    static constexpr int ReservedOffset = 36;
    static constexpr int FlagsOffset = 52;
    static constexpr int Reserved2Offset = 54;
    static constexpr int RecordDigestOffset = 56;
    static constexpr int DigestSize = 16;

    static constexpr quint16 FlagMd5Valid = 0x0002;
    static constexpr quint16 FlagScrambled = 0x0004;

    quint32 size = 0;
    QByteArray md5;             // 16 bytes or empty (sent as zeros)
    QByteArray passwordDigest;  // 16 bytes or fewer, zero-filled on the wire
    quint16 flags = 0;

    [[nodiscard]] QByteArray encode() const;
    // Reads the first RecordSize bytes; false when fewer are given.
    [[nodiscard]] static bool decode(const QByteArray &bytes, PlcFileInfo &out);

    static quint16 le16(const quint8 *p) { return quint16(p[0] | p[1] << 8); }
    static quint32 le32(const quint8 *p)
    {
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    static void putLe16(quint8 *p, quint16 v)
    {
        p[0] = quint8(v);
        p[1] = quint8(v >> 8);
    }
    static void putLe32(quint8 *p, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = quint8(v >> (8 * i));
    }
};

// The file information of an HMI pack upload: the record with a 32-bit
// attribute word at FlagsOffset, the 32 bytes from PasswordOffset carrying an
// HMAC-SHA256 under the transfer key (zeros without a key), and the file name
// with its zero byte after the record. The runtime's challenge of the
// connection is not sent back: both ends know it, and the authenticator
// covers it, so that a recorded upload is good for its own connection only.
struct PackUploadInfo
{
    static constexpr int AuthOffset = 20;
    static constexpr int AuthSize = 32;
    static constexpr int ChallengeSize = 32;
    static constexpr int NameOffset = PlcFileInfo::RecordSize;
    static constexpr int MinimumSize = NameOffset + 4;
    static constexpr quint32 AttrMd5 = 0x2;
    static constexpr quint32 AttrEncrypted = 0x4;
    // Sent again after its end went unanswered: the runtime that holds this pack (loaded or loading) says so instead
    // of taking it a second time.
    static constexpr quint32 AttrAskHeld = 0x8;
    // The largest pack the runtime takes in one transfer: a record announcing more is refused.
    static constexpr quint32 MaxSize = 64 * 1024 * 1024;

    quint32 size = 0;
    QByteArray md5;            // 16 bytes
    QByteArray authenticator;  // 32 bytes
    quint32 attributes = 0;
    QByteArray name;           // without its zero byte; empty when it has none
    QByteArray challenge;      // the connection's challenge (ChallengeSize bytes)

    // The HMAC-SHA256 under key over the size (4 bytes, little-endian), the 16
    // MD5 bytes, the attributes (4 bytes, little-endian), the name's bytes and
    // the challenge.
    [[nodiscard]] QByteArray expectedAuthenticator(const QByteArray &key) const;
    // The authenticator matches the one expected under key, compared in constant time.
    [[nodiscard]] bool authenticates(const QByteArray &key) const;
    // The payload; the authenticator is filled under key when key is not empty.
    [[nodiscard]] QByteArray encode(const QByteArray &key = QByteArray()) const;
    // False when fewer than MinimumSize bytes are given.
    [[nodiscard]] static bool decode(const QByteArray &payload, PackUploadInfo &out);
};

// The pack transfer key kept as "transfer/key" in a private settings file. The
// file counts only when it is a regular file of this user that nobody else may
// read or write; problem (may be null) says why a present file was not used.
[[nodiscard]] QByteArray readPrivateTransferKey(const QString &path, QString *problem = nullptr);
// One value of a private settings file, read only when the file is the
// user's own and closed to others; empty with the problem otherwise.
[[nodiscard]] QString readPrivateSetting(const QString &path, const QString &name, QString *problem = nullptr);
// The key of the file, or a new random one written there (owner-only) when it
// has none; empty with the problem when the file cannot be used or written.
[[nodiscard]] QByteArray ensurePrivateTransferKey(const QString &path, QString *problem = nullptr);
// The same for any secret of a private settings file: the value of name (64
// hex digits of random bytes when it had none).
[[nodiscard]] QByteArray ensurePrivateSecret(const QString &path, const QString &name, QString *problem = nullptr);
// Sets one value of a private settings file, made owner-only (in a folder
// only its owner may enter) when it does not exist yet and refused when it is
// not the user's own or is open to others; the file's other values stay. The
// problem, empty when the value was stored.
[[nodiscard]] QString writePrivateSetting(const QString &path, const QString &name, const QString &value);
// The HMI runtime's private settings file of this user: "palisade/private.ini"
// in the user's configuration folder; empty when there is none.
[[nodiscard]] QString runtimePrivateSettingsPath();
// The name under which that file keeps the salted hash of the transfer unlock password.
[[nodiscard]] QString transferUnlockHashName();
