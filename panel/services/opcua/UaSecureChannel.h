#pragma once

// The protection of secure channel chunks under Basic256Sha256: the asymmetric form of the
// open messages (RSA-OAEP encryption, RSA-SHA256 signature) and the symmetric form of the
// others (HMAC-SHA256 signature, AES-256-CBC encryption) with the keys derived from the nonces.

#include <QByteArray>

namespace Ua {

extern const QByteArray kPolicyNone;
extern const QByteArray kPolicyBasic256Sha256;
extern const QByteArray kRsaSha256Uri;
extern const QByteArray kRsaOaepUri;

struct ChannelKeys
{
    QByteArray signing;
    QByteArray encrypting;
    QByteArray iv;
};

// The keys each side secures its messages with, from the two nonces.
void deriveChannelKeys(const QByteArray &clientNonce, const QByteArray &serverNonce, ChannelKeys *clientKeys,
                       ChannelKeys *serverKeys);

// The plain sequence header and body of an open chunk whose protected part starts at
// protectedStart: decrypted with the local key and checked against the sender's signature.
bool openAsymmetric(const QByteArray &chunk, int protectedStart, const QByteArray &localKey,
                    const QByteArray &remoteCertificate, QByteArray *plain);
// A whole open chunk: the headers (type, a size to be filled, channel and security headers),
// then the plain part padded, signed with the local key and encrypted for the receiver.
bool sealAsymmetric(const QByteArray &headers, const QByteArray &plain, const QByteArray &localKey,
                    const QByteArray &remoteCertificate, QByteArray *chunk);

// mode: 2 Sign, 3 SignAndEncrypt. The 16 header bytes stay in the clear.
bool openSymmetric(const QByteArray &chunk, int mode, const ChannelKeys &keys, QByteArray *plain);
QByteArray sealSymmetric(const QByteArray &header, const QByteArray &plain, int mode, const ChannelKeys &keys);
// How many body bytes fit into one chunk of that size after the sequence header.
int symmetricBodyRoom(int chunkSize, int mode);

} // namespace Ua
