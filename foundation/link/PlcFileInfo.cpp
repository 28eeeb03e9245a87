/*
 * Packs and unpacks little-endian file records, computes and checks the keyed digest of pack
 * uploads, and keeps secrets in a private INI file. Both record types share PlcFileInfo's offsets
 * and integer helpers. Decoding copies fields without judging them: a receiver sets the challenge,
 * which the payload does not carry, and then calls authenticates(). Settings access goes through
 * readPrivateSetting, which checks the file before its content counts; ensurePrivateSecret reads
 * first and generates a value when there is neither a value nor a refusal, and writePrivateSetting
 * reads both before and after storing.
 */
#include "PlcFileInfo.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QMessageAuthenticationCode>

#include <cctype>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {
// Copies at most 16 bytes and leaves the rest of the field as it was, so callers pass a zeroed
// record: a 5-byte digest is followed by 11 zeros, and a 20-byte one loses its last 4.
void putDigest(quint8 *record, int offset, const QByteArray &digest)
{
    const int n = qMin(int(digest.size()), PlcFileInfo::DigestSize);
    if (n > 0)
        std::memcpy(record + offset, digest.constData(), size_t(n));
}
}

QByteArray PlcFileInfo::encode() const
{
    // Starting from zeros gives the reserved ranges, which nothing below writes, a fixed content.
    quint8 record[RecordSize] = {};
    putLe32(record + SizeOffset, size);
    putDigest(record, Md5Offset, md5);
    putDigest(record, PasswordOffset, passwordDigest);
    putLe16(record + FlagsOffset, flags);
    return QByteArray(reinterpret_cast<const char *>(record), RecordSize);
}

bool PlcFileInfo::decode(const QByteArray &bytes, PlcFileInfo &out)
{
    if (bytes.size() < RecordSize)
        return false;
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData());
    out.size = le32(p + SizeOffset);
    // An empty digest does not survive the round trip: it was encoded as zeros and comes back as
    // 16 zero bytes.
    out.md5 = bytes.mid(Md5Offset, DigestSize);
    out.passwordDigest = bytes.mid(PasswordOffset, DigestSize);
    out.flags = le16(p + FlagsOffset);
    return true;
}

QByteArray PackUploadInfo::expectedAuthenticator(const QByteArray &key) const
{
    quint8 word[4];
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    PlcFileInfo::putLe32(word, size);
    mac.addData(reinterpret_cast<const char *>(word), 4);
    // Pads or cuts to 16 bytes exactly as putDigest does on the wire, so a sender with an empty
    // md5 and a receiver that decoded 16 zeros compute the same result.
    mac.addData(md5.leftJustified(PlcFileInfo::DigestSize, '\0', true));
    PlcFileInfo::putLe32(word, attributes);
    mac.addData(reinterpret_cast<const char *>(word), 4);
    mac.addData(name);
    mac.addData(challenge);
    return mac.result();
}

bool PackUploadInfo::authenticates(const QByteArray &key) const
{
    const QByteArray expected = expectedAuthenticator(key);
    // The loop below indexes both arrays by the expected size, so the lengths must agree first; an
    // authenticator left empty ends here.
    if (authenticator.size() != expected.size())
        return false;
    // Collects the differing bits of all bytes instead of stopping at the first mismatch, so the
    // time taken does not tell where it lies. 0x5a against 0x5b sets bit 0, and no later byte can
    // clear it.
    quint8 difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= quint8(authenticator.at(i) ^ expected.at(i));
    return difference == 0;
}

QByteArray PackUploadInfo::encode(const QByteArray &key) const
{
    QByteArray record(NameOffset, '\0');
    auto *p = reinterpret_cast<quint8 *>(record.data());
    PlcFileInfo::putLe32(p + PlcFileInfo::SizeOffset, size);
    putDigest(p, PlcFileInfo::Md5Offset, md5);
    // All 32 bits are written, over bytes 52 to 55, where the plain record has its 16-bit flags
    // and a reserved field. The authenticator ends just before, at 20 + 32 = 52.
    PlcFileInfo::putLe32(p + PlcFileInfo::FlagsOffset, attributes);
    // The SHA-256 result is as long as the range it replaces, so the record stays 72 bytes and the
    // name still starts at NameOffset.
    if (!key.isEmpty())
        record.replace(AuthOffset, AuthSize, expectedAuthenticator(key));
    return record + name + '\0';
}

bool PackUploadInfo::decode(const QByteArray &payload, PackUploadInfo &out)
{
    if (payload.size() < MinimumSize)
        return false;
    const auto *p = reinterpret_cast<const quint8 *>(payload.constData());
    out.size = PlcFileInfo::le32(p + PlcFileInfo::SizeOffset);
    out.md5 = payload.mid(PlcFileInfo::Md5Offset, PlcFileInfo::DigestSize);
    out.authenticator = payload.mid(AuthOffset, AuthSize);
    out.attributes = PlcFileInfo::le32(p + PlcFileInfo::FlagsOffset);
    // A name without its zero byte is no decoding failure: it comes out empty and the result is
    // still true. Bytes after the first zero are ignored.
    const int end = payload.indexOf('\0', NameOffset);
    out.name = end < 0 ? QByteArray() : payload.mid(NameOffset, end - NameOffset);
    return true;
}

namespace {
const QString kKeyName = QStringLiteral("transfer/key");
}

QByteArray readPrivateTransferKey(const QString &path, QString *problem)
{
    return readPrivateSetting(path, kKeyName, problem).toUtf8();
}

namespace {

bool isPlainIniName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        // isalnum is undefined for negative values, which a plain char above 0x7f may have.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// A value QSettings reads as it stands: printable ASCII that it neither unquotes, unescapes, splits as a list nor
// reads as a typed "@" value.
bool isPlainIniValue(const QByteArray &value)
{
    if (value.startsWith('@'))
        return false;
    for (const char c : value) {
        // Bytes above 0x7f are refused whether char is signed (negative, so below 0x20) or not
        // (above 0x7e).
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\' || c == ',' || c == ';')
            return false;
    }
    return true;
}

// The value of "section/key" in an INI text made only of the lines this program writes: "[section]" headers,
// "key=value" lines, blank lines and ";" comments, with plain names and values; the last line that sets it wins.
// nullopt when the text holds any other form, which only QSettings' own reader reads as it does.
std::optional<QString> plainIniValue(const QByteArray &text, const QString &name)
{
    const int slash = name.indexOf(QLatin1Char('/'));
    // Exactly one slash with a section before it: "transfer/key" passes, while "/key" and "a/b/c"
    // are left to QSettings.
    if (slash <= 0 || name.indexOf(QLatin1Char('/'), slash + 1) >= 0)
        return std::nullopt;
    const QByteArray wantedSection = name.left(slash).toLatin1();
    const QByteArray wantedKey = name.mid(slash + 1).toLatin1();
    // QSettings gives the "general" section a special meaning, so it is not handled here.
    if (!isPlainIniName(wantedSection) || !isPlainIniName(wantedKey)
        || wantedSection.compare("general", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Stays empty when no line sets the key; that is still an answer, unlike nullopt, and the
    // caller does not go on to QSettings.
    QString value;
    QByteArray section;
    // Runs to the end even after a match, since a later line may set the key again or have a form
    // that hands the whole text to QSettings.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return std::nullopt;
            section = line.mid(1, line.size() - 2).trimmed();
            if (!isPlainIniName(section) || section.compare("general", Qt::CaseInsensitive) == 0)
                return std::nullopt;
            continue;
        }
        // The first "=" splits the line, so "key=ab=" holds the value "ab=".
        const int equals = line.indexOf('=');
        if (equals < 0)
            return std::nullopt;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray stored = line.mid(equals + 1).trimmed();
        if (section.isEmpty() || !isPlainIniName(key) || !isPlainIniValue(stored))
            return std::nullopt;
        if (section == wantedSection && key == wantedKey)
            value = QString::fromLatin1(stored);
    }
    return value;
}

} // namespace

QString readPrivateSetting(const QString &path, const QString &name, QString *problem)
{
    const QFileInfo info(path);
    // A missing file is no problem: the result is empty and *problem stays untouched. A dangling
    // link does not "exist" either, hence the second test, which sends it on to be refused.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return QString();
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QString refusal;
    QByteArray text;
    // The link test comes first because the type, owner and permission queries after it describe
    // the link's target.
    if (info.isSymLink())
        refusal = QStringLiteral("%1 is a link, not a file of the user's own").arg(path);
    else if (!info.isFile())
        refusal = QStringLiteral("%1 is not a file").arg(path);
    else if (info.ownerId() != ::getuid())
        refusal = QStringLiteral("%1 belongs to another account").arg(path);
    else if (info.permissions() & others)
        refusal = QStringLiteral("%1 is not the user's own or open to others").arg(path);
    else if (QFile file(path); !file.open(QIODevice::ReadOnly))
        refusal = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    else
        text = file.readAll();
    if (!refusal.isEmpty()) {
        if (problem)
            *problem = refusal;
        return QString();
    }
    // QSettings keeps what it parsed of a file and parses it again only when the size or the modification time to
    // the millisecond changed, so a file rewritten at once with a value of the same length (a key file replaced by
    // a damaged one) would read as it was: the lines this program writes are read from the bytes just read.
    if (const std::optional<QString> plain = plainIniValue(text, name))
        return *plain;
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        if (problem)
            *problem = QStringLiteral("cannot read %1").arg(path);
        return QString();
    }
    return settings.value(name).toString();
}

QByteArray ensurePrivateTransferKey(const QString &path, QString *problem)
{
    return ensurePrivateSecret(path, kKeyName, problem);
}

QByteArray ensurePrivateSecret(const QString &path, const QString &name, QString *problem)
{
    QString why;
    QByteArray key = readPrivateSetting(path, name, &why).toUtf8();
    // A refusal ends here just as a found key does, so a file that may not be used is not given a
    // new secret. The local why tells the two empty results apart even when problem is null.
    if (!key.isEmpty() || !why.isEmpty()) {
        if (problem)
            *problem = why;
        return key;
    }
    // 8 words of 4 bytes make 32 random bytes, or 64 hex digits, which plainIniValue can read
    // back.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    key = QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
    why = writePrivateSetting(path, name, QString::fromLatin1(key));
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        // The generated key is dropped, as the next start could not read it again.
        return QByteArray();
    }
    return key;
}

QString writePrivateSetting(const QString &path, const QString &name, const QString &value)
{
    // Read for its refusal alone; the value is discarded.
    QString problem;
    (void)readPrivateSetting(path, name, &problem);
    if (!problem.isEmpty())
        return problem;
    const QString folder = QFileInfo(path).absolutePath();
    QString folderProblem;
    if (!makeOwnerOnlyFolder(folder, &folderProblem))
        return folderProblem;
    // Created closed, so a secret is never readable by others, not even briefly.
    QFile file(path);
    if (!file.exists()) {
        if (!openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::NewOnly))
            return QStringLiteral("cannot write %1").arg(path);
        file.close();
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(name, value);
        // Writes now rather than at destruction, so that status() covers the write.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return QStringLiteral("cannot write %1").arg(path);
    }
    // Reading back repeats the file checks and shows that the value comes out as it went in; a
    // mismatch without a refusal counts as a failed write.
    if (readPrivateSetting(path, name, &problem) != value)
        return problem.isEmpty() ? QStringLiteral("cannot write %1").arg(path) : problem;
    return QString();
}

QString runtimePrivateSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("palisade/private.ini"));
}

QString transferUnlockHashName()
{
    return QStringLiteral("transfer/unlockHash");
}
