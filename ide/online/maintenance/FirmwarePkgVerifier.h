#pragma once

#include "FirmwarePackage.h"

#include <QCoreApplication>

// Checks firmware packages and MACNEXT.DAT. Every check stands alone; a
// failure gives false and, where the caller asks for it, the reason.
class FirmwarePkgVerifier
{
    Q_DECLARE_TR_FUNCTIONS(FirmwarePkgVerifier)

public:
    static bool verifyPackage(const QByteArray &package, FirmwarePackageInfo *info = nullptr,
                              QString *reason = nullptr);
    static bool verifySignature(const QByteArray &publicKeyPem, const QByteArray &message,
                                const QByteArray &signature, QString *reason = nullptr);
    static bool verifyMacNext(const QByteArray &data, QString *reason = nullptr);
    // The embedded verification key, read anew on every call.
    static QByteArray loadEmbeddedPublicKey(QString *reason = nullptr);
};
