#include "FirmwarePkgVerifier.h"

#include "EcdsaP256.h"

#include <QFile>
#include <QtEndian>

namespace {

template <typename T>
T field(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool FirmwarePkgVerifier::verifyPackage(const QByteArray &package, FirmwarePackageInfo *info, QString *reason)
{
    using namespace FirmwarePackage;
    if (package.size() < kMinimumSize)
        return fail(reason, tr("Package is too small (minimum %1 bytes).").arg(kMinimumSize));
    if (package.left(8) != QByteArray("PLCFW01\0", 8))
        return fail(reason, tr("Invalid package magic."));
    if (field<quint16>(package, 8) != 2 || field<quint16>(package, 10) != kHeaderSize)
        return fail(reason, tr("Unsupported package format version or header size."));
    const quint32 flags = field<quint32>(package, 12);
    if (!(flags & kEncrypted))
        return fail(reason, tr("Package must be encrypted (ENCRYPTED flag)."));
    if (flags & ~kKnownFlags)
        return fail(reason, tr("Invalid package flags."));
    if (!(flags & (kHasFirmware | kFactoryReset | kSetMac)))
        return fail(reason, tr("Package must include firmware, factory reset, or MAC action."));
    const quint32 productId = field<quint32>(package, 16);
    const QByteArray modelField = package.mid(20, 24);
    const QString model = QString::fromLatin1(modelField.left(modelField.indexOf('\0') < 0 ? 24 : modelField.indexOf('\0')));
    const quint32 version = field<quint32>(package, 48);
    const quint32 plainSize = field<quint32>(package, 60);
    const quint32 cipherSize = field<quint32>(package, 64);
    if (plainSize != cipherSize)
        return fail(reason, tr("Invalid plain/cipher size."));
    if (field<quint32>(package, 56) != kLoadAddress)
        return fail(reason, tr("Invalid load address."));
    if ((flags & kHasFirmware) && plainSize == 0)
        return fail(reason, tr("HAS_FIRMWARE packages require non-zero plain size."));
    if (!(flags & kHasFirmware) && plainSize != 0)
        return fail(reason, tr("Action-only packages must have plain_size 0."));
    for (int offset = 76; offset <= 82; offset += 2) {
        if (field<quint16>(package, offset) != 1)
            return fail(reason, tr("Unsupported package algorithm or key id."));
    }
    if (quint8(package.at(132)) != 1)
        return fail(reason, tr("Unsupported package action version."));
    for (int offset = 150; offset < kHeaderSize; ++offset) {
        if (package.at(offset) != 0)
            return fail(reason, tr("Package action reserved fields must be zero."));
    }
    if (quint64(package.size()) != quint64(cipherSize) + kMinimumSize)
        return fail(reason, tr("Package size does not match header."));

    const QByteArray message = signedMessage(package.left(kHeaderSize), package.mid(kHeaderSize, int(cipherSize)));
    QString keyReason;
    const QByteArray key = loadEmbeddedPublicKey(&keyReason);
    if (key.isEmpty())
        return fail(reason, keyReason.isEmpty() ? tr("Public key is missing.") : keyReason);
    if (!verifySignature(key, message, package.right(kSignatureSize), reason))
        return false;
    if (info) {
        info->productId = productId;
        info->version = version;
        info->flags = flags;
        info->plainSize = plainSize;
        info->cipherSize = cipherSize;
        info->model = model;
        info->multiple = flags & kMultiple;
        info->hasFirmware = flags & kHasFirmware;
        info->factoryReset = flags & kFactoryReset;
        info->setMac = flags & kSetMac;
    }
    return true;
}

bool FirmwarePkgVerifier::verifySignature(const QByteArray &publicKeyPem, const QByteArray &message,
                                          const QByteArray &signature, QString *reason)
{
    if (signature.size() != FirmwarePackage::kSignatureSize)
        return fail(reason, tr("Unexpected ECDSA signature length."));
    QByteArray der, x, y;
    if (!decodePublicKeyPem(publicKeyPem, &der, reason, "FirmwarePkgVerifier"))
        return false;
    if (!publicPointOfDer(der, &x, &y))
        return fail(reason, tr("Invalid public key PEM format."));
    if (!EcdsaP256::verifyDigest(EcdsaP256::sha256(message), signature, x, y))
        return fail(reason, tr("Package ECDSA signature verification failed."));
    return true;
}

bool FirmwarePkgVerifier::verifyMacNext(const QByteArray &data, QString *reason)
{
    using namespace FirmwarePackage;
    if (data.size() != kMacNextSize)
        return fail(reason, tr("MACNEXT.DAT size must be %1 bytes.").arg(kMacNextSize));
    if (!data.startsWith("MACN"))
        return fail(reason, tr("Invalid MACNEXT.DAT magic."));
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum = quint16(sum + quint8(data.at(i)));
    if (field<quint16>(data, 10) != sum)
        return fail(reason, tr("MACNEXT.DAT checksum mismatch."));
    return true;
}

QByteArray FirmwarePkgVerifier::loadEmbeddedPublicKey(QString *reason)
{
    QFile resource(FirmwarePackage::publicKeyResource());
    if (!resource.open(QIODevice::ReadOnly)) {
        fail(reason, tr("Failed to load embedded firmware public key."));
        return {};
    }
    return resource.readAll();
}
