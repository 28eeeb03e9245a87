/*
 * Turns plain chunks into protected ones and back for OPC UA secure channels. Open messages are
 * signed and encrypted with RSA; the others use the symmetric keys derived from both nonces. When
 * sealing, the order is pad, fill in the size, sign, then encrypt, and opening undoes it in
 * reverse. The size comes before the signature because the signature covers the clear headers too.
 */
#include "UaSecureChannel.h"

#include "UaCrypto.h"

namespace Ua {

const QByteArray kPolicyNone = "http://opcfoundation.org/UA/SecurityPolicy#None";
const QByteArray kPolicyBasic256Sha256 = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";
const QByteArray kRsaSha256Uri = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
const QByteArray kRsaOaepUri = "http://www.w3.org/2001/04/xmlenc#rsa-oaep";

namespace {

constexpr int kSignatureBytes = 32;
constexpr int kBlock = 16;

// Writes the total length into bytes 4 to 7, lowest byte first: 300 becomes 2C 01 00 00. The chunk
// must already have its final length.
void putSize(QByteArray &chunk)
{
    const uint32_t size = uint32_t(chunk.size());
    for (int i = 0; i < 4; ++i)
        chunk[4 + i] = char(uint8_t(size >> (8 * i)));
}

// Cuts the 80 derived bytes into signing key (32), encryption key (32) and initialization vector
// (16).
ChannelKeys split(const QByteArray &material)
{
    return {material.mid(0, 32), material.mid(32, 32), material.mid(64, 16)};
}

} // namespace

// The two sides differ just in the order of the nonces. Swapping them would hand each side the
// other's keys.
void deriveChannelKeys(const QByteArray &clientNonce, const QByteArray &serverNonce, ChannelKeys *clientKeys,
                       ChannelKeys *serverKeys)
{
    *clientKeys = split(pSha256(serverNonce, clientNonce, 80));
    *serverKeys = split(pSha256(clientNonce, serverNonce, 80));
}

bool openAsymmetric(const QByteArray &chunk, int protectedStart, const QByteArray &localKey,
                    const QByteArray &remoteCertificate, QByteArray *plain)
{
    const int signatureBytes = certificateKeyBytes(remoteCertificate);
    QByteArray decrypted;
    // The minimum is the 8-byte sequence header, one padding size byte and the signature, so the
    // cuts below stay inside the data.
    if (signatureBytes <= 0 || protectedStart > chunk.size()
        || !rsaOaepDecrypt(localKey, chunk.mid(protectedStart), &decrypted)
        || decrypted.size() < 8 + signatureBytes + 1)
        return false;
    const QByteArray signedPart = chunk.left(protectedStart) + decrypted.left(decrypted.size() - signatureBytes);
    if (!rsaSha256Verify(remoteCertificate, signedPart, decrypted.right(signatureBytes)))
        return false;
    // Our key has 2048 bits, so one padding size byte and no extra one.
    const int padding = uint8_t(decrypted[decrypted.size() - signatureBytes - 1]);
    const int end = decrypted.size() - signatureBytes - 1 - padding;
    if (end < 8)
        return false;
    *plain = decrypted.left(end);
    return true;
}

bool sealAsymmetric(const QByteArray &headers, const QByteArray &plain, const QByteArray &localKey,
                    const QByteArray &remoteCertificate, QByteArray *chunk)
{
    const int remoteBytes = certificateKeyBytes(remoteCertificate);
    const int signatureBytes = privateKeyBytes(localKey);
    // OAEP with SHA-1 takes 42 bytes of each RSA block, so a 256-byte key carries 214.
    const int plainBlock = remoteBytes - 42;
    if (remoteBytes <= 42 || signatureBytes <= 0)
        return false;
    const bool extra = remoteBytes > 256;
    const int fixed = plain.size() + 1 + (extra ? 1 : 0) + signatureBytes;
    // With a 256-byte key on both sides and 140 plain bytes, fixed is 397 and padding 31. That
    // makes 428 bytes, two blocks, and 512 once encrypted.
    const int padding = (plainBlock - fixed % plainBlock) % plainBlock;
    QByteArray padded = plain;
    padded.append(QByteArray(padding + 1, char(padding & 0xFF)));
    if (extra)
        padded.append(char(padding >> 8));
    // Computed ahead because the signed header contains the final size; the encryption result is
    // compared with it afterwards.
    const int encryptedSize = (padded.size() + signatureBytes) / plainBlock * remoteBytes;
    QByteArray out = headers;
    out.append(QByteArray(encryptedSize, '\0'));
    putSize(out);
    const QByteArray header = out.left(headers.size());
    QByteArray signature;
    if (!rsaSha256Sign(localKey, header + padded, &signature))
        return false;
    QByteArray encrypted;
    if (!rsaOaepEncrypt(remoteCertificate, padded + signature, &encrypted) || encrypted.size() != encryptedSize)
        return false;
    *chunk = header + encrypted;
    return true;
}

bool openSymmetric(const QByteArray &chunk, int mode, const ChannelKeys &keys, QByteArray *plain)
{
    if (chunk.size() < 16 + 8 + kSignatureBytes)
        return false;
    QByteArray rest = chunk.mid(16);
    if (mode == 3) {
        QByteArray decrypted;
        if (!aes256Cbc(false, keys.encrypting, keys.iv, rest, &decrypted))
            return false;
        rest = decrypted;
    }
    const QByteArray signature = rest.right(kSignatureBytes);
    const QByteArray body = rest.left(rest.size() - kSignatureBytes);
    // The signature is checked before the padding is looked at, so the padding byte is used only
    // from a verified chunk.
    if (!constantTimeEqual(hmacSha256(keys.signing, chunk.left(16) + body), signature))
        return false;
    int end = body.size();
    if (mode == 3) {
        if (end < 1)
            return false;
        // Removes the padding and its size byte. An oversized padding value makes end small or
        // negative, which the next check rejects.
        end -= 1 + uint8_t(body[end - 1]);
    }
    if (end < 8)
        return false;
    *plain = body.left(end);
    return true;
}

QByteArray sealSymmetric(const QByteArray &header, const QByteArray &plain, int mode, const ChannelKeys &keys)
{
    QByteArray body = plain;
    if (mode == 3) {
        // For 100 plain bytes: 100 + 1 + 32 is 133, so 11 padding bytes bring the encrypted part
        // to 144, nine AES blocks.
        const int padding = (kBlock - (plain.size() + 1 + kSignatureBytes) % kBlock) % kBlock;
        body.append(QByteArray(padding + 1, char(padding)));
    }
    // The zeros stand in for the signature so that putSize counts it.
    QByteArray out = header.left(16) + body + QByteArray(kSignatureBytes, '\0');
    putSize(out);
    const QByteArray signature = hmacSha256(keys.signing, out.left(16) + body);
    if (mode != 3)
        return out.left(16) + body + signature;
    QByteArray encrypted;
    aes256Cbc(true, keys.encrypting, keys.iv, body + signature, &encrypted);
    return out.left(16) + encrypted;
}

// For 8192 bytes this gives 8135 in mode 3 and 8136 in mode 2; the difference is the padding size
// byte.
int symmetricBodyRoom(int chunkSize, int mode)
{
    const int room = chunkSize - 16 - kSignatureBytes;
    return mode == 3 ? room / kBlock * kBlock - 1 - 8 : room - 8;
}

} // namespace Ua
