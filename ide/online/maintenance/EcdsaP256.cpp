#include "EcdsaP256.h"

#include <cryptopp/asn.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/oids.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

namespace EcdsaP256 {
namespace {

using namespace CryptoPP;

const DL_GroupParameters_EC<ECP> &curve()
{
    static const DL_GroupParameters_EC<ECP> params(ASN1::secp256r1());
    return params;
}

Integer integerOf(const QByteArray &bytes)
{
    return Integer(reinterpret_cast<const byte *>(bytes.constData()), size_t(bytes.size()));
}

QByteArray bytesOf(const Integer &value, int size)
{
    QByteArray bytes(size, '\0');
    value.Encode(reinterpret_cast<byte *>(bytes.data()), size_t(size));
    return bytes;
}

QByteArray derOfPem(const QByteArray &contents)
{
    static const QByteArray begin("-----BEGIN PRIVATE KEY-----");
    static const QByteArray end("-----END PRIVATE KEY-----");
    const int from = contents.indexOf(begin);
    if (from < 0)
        return contents;  // taken as DER
    const int to = contents.indexOf(end, from);
    if (to < 0)
        return {};
    return QByteArray::fromBase64(contents.mid(from + begin.size(), to - from - begin.size()).simplified().replace(' ', ""));
}

} // namespace

QByteArray sha256(const QByteArray &data)
{
    QByteArray digest(SHA256::DIGESTSIZE, '\0');
    SHA256().CalculateDigest(reinterpret_cast<byte *>(digest.data()),
                             reinterpret_cast<const byte *>(data.constData()), size_t(data.size()));
    return digest;
}

QByteArray signDigest(const QByteArray &digest, const QByteArray &privateScalar)
{
    if (digest.size() != 32 || privateScalar.size() != 32)
        return {};
    const Integer &n = curve().GetSubgroupOrder();
    const Integer d = integerOf(privateScalar);
    if (d.IsZero() || d >= n)
        return {};
    // A 256-bit digest under a 256-bit order needs no truncation.
    const Integer e = integerOf(digest);
    AutoSeededRandomPool rng;
    const DL_Algorithm_ECDSA<ECP> ecdsa;
    Integer r, s;
    do {
        const Integer k(rng, Integer::One(), n - 1);
        // The algorithm takes r as the x of kG and reduces it; it does not compute it.
        r = curve().ConvertElementToInteger(curve().ExponentiateBase(k));
        ecdsa.Sign(curve(), d, k, e, r, s);
    } while (r.IsZero() || s.IsZero());
    return bytesOf(r, 32) + bytesOf(s, 32);
}

bool verifyDigest(const QByteArray &digest, const QByteArray &signature, const QByteArray &x, const QByteArray &y)
{
    if (digest.size() != 32 || signature.size() != 64 || x.size() != 32 || y.size() != 32)
        return false;
    const Integer &n = curve().GetSubgroupOrder();
    const Integer r = integerOf(signature.left(32));
    const Integer s = integerOf(signature.mid(32));
    if (r.IsZero() || s.IsZero() || r >= n || s >= n)
        return false;
    try {
        DL_PublicKey_EC<ECP> key;
        key.Initialize(curve(), ECP::Point(integerOf(x), integerOf(y)));
        AutoSeededRandomPool rng;
        return key.Validate(rng, 3) && DL_Algorithm_ECDSA<ECP>().Verify(curve(), key, integerOf(digest), r, s);
    } catch (const CryptoPP::Exception &) {
        return false;
    }
}

QByteArray privateScalarOfKeyFile(const QByteArray &contents)
{
    const QByteArray der = derOfPem(contents);
    if (der.isEmpty())
        return {};
    try {
        DL_PrivateKey_EC<ECP> key;
        ArraySource source(reinterpret_cast<const byte *>(der.constData()), size_t(der.size()), true);
        key.Load(source);
        if (!(key.GetGroupParameters() == curve()))
            return {};
        const Integer &d = key.GetPrivateExponent();
        if (d.IsZero() || d >= curve().GetSubgroupOrder())
            return {};
        return bytesOf(d, 32);
    } catch (const CryptoPP::Exception &) {
        return {};
    }
}

} // namespace EcdsaP256
