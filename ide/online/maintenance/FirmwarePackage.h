#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The package a controller's boot loader takes: a 192-byte header, an
// optional payload and a 64-byte ECDSA P-256 signature (r then s).
namespace FirmwarePackage {
constexpr int kHeaderSize = 192;
constexpr int kSignatureSize = 64;
constexpr int kMinimumSize = kHeaderSize + kSignatureSize;
constexpr int kMacNextSize = 12;
constexpr quint32 kLoadAddress = 0x08020000;

constexpr quint32 kEncrypted = 1u << 0;
constexpr quint32 kMultiple = 1u << 1;
constexpr quint32 kHasFirmware = 1u << 2;
constexpr quint32 kFactoryReset = 1u << 3;
constexpr quint32 kSetMac = 1u << 4;
constexpr quint32 kKnownFlags = kEncrypted | kMultiple | kHasFirmware | kFactoryReset | kSetMac;

// Resource path of the key that verifies every package.
inline QString publicKeyResource() { return QStringLiteral(":/ambrel/firmware/firmware_public.pem"); }

// The message the signature covers: "PLC-FW-SIG-V1", a zero byte, the header, the payload.
QByteArray signedMessage(const QByteArray &header, const QByteArray &payload);
} // namespace FirmwarePackage

struct FirmwarePackageInfo
{
    quint32 productId = 0;
    quint32 version = 0;
    quint32 flags = 0;
    quint32 plainSize = 0;
    quint32 cipherSize = 0;
    QString model;
    bool multiple = false;
    bool hasFirmware = false;
    bool factoryReset = false;
    bool setMac = false;
};

struct FactoryResetOptions
{
    quint32 productId = 0;
    bool oneTime = false;
    bool retainNetwork = false;
    bool clearRetainData = false;
};

// Four decimal numbers from the most significant byte down, joined by dots.
QString formatPackageVersion(quint32 version);
// A product ID as the maintenance windows show it: 8 hexadecimal digits.
QString formatProductId(quint32 id);

// The DER of a PEM public key. `context` is the translation context of the
// texts: the builder and the verifier each report in their own.
bool decodePublicKeyPem(const QByteArray &pem, QByteArray *der, QString *reason, const char *context);
// X and Y of the uncompressed point that ends a P-256 public key's DER.
bool publicPointOfDer(const QByteArray &der, QByteArray *x, QByteArray *y);
