#include "FirmwarePackage.h"

#include <QCoreApplication>

namespace FirmwarePackage {

QByteArray signedMessage(const QByteArray &header, const QByteArray &payload)
{
    static const char prefix[] = "PLC-FW-SIG-V1";
    QByteArray message;
    message.reserve(header.size() + payload.size() + int(sizeof prefix));
    message.append(prefix, int(sizeof prefix));  // with its terminating zero byte
    message.append(header).append(payload);
    return message;
}

} // namespace FirmwarePackage

QString formatPackageVersion(quint32 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 24 & 0xFF)
        .arg(version >> 16 & 0xFF)
        .arg(version >> 8 & 0xFF)
        .arg(version & 0xFF);
}

QString formatProductId(quint32 id)
{
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

bool decodePublicKeyPem(const QByteArray &pem, QByteArray *der, QString *reason, const char *context)
{
    static const QByteArray begin("-----BEGIN PUBLIC KEY-----");
    static const QByteArray end("-----END PUBLIC KEY-----");
    auto fail = [&](const char *text) {
        if (reason)
            *reason = QCoreApplication::translate(context, text);
        return false;
    };
    const int from = pem.indexOf(begin);
    const int to = pem.indexOf(end);
    if (from < 0 || to < 0 || to < from)
        return fail(QT_TRANSLATE_NOOP("FirmwarePkgVerifier", "Invalid public key PEM format."));
    QByteArray body = pem.mid(from + begin.size(), to - from - begin.size());
    body.replace('\r', QByteArray()).replace('\n', QByteArray()).replace(' ', QByteArray());
    const QByteArray decoded = QByteArray::fromBase64(body);
    if (decoded.isEmpty())
        return fail(QT_TRANSLATE_NOOP("FirmwarePkgVerifier", "Failed to decode public key PEM."));
    if (der)
        *der = decoded;
    return true;
}

bool publicPointOfDer(const QByteArray &der, QByteArray *x, QByteArray *y)
{
    if (der.size() <= 64 || quint8(der.at(der.size() - 65)) != 0x04)
        return false;
    *x = der.mid(der.size() - 64, 32);
    *y = der.right(32);
    return true;
}
