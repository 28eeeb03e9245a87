#pragma once

// The cryptography of the Basic256Sha256 policy on OpenSSL: RSA-OAEP (SHA-1) and RSA-PKCS#1 v1.5
// with SHA-256 for the asymmetric side, P_SHA256, HMAC-SHA256 and AES-256-CBC for the symmetric
// side, and the server's self-signed certificate.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Ua {

struct CertificateRequest
{
    QByteArray commonName;
    // "DNS:…", "URI:…" or "IP:…" entries, in order.
    QStringList alternativeNames;
    int bits = 2048;
    // The validity period, in seconds from now.
    long notBeforeSec = -3600;
    long notAfterSec = 10L * 365 * 24 * 3600;
};

bool createCertificate(const CertificateRequest &request, QByteArray *certificateDer, QByteArray *keyDer);
// The RSA key size in bytes of a certificate or a private key; 0 when it cannot be read.
int certificateKeyBytes(const QByteArray &certificateDer);
int privateKeyBytes(const QByteArray &keyDer);
// Whether now lies within the certificate's validity period; false when it cannot be read.
bool certificateTimeValid(const QByteArray &certificateDer);
// The URI entries of the certificate's subject alternative names.
QList<QByteArray> certificateUris(const QByteArray &certificateDer);
QByteArray sha1(const QByteArray &data);
QByteArray randomBytes(int count);

// RSA-OAEP with SHA-1, block by block.
bool rsaOaepEncrypt(const QByteArray &certificateDer, const QByteArray &plain, QByteArray *out);
bool rsaOaepDecrypt(const QByteArray &keyDer, const QByteArray &cipher, QByteArray *out);
bool rsaSha256Sign(const QByteArray &keyDer, const QByteArray &data, QByteArray *signature);
bool rsaSha256Verify(const QByteArray &certificateDer, const QByteArray &data, const QByteArray &signature);

QByteArray pSha256(const QByteArray &secret, const QByteArray &seed, int length);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
// AES-256-CBC without padding; the data is a whole number of blocks.
bool aes256Cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, QByteArray *out);
// Compares every byte whatever the outcome.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b);

} // namespace Ua
