/*
 * Makes and checks salted SHA-256 texts of secrets. verifySecretHash first has the stored text
 * checked by secretHashLooksValid, then takes the salt from it, computes the digest again and
 * compares. An empty secret neither gets a hash nor matches one.
 */
#include "HmiSecretHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace Hmi {

namespace {

const int kSaltBytes = 8;
// SHA-256 gives 32 bytes, each written as two hex digits.
const int kDigestHexLength = 64;

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool allHex(const QString &text)
{
    for (QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

QByteArray digestHex(const QByteArray &salt, const QString &secret)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The salt goes in before the secret; with the order changed, hashes stored earlier would no
    // longer match.
    hash.addData(salt);
    hash.addData(secret.toUtf8());
    return hash.result().toHex();
}

} // namespace

QString makeSecretHash(const QString &secret)
{
    if (secret.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < kSaltBytes; ++i)
        salt[i] = char(rng->bounded(256));
    return QStringLiteral("sha256$") + QString::fromLatin1(salt.toHex()) + QLatin1Char('$')
        + QString::fromLatin1(digestHex(salt, secret));
}

bool secretHashLooksValid(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("sha256"))
        return false;
    const QString &salt = parts.at(1);
    // Two digits make one byte, so an odd count is refused. The length is otherwise free: a salt
    // need not have kSaltBytes bytes to verify.
    if (salt.isEmpty() || salt.size() % 2 != 0 || !allHex(salt))
        return false;
    const QString &digest = parts.at(2);
    return digest.size() == kDigestHexLength && allHex(digest);
}

bool verifySecretHash(const QString &stored, const QString &secret)
{
    // The form must be checked first, as the code below indexes the parts and 64 digest characters
    // without further tests.
    if (secret.isEmpty() || !secretHashLooksValid(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromHex(parts.at(1).toLatin1());
    const QByteArray computed = digestHex(salt, secret);
    // toHex writes small letters, so a digest stored in capitals is lowered to match.
    const QByteArray expected = parts.at(2).toLatin1().toLower();
    // Both are 64 characters here; every character is compared whatever the outcome.
    unsigned char diff = 0;
    for (int i = 0; i < kDigestHexLength; ++i)
        diff |= static_cast<unsigned char>(computed.at(i) ^ expected.at(i));
    return diff == 0;
}

} // namespace Hmi
