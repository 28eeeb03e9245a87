#include "FirmwareTestKey.h"

#include <online/maintenance/FirmwarePkgBuilder.h>
#include <online/maintenance/FirmwarePkgVerifier.h>

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FirmwarePackageTest : public FirmwareKeyTest
{
protected:
    static QByteArray build(const FactoryResetOptions &options = {0x10, false, false, false}, QString *reason = nullptr)
    {
        return FirmwarePkgBuilder::buildFactoryResetPackage(options, reason);
    }
    static QString refusal(const QByteArray &package)
    {
        QString reason;
        EXPECT_FALSE(FirmwarePkgVerifier::verifyPackage(package, nullptr, &reason));
        return reason;
    }
};

template <typename T>
QByteArray with(QByteArray bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
    return bytes;
}

} // namespace

TEST_F(FirmwarePackageTest, BuiltFactoryResetPackageVerifiesAndCarriesItsOptions)
{
    QString reason;
    const QByteArray package = build({0x10, true, false, true}, &reason);
    ASSERT_EQ(package.size(), 256) << reason.toStdString();
    FirmwarePackageInfo info;
    ASSERT_TRUE(FirmwarePkgVerifier::verifyPackage(package, &info, &reason)) << reason.toStdString();
    EXPECT_EQ(info.productId, 0x10u);
    EXPECT_EQ(info.model, QStringLiteral("PKG-ACTION"));
    EXPECT_EQ(formatPackageVersion(info.version), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(info.flags, 9u);
    EXPECT_EQ(info.plainSize, 0u);
    EXPECT_EQ(info.cipherSize, 0u);
    EXPECT_FALSE(info.multiple);
    EXPECT_TRUE(info.factoryReset);
    EXPECT_FALSE(info.hasFirmware || info.setMac);
    EXPECT_EQ(package.mid(133, 3), QByteArray::fromHex("010001"));
    EXPECT_EQ(qFromLittleEndian<quint32>(package.constData() + 44), 0x01140114u);

    const QByteArray again = build({0x10, true, false, true});
    EXPECT_NE(again.mid(84, 16), package.mid(84, 16)) << "random bytes are drawn per package";
    EXPECT_NE(again.right(64), package.right(64));

    // An independent reader of the same signature.
    QFile out(key->path(QStringLiteral("built.pkg")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(package) == 256);
    out.close();
    EXPECT_EQ(FirmwareTestKey::packageScript({QStringLiteral("verify"), key->publicKeyFile(), out.fileName()}), QByteArray("valid"));
}

TEST_F(FirmwarePackageTest, PackagesSignedElsewhereVerifyUntilAByteChanges)
{
    const QString file = key->path(QStringLiteral("firmware.pkg"));
    ASSERT_EQ(FirmwareTestKey::packageScript({QStringLiteral("sign"), key->privateKeyFile(), file, QStringLiteral("40"),
                      QStringLiteral("0x01020304")}),
              QByteArray());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray package = in.readAll();
    ASSERT_EQ(package.size(), 256 + 40);
    FirmwarePackageInfo info;
    QString reason;
    ASSERT_TRUE(FirmwarePkgVerifier::verifyPackage(package, &info, &reason)) << reason.toStdString();
    EXPECT_EQ(formatPackageVersion(info.version), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(info.model, QStringLiteral("FW-TEST"));
    EXPECT_TRUE(info.hasFirmware && info.multiple);
    EXPECT_EQ(info.cipherSize, 40u);

    QByteArray changed = package;
    changed[192 + 7] = char(changed[192 + 7] ^ 1);
    EXPECT_EQ(refusal(changed), QStringLiteral("Package ECDSA signature verification failed."));
}

TEST_F(FirmwarePackageTest, EveryRuleOfTheHeaderHasItsRefusal)
{
    const QByteArray valid = build();
    ASSERT_EQ(valid.size(), 256);
    QByteArray actionWithSizes = with<quint32>(with<quint32>(valid, 60, 4), 64, 4);
    actionWithSizes.insert(192, QByteArray(4, '\0'));
    const struct {
        const char *what;
        QByteArray package;
        QString reason;
    } cases[] = {
        {"255 bytes", valid.left(255), QStringLiteral("Package is too small (minimum 256 bytes).")},
        {"magic", with<quint8>(valid, 6, '2'), QStringLiteral("Invalid package magic.")},
        {"format version", with<quint16>(valid, 8, 3), QStringLiteral("Unsupported package format version or header size.")},
        {"header size", with<quint16>(valid, 10, 128), QStringLiteral("Unsupported package format version or header size.")},
        {"flags 0x04", with<quint32>(valid, 12, 0x04), QStringLiteral("Package must be encrypted (ENCRYPTED flag).")},
        {"flags 0x21", with<quint32>(valid, 12, 0x21), QStringLiteral("Invalid package flags.")},
        {"flags 0x01", with<quint32>(valid, 12, 0x01),
         QStringLiteral("Package must include firmware, factory reset, or MAC action.")},
        {"plain 10, cipher 12, wrong address",
         with<quint32>(with<quint32>(with<quint32>(valid, 60, 10), 64, 12), 56, 0),
         QStringLiteral("Invalid plain/cipher size.")},
        {"load address", with<quint32>(valid, 56, 0x08000000), QStringLiteral("Invalid load address.")},
        {"firmware without size", with<quint32>(valid, 12, 0x05),
         QStringLiteral("HAS_FIRMWARE packages require non-zero plain size.")},
        {"action with sizes", actionWithSizes, QStringLiteral("Action-only packages must have plain_size 0.")},
        {"key id", with<quint16>(valid, 80, 2), QStringLiteral("Unsupported package algorithm or key id.")},
        {"action version", with<quint8>(valid, 132, 2), QStringLiteral("Unsupported package action version.")},
        {"reserved byte", with<quint8>(valid, 170, 1), QStringLiteral("Package action reserved fields must be zero.")},
        {"one byte more", valid + '\0', QStringLiteral("Package size does not match header.")},
        {"creation time", with<qint64>(valid, 68, 12345), QStringLiteral("Package ECDSA signature verification failed.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.package), c.reason) << c.what;
}

TEST_F(FirmwarePackageTest, SigningKeyFaultsFailTheBuildWithAReason)
{
    QString reason;
    FirmwareTestKey::setSigningKeyFile(key->path(QStringLiteral("missing.pem")));
    EXPECT_TRUE(build({0, false, false, false}, &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("Product ID must not be zero.")) << "refused before any key is read";

    QFile junk(key->path(QStringLiteral("junk.pem")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"));
    junk.close();
    QProcess openssl;
    const QString otherCurve = key->path(QStringLiteral("p384.pem"));
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-384"),
                                              QStringLiteral("-out"), otherCurve});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    const QString otherKey = key->path(QStringLiteral("other.pem"));
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                                              QStringLiteral("-out"), otherKey});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);

    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {QString(), QStringLiteral("No firmware signing key file is set (firmwareSigningKeyFile).")},
        {key->path(QStringLiteral("missing.pem")),
         QStringLiteral("Cannot read the firmware signing key file %1.").arg(key->path(QStringLiteral("missing.pem")))},
        {junk.fileName(),
         QStringLiteral("The firmware signing key file %1 does not hold a P-256 private key.").arg(junk.fileName())},
        {otherCurve, QStringLiteral("The firmware signing key file %1 does not hold a P-256 private key.").arg(otherCurve)},
        {otherKey, QStringLiteral("Built package self-check failed: Package ECDSA signature verification failed.")},
    };
    for (const auto &c : cases) {
        FirmwareTestKey::setSigningKeyFile(c.file);
        EXPECT_TRUE(build({0x10, false, false, false}, &reason).isEmpty()) << c.file.toStdString();
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(FirmwarePackageTest, WithoutTheEmbeddedKeyNothingIsBuiltOrVerified)
{
    const QByteArray valid = build();
    key->setEmbedded(false);
    QString reason;
    EXPECT_TRUE(build({0x10, false, false, false}, &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("Failed to load embedded firmware public key."));
    EXPECT_EQ(refusal(valid), QStringLiteral("Failed to load embedded firmware public key."));
    key->setEmbedded(true);
    EXPECT_TRUE(FirmwarePkgVerifier::verifyPackage(valid));
}

TEST_F(FirmwarePackageTest, PublicKeyTextsAndSignatureLength)
{
    const QByteArray pem = key->publicKeyPem();
    const QByteArray message("message");
    const struct {
        QByteArray pem;
        QByteArray signature;
        QString reason;
    } cases[] = {
        {pem, QByteArray(63, '\1'), QStringLiteral("Unexpected ECDSA signature length.")},
        {"no armour", QByteArray(64, '\1'), QStringLiteral("Invalid public key PEM format.")},
        {"-----END PUBLIC KEY-----\n-----BEGIN PUBLIC KEY-----", QByteArray(64, '\1'),
         QStringLiteral("Invalid public key PEM format.")},
        {"-----BEGIN PUBLIC KEY-----\n \r\n-----END PUBLIC KEY-----", QByteArray(64, '\1'),
         QStringLiteral("Failed to decode public key PEM.")},
        {"-----BEGIN PUBLIC KEY-----\nAAECAw==\n-----END PUBLIC KEY-----", QByteArray(64, '\1'),
         QStringLiteral("Invalid public key PEM format.")},
        {pem, QByteArray(64, '\1'), QStringLiteral("Package ECDSA signature verification failed.")},
    };
    for (const auto &c : cases) {
        QString reason;
        EXPECT_FALSE(FirmwarePkgVerifier::verifySignature(c.pem, message, c.signature, &reason)) << c.pem.constData();
        EXPECT_EQ(reason, c.reason) << c.pem.constData();
    }
    QString reason;
    EXPECT_TRUE(FirmwarePkgBuilder::signDigest(QByteArray(31, '\0'), pem, &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("Unexpected digest length."));
}

TEST_F(FirmwarePackageTest, MacNextFiles)
{
    const struct {
        QByteArray data;
        bool valid;
        QString reason;
    } cases[] = {
        {QByteArray::fromHex("4d41434e0000000000001f01"), true, QString()},  // "MACN", six zeros, 287
        {QByteArray::fromHex("4d41434e0000000000001f0100"), false, QStringLiteral("MACNEXT.DAT size must be 12 bytes.")},
        {QByteArray::fromHex("4d41434d0000000000001f01"), false, QStringLiteral("Invalid MACNEXT.DAT magic.")},
        {QByteArray::fromHex("4d41434e0000000000011f01"), false, QStringLiteral("MACNEXT.DAT checksum mismatch.")},
        {QByteArray::fromHex("4d41434effffffffffff1907"), true, QString()},  // the sum of unsigned bytes
    };
    for (const auto &c : cases) {
        QString reason;
        EXPECT_EQ(FirmwarePkgVerifier::verifyMacNext(c.data, &reason), c.valid) << c.data.toHex().constData();
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(FirmwarePackageTest, DerIntegersBecomeThirtyTwoBytes)
{
    const QByteArray value = QByteArray::fromHex("81") + QByteArray(31, '\x22');
    const struct {
        QByteArray der;
        QByteArray value;
        int consumed;
    } cases[] = {
        {QByteArray::fromHex("0221") + QByteArray(1, '\0') + value, value, 35},
        {QByteArray::fromHex("021f") + value.mid(1), QByteArray(1, '\0') + value.mid(1), 33},
        {QByteArray::fromHex("028120") + value + "tail", value, 35},
        {QByteArray::fromHex("0221") + QByteArray(1, '\1') + value, QByteArray(), 0},
        {QByteArray::fromHex("0220") + value.left(31), QByteArray(), 0},
        {QByteArray::fromHex("0320") + value, QByteArray(), 0},
        {QByteArray::fromHex("0282"), QByteArray(), 0},
    };
    for (const auto &c : cases) {
        int consumed = 0;
        EXPECT_EQ(FirmwarePkgBuilder::readDerInteger32(reinterpret_cast<const quint8 *>(c.der.constData()),
                                                       c.der.size(), &consumed),
                  c.value)
            << c.der.toHex().constData();
        EXPECT_EQ(consumed, c.consumed) << c.der.toHex().constData();
    }
}
