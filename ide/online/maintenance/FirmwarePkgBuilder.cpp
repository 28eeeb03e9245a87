#include "FirmwarePkgBuilder.h"

#include "EcdsaP256.h"
#include "FirmwarePkgVerifier.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QtEndian>

namespace {

template <typename T>
void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

QByteArray fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return {};
}

// The builder reports the key decoder's texts in its own context.
const char *const kDecoderTexts[] = {
    QT_TRANSLATE_NOOP("FirmwarePkgBuilder", "Invalid public key PEM format."),
    QT_TRANSLATE_NOOP("FirmwarePkgBuilder", "Failed to decode public key PEM."),
};

} // namespace

QByteArray FirmwarePkgBuilder::buildFactoryResetPackage(const FactoryResetOptions &options, QString *reason)
{
    using namespace FirmwarePackage;
    if (options.productId == 0)
        return fail(reason, tr("Product ID must not be zero."));
    QByteArray random(16, '\0');
    for (char &byte : random)
        byte = char(QRandomGenerator::system()->generate() & 0xFF);

    QByteArray header(kHeaderSize, '\0');
    header.replace(0, 8, QByteArray("PLCFW01\0", 8));
    put<quint16>(header, 8, 2);
    put<quint16>(header, 10, kHeaderSize);
    put<quint32>(header, 12, kEncrypted | kFactoryReset);
    put<quint32>(header, 16, options.productId);
    const QByteArray model = QByteArrayLiteral("PKG-ACTION").left(23);
    header.replace(20, model.size(), model);
    put<quint32>(header, 44, 0x01140114);
    put<quint32>(header, 56, kLoadAddress);
    put<qint64>(header, 68, QDateTime::currentSecsSinceEpoch());
    for (int offset = 76; offset <= 82; offset += 2)
        put<quint16>(header, offset, 1);
    header.replace(84, 16, random);
    header.replace(100, 32, EcdsaP256::sha256(QByteArray()));
    header[132] = 1;
    header[133] = options.oneTime ? 1 : 0;
    header[134] = options.retainNetwork ? 1 : 0;
    header[135] = options.clearRetainData ? 1 : 0;

    const QByteArray digest = EcdsaP256::sha256(signedMessage(header, QByteArray()));
    QString keyReason;
    const QByteArray key = FirmwarePkgVerifier::loadEmbeddedPublicKey(&keyReason);
    if (key.isEmpty())
        return fail(reason, keyReason.isEmpty() ? FirmwarePkgVerifier::tr("Public key is missing.") : keyReason);
    QString signReason;
    const QByteArray signature = signDigest(digest, key, &signReason);
    if (signature.size() != kSignatureSize)
        return fail(reason, signReason.isEmpty() ? tr("Failed to create ECDSA signature.") : signReason);

    const QByteArray package = header + signature;
    QString checkReason;
    if (!FirmwarePkgVerifier::verifyPackage(package, nullptr, &checkReason))
        return fail(reason, tr("Built package self-check failed: %1").arg(checkReason));
    return package;
}

QByteArray FirmwarePkgBuilder::signDigest(const QByteArray &digest, const QByteArray &publicKeyPem, QString *reason)
{
    Q_UNUSED(kDecoderTexts);
    if (digest.size() != 32)
        return fail(reason, tr("Unexpected digest length."));
    QByteArray der, x, y;
    if (!decodePublicKeyPem(publicKeyPem, &der, reason, "FirmwarePkgBuilder"))
        return {};
    if (!publicPointOfDer(der, &x, &y))
        return fail(reason, tr("Invalid public key PEM format."));

    const QString keyFile = QSettings().value(signingKeySetting()).toString();
    if (keyFile.isEmpty())
        return fail(reason, tr("No firmware signing key file is set (%1).").arg(signingKeySetting()));
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, tr("Cannot read the firmware signing key file %1.").arg(keyFile));
    QByteArray scalar = EcdsaP256::privateScalarOfKeyFile(file.readAll());
    if (scalar.isEmpty())
        return fail(reason, tr("The firmware signing key file %1 does not hold a P-256 private key.").arg(keyFile));
    const QByteArray signature = EcdsaP256::signDigest(digest, scalar);
    scalar.fill('\0');
    if (signature.isEmpty())
        return fail(reason, tr("ECDSA signing error: %1").arg(QStringLiteral("P-256 sign")));
    return signature;
}

QByteArray FirmwarePkgBuilder::readDerInteger32(const quint8 *bytes, int length, int *consumed)
{
    if (!bytes || length < 2 || bytes[0] != 0x02)
        return {};
    int at = 1;
    qint64 size = bytes[at++];
    if (size & 0x80) {
        const int count = int(size & 0x7F);
        if (count == 0 || count > 4 || at + count > length)
            return {};
        size = 0;
        for (int i = 0; i < count; ++i)
            size = size << 8 | bytes[at++];
    }
    if (size > length - at)
        return {};
    QByteArray value(reinterpret_cast<const char *>(bytes + at), int(size));
    while (value.size() > 32 && value.at(0) == 0)
        value.remove(0, 1);
    while (value.size() < 32)
        value.prepend('\0');
    if (value.size() != 32)
        return {};
    if (consumed)
        *consumed = at + int(size);
    return value;
}
