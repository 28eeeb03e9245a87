/*
 * Wraps OpenSSL behind functions that take and return byte arrays, with certificates and keys in
 * DER form. The public-key functions parse their key afresh on each call, so no state is kept
 * between calls and no OpenSSL object leaves the file. Encrypting and verifying take the peer's
 * certificate, decrypting and signing the own private key. Functions returning bool fill their
 * output through a pointer, and that output counts just when they return true. pSha256() builds on
 * hmacSha256() to derive key material of the length asked for.
 */
#include "UaCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace Ua {

namespace {

// One deleter for the OpenSSL types held here, each overload calling the matching free function,
// so that early returns release what was created.
struct Free
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
};

template <typename T>
using Owned = std::unique_ptr<T, Free>;

Owned<X509> readCertificate(const QByteArray &der)
{
    // The d2i functions advance the pointer they are given, so they get a local copy. Empty input
    // gives null, as does input that does not parse.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    return Owned<X509>(der.isEmpty() ? nullptr : d2i_X509(nullptr, &p, der.size()));
}

Owned<EVP_PKEY> publicKeyOf(const QByteArray &certificateDer)
{
    Owned<X509> cert = readCertificate(certificateDer);
    // X509_get_pubkey() hands out a reference of its own, so the key stays valid after the
    // certificate is freed at the end of this function.
    return Owned<EVP_PKEY>(cert ? X509_get_pubkey(cert.get()) : nullptr);
}

Owned<EVP_PKEY> readPrivateKey(const QByteArray &der)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    return Owned<EVP_PKEY>(der.isEmpty() ? nullptr : d2i_AutoPrivateKey(nullptr, &p, der.size()));
}

// Builds an extension from OpenSSL's text syntax. The certificate is passed as both issuer and
// subject because it is self-signed, and the "hash" key identifier is computed from the subject's
// public key, which must therefore be set beforehand.
bool addExtension(X509 *cert, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext() stores a copy, so this one is freed whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// RSA handles one block at a time, so longer data is split. OAEP with SHA-1 takes 42 bytes (two
// 20-byte hashes and 2 more) from each block: a 2048-bit key has 256-byte blocks carrying up to
// 214 bytes. 500 bytes are split into 214, 214 and 72 and become 768. The output must not be the
// input array, as it is cleared before the input is read.
bool rsaOaep(bool encrypt, EVP_PKEY *key, const QByteArray &in, QByteArray *out)
{
    if (!key)
        return false;
    const int size = EVP_PKEY_get_size(key);
    const int plainBlock = size - 42;
    const int inBlock = encrypt ? plainBlock : size;
    // The size test comes first: it keeps the remainder from dividing by zero and guarantees a
    // positive step for the loop. Cipher text must be whole blocks; empty input passes and gives
    // empty output.
    if (size <= 42 || (!encrypt && in.size() % size != 0))
        return false;
    out->clear();
    for (int offset = 0; offset < in.size(); offset += inBlock) {
        Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new(key, nullptr));
        if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1
            || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
            || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) != 1)
            return false;
        const QByteArray block = in.mid(offset, inBlock);
        // Goes in as the room in the buffer and comes back as the bytes written, which on
        // decryption is less than the block, hence the cut before appending.
        size_t length = size_t(size);
        QByteArray result(size, '\0');
        const auto *src = reinterpret_cast<const unsigned char *>(block.constData());
        auto *dst = reinterpret_cast<unsigned char *>(result.data());
        const int rc = encrypt ? EVP_PKEY_encrypt(ctx.get(), dst, &length, src, size_t(block.size()))
                               : EVP_PKEY_decrypt(ctx.get(), dst, &length, src, size_t(block.size()));
        if (rc != 1)
            return false;
        out->append(result.left(int(length)));
    }
    return true;
}

} // namespace

// Makes a new RSA key and a certificate for it, signed with that same key. The signature covers
// all other fields, so signing has to come last.
bool createCertificate(const CertificateRequest &request, QByteArray *certificateDer, QByteArray *keyDer)
{
    Owned<EVP_PKEY> key(EVP_RSA_gen(unsigned(request.bits)));
    Owned<X509> cert(X509_new());
    if (!key || !cert)
        return false;
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    const QByteArray serial = randomBytes(16);
    BIGNUM *bn = BN_bin2bn(reinterpret_cast<const unsigned char *>(serial.constData()), 15, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Both offsets count from the current time; the default start of -3600 lets a peer whose clock
    // is up to an hour behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), request.notBeforeSec);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), request.notAfterSec);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(request.commonName.constData()),
                               request.commonName.size(), -1, 0);
    // Issuer equal to subject marks the certificate as self-signed; the subject has to be complete
    // before it is copied here.
    X509_set_issuer_name(cert.get(), name);
    bool ok = addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")
              && addExtension(cert.get(), NID_key_usage,
                              "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment")
              && addExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth")
              && addExtension(cert.get(), NID_subject_key_identifier, "hash");
    // OpenSSL takes the entries as one comma-separated text, such as "DNS:a,DNS:b". With no
    // entries the extension is left out, since an empty value would not parse.
    if (ok && !request.alternativeNames.isEmpty())
        ok = addExtension(cert.get(), NID_subject_alt_name, request.alternativeNames.join(QLatin1Char(',')).toUtf8());
    if (!ok || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return false;
    // With a null buffer i2d allocates one itself, which must go back through OPENSSL_free(). It
    // is reset to null before the key is encoded, or i2d would write into the freed memory.
    unsigned char *buffer = nullptr;
    int length = i2d_X509(cert.get(), &buffer);
    if (length <= 0)
        return false;
    *certificateDer = QByteArray(reinterpret_cast<const char *>(buffer), length);
    OPENSSL_free(buffer);
    buffer = nullptr;
    length = i2d_PrivateKey(key.get(), &buffer);
    if (length <= 0)
        return false;
    *keyDer = QByteArray(reinterpret_cast<const char *>(buffer), length);
    // Wipes the private key before the memory is released, so that this copy does not linger on
    // the heap. The copy in keyDer is the caller's to protect.
    OPENSSL_cleanse(buffer, size_t(length));
    OPENSSL_free(buffer);
    return true;
}

// A 2048-bit key gives 256, which is also the length of its signatures and of each OAEP cipher
// block.
int certificateKeyBytes(const QByteArray &certificateDer)
{
    Owned<EVP_PKEY> key = publicKeyOf(certificateDer);
    return key ? EVP_PKEY_get_size(key.get()) : 0;
}

int privateKeyBytes(const QByteArray &keyDer)
{
    Owned<EVP_PKEY> key = readPrivateKey(keyDer);
    return key ? EVP_PKEY_get_size(key.get()) : 0;
}

// Both comparisons are strict, so a date that cannot be read, which compares as 0, makes the
// result false. Nothing but the dates is looked at.
bool certificateTimeValid(const QByteArray &certificateDer)
{
    Owned<X509> cert = readCertificate(certificateDer);
    // X509_cmp_current_time: -1 for a time before now, 1 after, 0 when unreadable.
    return cert && X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0
           && X509_cmp_current_time(X509_get0_notAfter(cert.get())) > 0;
}

QList<QByteArray> certificateUris(const QByteArray &certificateDer)
{
    QList<QByteArray> uris;
    Owned<X509> cert = readCertificate(certificateDer);
    if (!cert)
        return uris;
    // Null when the certificate has no such extension; the loop then does not run and the free
    // call accepts it.
    auto *names = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert.get(), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names, i);
        // Copied by stored length rather than up to a terminator, so a zero byte inside the entry
        // stays visible to a comparison.
        if (name->type == GEN_URI)
            uris.append(QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(name->d.uniformResourceIdentifier)),
                                   ASN1_STRING_length(name->d.uniformResourceIdentifier)));
    }
    GENERAL_NAMES_free(names);
    return uris;
}

QByteArray sha1(const QByteArray &data)
{
    QByteArray out(SHA_DIGEST_LENGTH, '\0');
    SHA1(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
         reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Returns an empty array when the generator fails, so callers have to check the size before using
// the bytes as a key or nonce.
QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return {};
    return out;
}

bool rsaOaepEncrypt(const QByteArray &certificateDer, const QByteArray &plain, QByteArray *out)
{
    Owned<EVP_PKEY> key = publicKeyOf(certificateDer);
    return rsaOaep(true, key.get(), plain, out);
}

bool rsaOaepDecrypt(const QByteArray &keyDer, const QByteArray &cipher, QByteArray *out)
{
    Owned<EVP_PKEY> key = readPrivateKey(keyDer);
    return rsaOaep(false, key.get(), cipher, out);
}

bool rsaSha256Sign(const QByteArray &keyDer, const QByteArray &data, QByteArray *signature)
{
    Owned<EVP_PKEY> key = readPrivateKey(keyDer);
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    size_t length = 0;
    const auto *src = reinterpret_cast<const unsigned char *>(data.constData());
    if (EVP_DigestSign(ctx.get(), nullptr, &length, src, size_t(data.size())) != 1)
        return false;
    signature->resize(int(length));
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature->data()), &length, src,
                       size_t(data.size()))
        != 1)
        return false;
    signature->resize(int(length));
    return true;
}

bool rsaSha256Verify(const QByteArray &certificateDer, const QByteArray &data, const QByteArray &signature)
{
    Owned<EVP_PKEY> key = publicKeyOf(certificateDer);
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // The result is 1 for a match, 0 for a mismatch and possibly negative on an error, so it is
    // compared with 1; taken as a truth value, an error would pass as a valid signature.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    QByteArray out(32, '\0');
    unsigned int length = 32;
    HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(data.constData()),
         size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &length);
    return out;
}

// Each round replaces a with its HMAC, then appends the HMAC of a followed by the seed. A round
// adds 32 bytes: for 80 bytes three rounds make 96 and the last 16 are cut off. Equal secret and
// seed give equal output, which is how two peers arrive at the same keys. A length of 0 gives an
// empty array.
QByteArray pSha256(const QByteArray &secret, const QByteArray &seed, int length)
{
    QByteArray out;
    QByteArray a = seed;
    while (out.size() < length) {
        a = hmacSha256(secret, a);
        out += hmacSha256(secret, a + seed);
    }
    return out.left(length);
}

// Input that is not whole 16-byte blocks is refused, as are a key other than 32 bytes and an IV
// other than 16. The output must be a different array from the input, which would otherwise be
// resized before it is read.
bool aes256Cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, QByteArray *out)
{
    if (key.size() != 32 || iv.size() != 16 || in.size() % 16 != 0)
        return false;
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0)
               != 1)
        return false;
    // With padding on, encryption would add a block and decryption would try to strip one. Callers
    // add and remove their own, so 48 bytes in give 48 bytes out.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // OpenSSL asks for room for one block more than the input; the surplus is cut off below.
    out->resize(in.size() + 16);
    int length = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out->data()), &length,
                         reinterpret_cast<const unsigned char *>(in.constData()), in.size())
            != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out->data()) + length, &tail) != 1)
        return false;
    out->resize(length + tail);
    return true;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR instead of returning at the first one, so the time taken
    // does not tell how many leading bytes of a signature matched. Arrays of different sizes are
    // turned down at once, without this loop.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace Ua
