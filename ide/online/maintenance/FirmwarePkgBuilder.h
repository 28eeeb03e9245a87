#pragma once

#include "FirmwarePackage.h"

#include <QCoreApplication>

// Builds and signs the one package the IDE makes itself: the action-only
// factory reset. The private key is never the IDE's own: it is read from the
// file the setting "firmwareSigningKeyFile" names, for each signature.
class FirmwarePkgBuilder
{
    Q_DECLARE_TR_FUNCTIONS(FirmwarePkgBuilder)

public:
    static QString signingKeySetting() { return QStringLiteral("firmwareSigningKeyFile"); }

    static QByteArray buildFactoryResetPackage(const FactoryResetOptions &options, QString *reason = nullptr);
    // r||s of a SHA-256 digest; the public key gives the point the private key must match.
    static QByteArray signDigest(const QByteArray &digest, const QByteArray &publicKeyPem, QString *reason = nullptr);
    // A DER INTEGER as exactly 32 big-endian bytes (leading zeros dropped or
    // added), or empty; `consumed` gets tag, length and value bytes.
    static QByteArray readDerInteger32(const quint8 *bytes, int length, int *consumed = nullptr);
};
