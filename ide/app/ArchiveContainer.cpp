/*
 * Builds and parses the envelope of project archives and protected files, and encrypts and
 * decrypts its payload. Writing derives an AES key from a secret with PBKDF2, encrypts, adds the
 * seal and wraps the result in buildArchiveContainer(). Reading goes back through
 * parseArchiveContainer() and decryptPayload(), which tells three payload forms apart by tag and
 * length. Archives use the password as the secret; new protected files use a random content key
 * from their header, and the password is checked separately against a record. Failures come back
 * as false or through an ok flag, with an empty result from decryption.
 */
#include "ArchiveContainer.h"

#include "DigestHelpers.h"
#include "SharedPatterns.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

namespace {

constexpr int kBlock = 16;
constexpr int kKeySize = 32;
constexpr int kSaltSize = 16;
constexpr int kMaxMetadata = 65536;

// Salted payloads: tag, iteration count (LE), salt, IV, cipher text, and in
// the sealed form an HMAC-SHA256 over all of it, so a wrong password or a
// damaged file is refused instead of decrypting to garbage that happens to
// end in valid padding. The header is 40 bytes (and the seal 32), so a salted
// payload is never a multiple of 16 long and cannot be taken for an older,
// unsalted one. Payloads of the unsealed salted form still open.
const QByteArray kSaltedTag = QByteArrayLiteral("QVE2");
const QByteArray kSealedTag = QByteArrayLiteral("QVE3");
// Offsets in the payload: tag 0, count 4, salt 8, IV 24, cipher text 40. decryptPayload() reads
// the count and salt at literal offsets, so a change of layout must be made there too.
constexpr int kSaltedHeader = 4 + 4 + kSaltSize + kBlock;
constexpr int kSealSize = 32;
constexpr quint32 kPasswordIterations = 100000;
// A random content key needs no stretching.
constexpr quint32 kRandomKeyIterations = 1;

// The counts a reader runs, as its writer uses them: a count read from a
// file is refused before it is run when no writer of the IDE wrote it, so a
// crafted header cannot hold the IDE for seconds per file.
struct IterationBound
{
    quint32 lowest;
    quint32 highest;
    bool admits(quint32 iterations) const { return iterations >= lowest && iterations <= highest; }
};
// Every count up to the current one is admitted, so raising kPasswordIterations keeps older files
// readable, while lowering it would refuse files written with the higher count.
constexpr IterationBound kPasswordBound{1, kPasswordIterations};
constexpr IterationBound kRandomKeyBound{kRandomKeyIterations, kRandomKeyIterations};

// Labels of the unsalted derivation; old payloads open only with these.
const QByteArray kLegacyKeyLabel = QByteArrayLiteral("QK");
const QByteArray kLegacyIvLabel = QByteArrayLiteral("QI");

// Stored records begin with this text and are recognised by it, so changing it would make existing
// records look like plain digests.
const QString kVerifierScheme = QStringLiteral("pbkdf2-sha256");
const QString kMemberDigest = QStringLiteral("md5");
const QString kMemberKey = QStringLiteral("key");
const QString kMemberForm = QStringLiteral("protect");
constexpr int kProtectedForm = 2;

// Fills whole 32-bit words, so the size must be a multiple of 4: with 18, the last two bytes would
// stay uninitialised.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray pbkdf2(const QByteArray &secret, const QByteArray &salt, quint32 iterations, int length)
{
    QByteArray derived(length, Qt::Uninitialized);
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
    // PBKDF2 ignores the purpose byte (the first 0), and the time limit of 0 at the end leaves the
    // iteration count alone to decide the work.
    kdf.DeriveKey(reinterpret_cast<CryptoPP::byte *>(derived.data()), derived.size(), 0,
                  reinterpret_cast<const CryptoPP::byte *>(secret.constData()), secret.size(),
                  reinterpret_cast<const CryptoPP::byte *>(salt.constData()), salt.size(), iterations, 0);
    return derived;
}

// Whole-buffer AES-256-CBC; the length is a multiple of 16.
bool aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, QByteArray &out)
{
    // Crypto++ reports errors by exception; they end here as false with an empty output, so
    // callers need no handler of their own.
    try {
        out.resize(in.size());
        const auto *src = reinterpret_cast<const CryptoPP::byte *>(in.constData());
        auto *dst = reinterpret_cast<CryptoPP::byte *>(out.data());
        const auto *k = reinterpret_cast<const CryptoPP::byte *>(key.constData());
        const auto *v = reinterpret_cast<const CryptoPP::byte *>(iv.constData());
        if (encrypt) {
            CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(k, key.size(), v);
            cipher.ProcessData(dst, src, in.size());
        } else {
            CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(k, key.size(), v);
            cipher.ProcessData(dst, src, in.size());
        }
        return true;
    } catch (const CryptoPP::Exception &) {
        out.clear();
        return false;
    }
}

// Padding is always added, which lets pkcs7Unpad() rely on it: 20 bytes get 12 bytes of value 12,
// and 16 bytes get a whole further block of value 16.
QByteArray pkcs7Pad(const QByteArray &plain)
{
    const int n = kBlock - plain.size() % kBlock;
    return plain + QByteArray(n, char(n));
}

bool pkcs7Unpad(QByteArray &buffer)
{
    if (buffer.isEmpty())
        return false;
    const int n = quint8(buffer.back());
    // Bounds the count before the loop, whose start index would otherwise fall below zero for a
    // short buffer.
    if (n < 1 || n > kBlock || n > buffer.size())
        return false;
    // Every padding byte must repeat the count: a last byte of 5 needs five bytes of 5 at the end.
    for (int i = buffer.size() - n; i < buffer.size(); ++i) {
        if (quint8(buffer.at(i)) != n)
            return false;
    }
    buffer.chop(n);
    return true;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    QByteArray digest(kSealSize, Qt::Uninitialized);
    CryptoPP::HMAC<CryptoPP::SHA256> mac(reinterpret_cast<const CryptoPP::byte *>(key.constData()), key.size());
    mac.CalculateDigest(reinterpret_cast<CryptoPP::byte *>(digest.data()),
                        reinterpret_cast<const CryptoPP::byte *>(data.constData()), data.size());
    return digest;
}

// The seal's key comes from the cipher key, so the password is stretched once.
QByteArray sealKey(const QByteArray &cipherKey)
{
    return hmacSha256(cipherKey, QByteArrayLiteral("seal"));
}

// Salt and IV are drawn anew on each call, so the same content and secret give different bytes
// every time. ok turns true only once the cipher text exists.
QByteArray encryptSalted(const QByteArray &plain, const QByteArray &secret, quint32 iterations, bool *ok)
{
    if (ok)
        *ok = false;
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray iv = randomBytes(kBlock);
    const QByteArray key = pbkdf2(secret, salt, iterations, kKeySize);
    QByteArray cipher;
    if (!aesCbc(true, key, iv, pkcs7Pad(plain), cipher))
        return QByteArray();
    QByteArray count(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(iterations, count.data());
    // The seal is computed over exactly these bytes in this order. 20 plain bytes pad to 32, which
    // makes 40 + 32 = 72 here and 104 with the seal, 8 more than a multiple of 16.
    const QByteArray sealed = kSealedTag + count + salt + iv + cipher;
    if (ok)
        *ok = true;
    return sealed + hmacSha256(sealKey(key), sealed);
}

// Padding makes the cipher text at least one block, so the shortest payload is 56 bytes unsealed
// and 88 sealed. Passing this test is what makes the fixed offsets in decryptPayload() valid to
// read.
bool isSaltedPayload(const QByteArray &cipher, const QByteArray &tag, int trailer)
{
    return cipher.size() >= kSaltedHeader + kBlock + trailer && cipher.startsWith(tag)
           && (cipher.size() - kSaltedHeader - trailer) % kBlock == 0;
}

QByteArray decryptWith(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher, bool *ok)
{
    QByteArray plain;
    if (!aesCbc(false, key, iv, cipher, plain) || !pkcs7Unpad(plain))
        return QByteArray();
    if (ok)
        *ok = true;
    return plain;
}

// Tries the sealed form, then the unsealed salted one, then the unsalted one. The bound applies to
// the first two only, as the unsalted form stores no count.
QByteArray decryptPayload(const QByteArray &cipher, const QByteArray &secret, IterationBound bound, bool *ok)
{
    if (ok)
        *ok = false;
    const bool sealed = isSaltedPayload(cipher, kSealedTag, kSealSize);
    if (sealed || isSaltedPayload(cipher, kSaltedTag, 0)) {
        const quint32 iterations = qFromLittleEndian<quint32>(cipher.constData() + 4);
        if (!bound.admits(iterations))
            return QByteArray();
        const QByteArray salt = cipher.mid(8, kSaltSize);
        const QByteArray iv = cipher.mid(8 + kSaltSize, kBlock);
        const int trailer = sealed ? kSealSize : 0;
        const QByteArray key = pbkdf2(secret, salt, iterations, kKeySize);
        if (sealed) {
            const QByteArray body = cipher.left(cipher.size() - kSealSize);
            const QByteArray seal = hmacSha256(sealKey(key), body);
            // The seal is compared before anything is decrypted, so altered data never reaches the
            // padding check. VerifyBufsEqual takes the same time wherever the first difference
            // lies.
            if (!CryptoPP::VerifyBufsEqual(reinterpret_cast<const CryptoPP::byte *>(seal.constData()),
                                           reinterpret_cast<const CryptoPP::byte *>(cipher.constData()
                                                                                     + body.size()),
                                           kSealSize))
                return QByteArray();
        }
        return decryptWith(key, iv, cipher.mid(kSaltedHeader, cipher.size() - kSaltedHeader - trailer), ok);
    }
    // What is left can only be the unsalted form, which has no header and must be whole blocks.
    if (cipher.isEmpty() || cipher.size() % kBlock != 0)
        return QByteArray();
    // The callers made the secret with toUtf8(); this turns it back into the text that
    // deriveArchiveKey() encodes again.
    const ArchiveKey legacy = deriveArchiveKey(QString::fromUtf8(secret));
    return decryptWith(legacy.key, legacy.iv, cipher, ok);
}

QString makeVerifier(const QString &digest)
{
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray hash = pbkdf2(digest.toUtf8(), salt, kPasswordIterations, kKeySize);
    // Gives scheme$count$salt$hash. Base64 has no "$", so matchesVerifier() can split the record
    // into exactly four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kVerifierScheme)
        .arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool matchesVerifier(const QString &verifier, const QString &digest)
{
    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kVerifierScheme)
        return false;
    bool ok = false;
    const quint32 iterations = parts.at(1).toUInt(&ok);
    if (!ok || !kPasswordBound.admits(iterations))
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // The stored hash sets the length to derive. An empty one is refused first, since a derivation
    // of length 0 would equal it for any digest.
    return !expected.isEmpty() && pbkdf2(digest.toUtf8(), salt, iterations, expected.size()) == expected;
}

bool parseJsonObject(const QString &text, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A JSON array is valid JSON but no header, so it fails as well; object is left untouched on
    // failure.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    object = doc.object();
    return true;
}

} // namespace

// The metadata is not checked here: a caller passes either none or bytes that
// isReadableArchiveMeta() accepts. Empty metadata writes no block at all, not one of length 0.
QByteArray buildArchiveContainer(const QByteArray &payload, const QByteArray &metadata)
{
    QByteArray bytes = archiveMagic;
    if (!metadata.isEmpty()) {
        QByteArray length(4, Qt::Uninitialized);
        qToLittleEndian<quint32>(quint32(metadata.size()), length.data());
        bytes += archiveMetaTag + length + metadata;
    }
    return bytes + payload;
}

bool isReadableArchiveMeta(const QByteArray &metadata)
{
    return !metadata.isEmpty() && metadata.size() <= kMaxMetadata
           && (metadata.at(0) == '{' || metadata.at(0) == '[');
}

// A block that fails a check is no error: ok stays true, metadata stays empty and the payload
// starts right behind the magic, block bytes included.
ArchiveContainerParts parseArchiveContainer(const QByteArray &bytes)
{
    ArchiveContainerParts parts;
    if (!bytes.startsWith(archiveMagic))
        return parts;
    parts.ok = true;
    int payloadStart = archiveMagic.size();
    // With a magic of 10 bytes and a tag of 4, the metadata starts at 18; a block of 30 bytes then
    // puts the payload at 48.
    const int blockStart = payloadStart + archiveMetaTag.size() + 4;
    if (bytes.size() >= blockStart && bytes.mid(payloadStart, archiveMetaTag.size()) == archiveMetaTag) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + payloadStart + archiveMetaTag.size());
        // The length comes from the file, so it is limited before the cast to int, and the sum is
        // taken in 64 bits.
        if (length >= 1 && length <= kMaxMetadata && blockStart + qint64(length) <= bytes.size()) {
            const QByteArray metadata = bytes.mid(blockStart, int(length));
            if (isReadableArchiveMeta(metadata)) {
                parts.metadata = metadata;
                payloadStart = blockStart + int(length);
            }
        }
    }
    parts.payload = bytes.mid(payloadStart);
    return parts;
}

// The two labels make key and IV come from different hashes of one password; SHA-256 gives the 32
// key bytes, and the IV is cut to 16.
ArchiveKey deriveArchiveKey(const QString &password)
{
    const QByteArray secret = password.toUtf8();
    ArchiveKey derived;
    derived.key = QCryptographicHash::hash(kLegacyKeyLabel + secret, QCryptographicHash::Sha256);
    derived.iv = QCryptographicHash::hash(kLegacyIvLabel + secret, QCryptographicHash::Sha256).left(kBlock);
    return derived;
}

QByteArray encryptArchivePayload(const QByteArray &plain, const QString &password, bool *ok)
{
    return encryptSalted(plain, password.toUtf8(), kPasswordIterations, ok);
}

QByteArray decryptArchivePayload(const QByteArray &cipher, const QString &password, bool *ok)
{
    return decryptPayload(cipher, password.toUtf8(), kPasswordBound, ok);
}

bool isArchiveContainerFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads only as many bytes as the magic has, however large the file; a shorter file compares
    // unequal.
    return file.read(archiveMagic.size()) == archiveMagic;
}

bool encryptFileInPlace(const QString &path, const QString &password)
{
    if (password.isEmpty())
        return false;
    QByteArray plain;
    if (!readFileBytes(path, plain))
        return false;
    // An existing container counts as done and is not wrapped twice. The password is not tried on
    // it.
    if (plain.startsWith(archiveMagic))
        return true;
    bool ok = false;
    const QByteArray cipher = encryptArchivePayload(plain, password, &ok);
    return ok && writeFileBytes(path, buildArchiveContainer(cipher, QByteArray()));
}

bool decryptFileInPlace(const QString &path, const QString &password)
{
    if (password.isEmpty())
        return false;
    QByteArray bytes;
    if (!readFileBytes(path, bytes))
        return false;
    if (!bytes.startsWith(archiveMagic))
        return true;
    bool ok = false;
    const QByteArray plain = decryptArchivePayload(parseArchiveContainer(bytes).payload, password, &ok);
    // Written only after a successful decryption, so a wrong password leaves the container in
    // place. The new file is the bare content, without magic or metadata.
    return ok && writeFileBytes(path, plain);
}

bool readArchiveMeta(const QString &path, QString *metadata)
{
    if (!metadata || path.isEmpty())
        return false;
    // Cleared before reading, so a failure leaves no text of an earlier call.
    metadata->clear();
    QByteArray bytes;
    if (!readFileBytes(path, bytes))
        return false;
    const ArchiveContainerParts parts = parseArchiveContainer(bytes);
    if (!parts.ok || parts.metadata.isEmpty())
        return false;
    *metadata = QString::fromUtf8(parts.metadata);
    return true;
}

QString passwordFromDigestText(const QString &digest)
{
    QString password;
    // "a1b2c3" gives "abc", and an MD5 text of 32 characters gives 16.
    for (int i = 0; i < digest.size(); i += 2)
        password.append(digest.at(i));
    return password;
}

// A file without the magic is returned as it is, with container false. For a container, the flag
// and the metadata are set before decryption, so a caller has them even when the result is false.
bool readProtectedFile(const QString &path, QByteArray &content, QString *metadata, bool *container)
{
    content.clear();
    if (metadata)
        metadata->clear();
    if (container)
        *container = false;
    QByteArray bytes;
    if (!readFileBytes(path, bytes))
        return false;
    if (!bytes.startsWith(archiveMagic)) {
        content = bytes;
        return true;
    }
    if (container)
        *container = true;
    const ArchiveContainerParts parts = parseArchiveContainer(bytes);
    const QString header = QString::fromUtf8(parts.metadata);
    if (metadata)
        *metadata = header;
    QJsonObject object;
    if (header.isEmpty() || !parseJsonObject(header, object))
        return false;

    // New files carry a random content key; older ones derive it from the
    // digest in the header.
    const QString key = object.value(kMemberKey).toString();
    const QByteArray secret =
        (key.isEmpty() ? passwordFromDigestText(object.value(kMemberDigest).toString()) : key).toUtf8();
    if (secret.isEmpty())
        return false;
    bool ok = false;
    // The member that supplied the secret also picks the bound: exactly one round for a content
    // key, up to 100,000 for a digest.
    content = decryptPayload(parts.payload, secret, key.isEmpty() ? kPasswordBound : kRandomKeyBound, &ok);
    return ok;
}

// An empty hash means no protection and writes the content plainly. Otherwise the caller's
// metadata is kept and extended by the members needed for reading.
bool writeProtectedFile(const QString &path, const QByteArray &content, const QString &hash,
                        const QString &metadata)
{
    if (hash.isEmpty())
        return writeFileBytes(path, content);
    if (content.isEmpty() || passwordFromDigestText(hash).isEmpty())
        return false;
    QJsonObject header;
    if (!metadata.trimmed().isEmpty() && !parseJsonObject(metadata, header))
        return false;

    // The header stays readable without the password, so it holds nothing
    // from which the password can be found quickly.
    const QString contentKey = QString::fromLatin1(randomBytes(kKeySize).toBase64());
    // insert() replaces members of the same name, so saving with metadata read from an earlier
    // file still gets a fresh content key.
    header.insert(kMemberDigest, protectedPasswordRecord(hash));
    header.insert(kMemberKey, contentKey);
    header.insert(kMemberForm, kProtectedForm);

    bool ok = false;
    const QByteArray cipher = encryptSalted(content, contentKey.toUtf8(), kRandomKeyIterations, &ok);
    const QByteArray headerBytes = QJsonDocument(header).toJson(QJsonDocument::Compact);
    // Checked after the members were added, since they can push metadata that was short enough
    // over the limit; nothing has been written yet.
    if (!ok || !isReadableArchiveMeta(headerBytes))
        return false;
    return writeFileBytes(path, buildArchiveContainer(cipher, headerBytes));
}

bool isProtectedPasswordRecord(const QString &hash)
{
    // A hexadecimal digest has no "$", so the prefix is enough to tell the two forms apart.
    return hash.startsWith(kVerifierScheme + QLatin1Char('$'));
}

QString protectedPasswordRecord(const QString &hash)
{
    // Lower case matches what md5Hex() gives when a password is checked; the verifier of an
    // upper-case digest would never match.
    return isProtectedPasswordRecord(hash) ? hash : makeVerifier(hash.toLower());
}

bool verifyProtectedPassword(const QString &hash, const QString &password)
{
    const QString digest = md5Hex(password);
    if (isProtectedPasswordRecord(hash))
        return matchesVerifier(hash, digest);
    // Older digests may be in either case, and an empty hash matches no password.
    return !hash.isEmpty() && hash.compare(digest, Qt::CaseInsensitive) == 0;
}
