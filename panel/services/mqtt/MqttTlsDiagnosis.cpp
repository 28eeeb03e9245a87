/*
 * Explains a failed TLS connection by repeating the handshake on a socket of its own. The CA file
 * is checked first, then the handshake runs against its certificates alone, and the errors it
 * leaves are put into words. It blocks the calling thread while it waits.
 */
#include "MqttTlsDiagnosis.h"

#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>

namespace Hmi {

namespace {

QString reasonOf(const QSslError &error, const QString &host, const QString &caFile)
{
    switch (error.error()) {
    case QSslError::HostNameMismatch:
        return QStringLiteral("host name mismatch: the broker's certificate is not for %1").arg(host);
    // These codes all mean that the chain did not end at a trusted CA, so they share one text.
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("unknown CA: the broker's certificate is not signed by a CA of %1").arg(caFile);
    default:
        return error.errorString();
    }
}

} // namespace

QString mqttTlsFailure(const QString &host, int port, const QString &caFile, int timeoutMs)
{
    if (!QFileInfo(caFile).isFile())
        return QStringLiteral("CA file not found: %1").arg(caFile);
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile);
    if (authorities.isEmpty())
        return QStringLiteral("CA file holds no certificate: %1").arg(caFile);
    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    // Replaces the default CA list, so a broker signed by a CA known only to the system fails here
    // too.
    tls.setCaCertificates(authorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted(host, quint16(port));
    if (socket.waitForEncrypted(timeoutMs))
        return QString();
    // The first certificate error says most: the chain before the name.
    const QList<QSslError> errors = socket.sslHandshakeErrors();
    // A self-signed certificate with the wrong name is therefore reported as an unknown CA,
    // whichever error came first.
    for (const QSslError &error : errors) {
        if (error.error() != QSslError::HostNameMismatch)
            return reasonOf(error, host, caFile);
    }
    // No errors means no verdict on the certificate, as when the connection was refused.
    return errors.isEmpty() ? QString() : reasonOf(errors.first(), host, caFile);
}

} // namespace Hmi
