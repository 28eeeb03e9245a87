#include "CredentialCipher.h"

#include <foundation/link/PlcFileInfo.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator64>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace CredentialCipher {
namespace {

const QByteArray label = QByteArrayLiteral("Quorvantis-AI-Login-Cipher-Label2");
constexpr int ivSize = 16;
constexpr int blockSize = 16;

std::function<QByteArray()> &machineIdSource()
{
    static std::function<QByteArray()> source;
    return source;
}

QByteArray machineId()
{
    const QByteArray id = machineIdSource() ? machineIdSource()() : QSysInfo::machineUniqueId();
    return id.trimmed();
}

// What tells a secret file from the one read before: a file replaced, rewritten or opened to others is read again.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    timespec modified{};

    static FileStamp of(const QString &path)
    {
        FileStamp stamp;
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mode, st.st_uid, st.st_mtim};
        return stamp;
    }
    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && mode == o.mode && owner == o.owner
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The secret as ensurePrivateSecret writes it; anything else is a damaged file.
bool isSecretText(const QByteArray &text)
{
    constexpr int secretDigits = 64;
    if (text.size() != secretDigits)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Every text stored under the secret of a damaged file is lost with it: the file is moved aside, not overwritten,
// so that nothing is destroyed that a repaired copy could still read. The problem, empty when it was moved.
QString keepDamagedAside(const QString &path, QString *keptAs)
{
    *keptAs = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(*keptAs).constData()) != 0)
        return QStringLiteral("cannot move the damaged %1 aside: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

struct SecretRead
{
    QByteArray secret;
    QString problem; // why no secret can be had
    QString notice;  // what became of a missing or damaged file
};

SecretRead readOrMakeSecret(const QString &path)
{
    const QString name = QStringLiteral("cipher/key");
    SecretRead read;
    const bool present = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    const QByteArray stored = readPrivateSetting(path, name, &read.problem).toUtf8();
    if (!read.problem.isEmpty())
        return read;
    if (present && isSecretText(stored)) {
        read.secret = stored;
        return read;
    }
    if (present) {
        QString keptAs;
        read.problem = keepDamagedAside(path, &keptAs);
        if (!read.problem.isEmpty())
            return read;
        read.notice = QStringLiteral("the key file %1 was damaged; it was kept as %2 and a new one was made")
                          .arg(path, keptAs);
    } else {
        read.notice = QStringLiteral("the key file %1 was missing and a new one was made").arg(path);
    }
    read.secret = ensurePrivateSecret(path, name, &read.problem);
    if (!read.problem.isEmpty())
        read.notice.clear();
    else if (present)
        qWarning("Credential key: %s", qPrintable(read.notice));
    else
        qInfo("Credential key: %s", qPrintable(read.notice));
    return read;
}

struct SecretCache
{
    struct Known
    {
        QByteArray secret;
        FileStamp stamp;
    };
    QMutex mutex;
    QHash<QString, Known> known;
    QHash<QString, QString> troubles;
    QSet<QString> told;
};

SecretCache &secretCache()
{
    static SecretCache cache;
    return cache;
}

// The user's own random secret, made on first use in a file only the user may read. Every key derived needs it:
// it is read once per file (tests and the simulation's environment name other configuration folders) and again
// only when the file changed; a secret that cannot be had is tried again each time, its reason told once.
QByteArray userSecret()
{
    const QString path = secretFilePath();
    if (path.isEmpty())
        return QByteArray();
    SecretCache &cache = secretCache();
    const QMutexLocker lock(&cache.mutex);
    const auto cached = cache.known.constFind(path);
    if (cached != cache.known.constEnd() && cached->stamp == FileStamp::of(path))
        return cached->secret;
    const SecretRead read = readOrMakeSecret(path);
    if (read.secret.isEmpty()) {
        cache.known.remove(path);
        cache.troubles.insert(path, read.problem);
        if (!cache.told.contains(path)) {
            cache.told.insert(path);
            qWarning("No credential key: %s", qPrintable(read.problem));
        }
        return read.secret;
    }
    cache.told.remove(path);
    if (read.notice.isEmpty())
        cache.troubles.remove(path);
    else
        cache.troubles.insert(path, read.notice);
    cache.known.insert(path, {read.secret, FileStamp::of(path)});
    return read.secret;
}

} // namespace

// A wrong key still leaves a padding that checks about once in 256; what it
// decrypts to is then random bytes. Keys and cookies are trimmed printable
// text, so bytes that are not valid UTF-8 or hold a control character are no
// credential.
bool isCredentialText(const QByteArray &plain)
{
    if (plain.isEmpty())
        return false;
    for (const char c : plain) {
        if (quint8(c) < 0x20 || quint8(c) == 0x7f)
            return false;
    }
    return QString::fromUtf8(plain).toUtf8() == plain;
}

bool machineIdAvailable()
{
    return !machineId().isEmpty();
}

void setMachineIdSource(std::function<QByteArray()> source)
{
    machineIdSource() = std::move(source);
}

QByteArray deriveKey(const QString &context)
{
    const QByteArray id = machineId();
    if (id.isEmpty())
        return QByteArray();
    const QByteArray secret = userSecret();
    if (secret.isEmpty())
        return QByteArray();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(id + '|' + context.trimmed().toUtf8());
    return mac.result();
}

QByteArray deriveLegacyKey(const QString &context)
{
    const QByteArray id = machineId();
    if (id.isEmpty())
        return QByteArray();
    QByteArray material = id + '|' + context.trimmed().toUtf8();
    for (int i = 0; i < material.size(); ++i)
        material[i] = char(material[i] ^ label[i % label.size()]);
    return QCryptographicHash::hash(material, QCryptographicHash::Sha256);
}

QByteArray pkcs7Pad(const QByteArray &bytes)
{
    const int n = blockSize - bytes.size() % blockSize;
    return bytes + QByteArray(n, char(n));
}

QString encryptBytes(const QByteArray &plain, const QByteArray &key)
{
    if (plain.isEmpty() || key.size() != 32)
        return QString();
    QByteArray iv(ivSize, '\0');
    for (int i = 0; i < ivSize; ++i)
        iv[i] = char(QRandomGenerator64::system()->generate() & 0xff);
    QByteArray data = pkcs7Pad(plain);
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher;
        cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte *>(key.constData()), size_t(key.size()),
                            reinterpret_cast<const CryptoPP::byte *>(iv.constData()), size_t(iv.size()));
        auto *bytes = reinterpret_cast<CryptoPP::byte *>(data.data());
        cipher.ProcessData(bytes, bytes, size_t(data.size()));
    } catch (const CryptoPP::Exception &) {
        return QString();
    }
    return QString::fromLatin1((iv + data).toBase64());
}

QByteArray decryptBytes(const QString &stored, const QByteArray &key)
{
    if (key.size() != 32)
        return QByteArray();
    const QByteArray decoded = QByteArray::fromBase64(stored.trimmed().toLatin1());
    if (decoded.size() <= ivSize || (decoded.size() - ivSize) % blockSize != 0)
        return QByteArray();
    const QByteArray iv = decoded.left(ivSize);
    QByteArray data = decoded.mid(ivSize);
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher;
        cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte *>(key.constData()), size_t(key.size()),
                            reinterpret_cast<const CryptoPP::byte *>(iv.constData()), size_t(iv.size()));
        auto *bytes = reinterpret_cast<CryptoPP::byte *>(data.data());
        cipher.ProcessData(bytes, bytes, size_t(data.size()));
    } catch (const CryptoPP::Exception &) {
        return QByteArray();
    }
    // A wrong key (another machine, another user) leaves a padding that does
    // not check; those bytes are no credential.
    const int pad = quint8(data.at(data.size() - 1));
    if (pad < 1 || pad > blockSize || pad > data.size())
        return QByteArray();
    for (int i = data.size() - pad; i < data.size(); ++i) {
        if (quint8(data.at(i)) != pad)
            return QByteArray();
    }
    data.chop(pad);
    return data;
}

QString encryptText(const QString &text, const QString &context)
{
    const QByteArray plain = text.trimmed().toUtf8();
    // What could not be read back as a credential is not stored as one.
    if (!isCredentialText(plain))
        return QString();
    const QByteArray key = deriveKey(context);
    if (key.isEmpty())
        return QString();
    return encryptBytes(plain, key);
}

QString decryptText(const QString &stored, const QString &context, bool *underLegacyKey)
{
    if (underLegacyKey)
        *underLegacyKey = false;
    if (stored.trimmed().isEmpty())
        return QString();
    const QByteArray plain = decryptBytes(stored, deriveKey(context));
    if (isCredentialText(plain))
        return QString::fromUtf8(plain);
    // A text of an earlier version: read, for its owner to encipher again.
    const QByteArray legacy = decryptBytes(stored, deriveLegacyKey(context));
    if (!isCredentialText(legacy))
        return QString();
    if (underLegacyKey)
        *underLegacyKey = true;
    return QString::fromUtf8(legacy);
}

QString keyFileTrouble()
{
    if (!machineIdAvailable())
        return QStringLiteral("this machine has no machine id");
    (void)userSecret();
    SecretCache &cache = secretCache();
    const QMutexLocker lock(&cache.mutex);
    return cache.troubles.value(secretFilePath());
}

QString secretFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(QStringLiteral("Quorvantis/credentials.ini"));
}

} // namespace CredentialCipher
