#pragma once

#include <QByteArray>

// ECDSA over the P-256 curve on a SHA-256 digest, with signatures in the
// 64-byte r||s form. Stands in for the platform cryptography API the
// package format was made with.
namespace EcdsaP256 {

QByteArray sha256(const QByteArray &data);
// r||s of a 32-byte digest under the 32-byte private scalar; empty on failure.
QByteArray signDigest(const QByteArray &digest, const QByteArray &privateScalar);
// True when `signature` (r||s) is the signature of `digest` under the public
// point (x, y), which must lie on the curve.
bool verifyDigest(const QByteArray &digest, const QByteArray &signature, const QByteArray &x, const QByteArray &y);
// The 32-byte private scalar of a P-256 key file: PKCS#8, PEM or DER, as
// `openssl genpkey` writes it. Empty when the file holds no such key.
QByteArray privateScalarOfKeyFile(const QByteArray &contents);

} // namespace EcdsaP256
