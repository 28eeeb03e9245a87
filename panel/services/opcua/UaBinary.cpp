/*
 * Encodes and decodes OPC UA binary values in memory. Writer appends to its public data array, and
 * its composite methods are built from the scalar ones, so byte order is settled in u16(), u32()
 * and u64(). Reader walks a byte array it holds by reference, which must therefore outlive it. Its
 * bounds checks go through need(), and a failure is sticky: later reads return zeros or empty
 * values without moving on. Callers can thus decode a whole structure and test ok() once at the
 * end, but must not act on the values before that.
 */
#include "UaBinary.h"

#include <QDateTime>

#include <cstring>

namespace Ua {

namespace {
// Variants, data values and diagnostics can contain one another, so the depth carried through the
// reader bounds the recursion; without it a deeply nested message could exhaust the stack. Depths
// 0 to 8 pass and 9 fails. A variant directly inside a variant costs two levels, one in
// skipBuiltIn() and one in variant().
constexpr int kMaxNesting = 8;
}

void Writer::u16(uint16_t v)
{
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}

void Writer::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8(uint8_t(v >> (8 * i)));
}

void Writer::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        u8(uint8_t(v >> (8 * i)));
}

// The bit pattern is copied into an integer so that the float gets the same little-endian order as
// u32(); memcpy does this without breaking the aliasing rules.
void Writer::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void Writer::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u64(bits);
}

void Writer::string(const QByteArray &s)
{
    // Null and empty differ on the wire: a null array becomes length -1, an empty but non-null one
    // length 0, both without bytes after it.
    if (s.isNull()) {
        i32(-1);
        return;
    }
    i32(s.size());
    data.append(s);
}

// Picks the shortest form that holds the id. Numeric 85 in namespace 0 becomes 00 55; 1000 in
// namespace 2 becomes 01 02 E8 03; 70000 exceeds 16 bits and takes the seven-byte form 02 02 00 70
// 11 01 00. GUID and opaque ids are tested first because their numeric part is 0 and would
// otherwise pass for a two-byte id.
void Writer::nodeId(const NodeId &n)
{
    if (n.otherKind == 4 || n.otherKind == 5) {
        u8(n.otherKind);
        u16(n.ns);
        if (n.otherKind == 4)
            data.append(n.text.leftJustified(16, '\0', true));
        else
            string(n.text);
    } else if (n.isString) {
        u8(3);
        u16(n.ns);
        string(n.text);
    } else if (n.ns == 0 && n.numeric <= 0xFF) {
        u8(0);
        u8(uint8_t(n.numeric));
    } else if (n.ns <= 0xFF && n.numeric <= 0xFFFF) {
        u8(1);
        u8(uint8_t(n.ns));
        u16(uint16_t(n.numeric));
    } else {
        u8(2);
        u16(n.ns);
        u32(n.numeric);
    }
}

void Writer::qualifiedName(uint16_t ns, const QByteArray &name)
{
    u16(ns);
    string(name);
}

// The mask byte tells the reader which parts follow. An empty locale is left out, while the text
// is dropped just when it is null, so an empty non-null text still goes out with length 0.
void Writer::localizedText(const QByteArray &locale, const QByteArray &text)
{
    uint8_t mask = 0;
    if (!locale.isEmpty())
        mask |= 1;
    if (!text.isNull())
        mask |= 2;
    u8(mask);
    if (mask & 1)
        string(locale);
    if (mask & 2)
        string(text);
}

void Writer::variant(const Variant &v)
{
    if (v.type == 0) {
        u8(0);
        return;
    }
    // The low six bits hold the type and 0x80 marks an array: an array of String (12) starts with
    // 0x8C.
    u8(uint8_t(v.type | (v.isArray ? 0x80 : 0)));
    if (v.isArray) {
        if (v.type == String) {
            i32(v.strings.size());
            for (const QByteArray &s : v.strings)
                string(s);
        } else {
            // The encoded bytes must begin with the element count, since none is written here;
            // Reader::variant() stores them that way.
            raw(v.encoded);
        }
        return;
    }
    switch (v.type) {
    case Boolean: boolean(v.b); break;
    case SByte: u8(uint8_t(int8_t(v.i))); break;
    case Byte: u8(uint8_t(v.u)); break;
    case Int16: u16(uint16_t(int16_t(v.i))); break;
    case UInt16: u16(uint16_t(v.u)); break;
    case Int32: i32(int32_t(v.i)); break;
    case UInt32: u32(uint32_t(v.u)); break;
    case Int64: case DateTime: i64(v.i); break;
    case UInt64: u64(v.u); break;
    case StatusCode: u32(uint32_t(v.u)); break;
    case Float: f32(float(v.d)); break;
    case Double: f64(v.d); break;
    case String: case ByteString: case XmlElement: string(v.bytes); break;
    default: raw(v.encoded); break;
    }
}

// Builds the mask first because it precedes the fields. A status of 0 is omitted even when
// hasStatus is set, as an absent status already means Good.
void Writer::dataValue(const DataValue &v)
{
    uint8_t mask = 0;
    if (v.hasValue)
        mask |= 0x01;
    if (v.hasStatus && v.status != 0)
        mask |= 0x02;
    if (v.hasSourceTime)
        mask |= 0x04;
    if (v.hasServerTime)
        mask |= 0x08;
    u8(mask);
    if (mask & 0x01)
        variant(v.value);
    if (mask & 0x02)
        u32(v.status);
    if (mask & 0x04)
        i64(v.sourceTime);
    if (mask & 0x08)
        i64(v.serverTime);
}

// A null type id in its two-byte form, then encoding 0 for "no body".
void Writer::emptyExtensionObject()
{
    u8(0);
    u8(0);
    u8(0);
}

void Writer::extensionObject(uint32_t encodingId, const QByteArray &body)
{
    nodeId(NodeId::num(encodingId));
    u8(1);
    string(body);
}

// Takes 24 bytes: 8 for the time, 4 for the handle, 4 for the result, 1 for an empty diagnostics
// mask, 4 for an empty string table and 3 for the additional header. The handle has to be the one
// from the request, so that the client can match the answer.
void Writer::responseHeader(uint32_t requestHandle, uint32_t serviceResult)
{
    i64(nowDateTime());
    u32(requestHandle);
    u32(serviceResult);
    u8(0);
    i32(0);
    emptyExtensionObject();
}

void Writer::stringArray(const QList<QByteArray> &list)
{
    i32(list.size());
    for (const QByteArray &s : list)
        string(s);
}

// Overwrites four bytes already written, for a field whose value is known after what follows it,
// such as a length. The range from at to at + 3 must lie within data.
void Writer::patchU32(int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char(uint8_t(v >> (8 * i)));
}

bool Reader::need(int n)
{
    // Compares by subtraction because pos + n could overflow for a huge n read from the message.
    if (!good || n < 0 || data.size() - pos < n) {
        good = false;
        return false;
    }
    return true;
}

void Reader::skip(int n)
{
    if (need(n))
        pos += n;
}

uint8_t Reader::u8()
{
    if (!need(1))
        return 0;
    return uint8_t(data[pos++]);
}

uint16_t Reader::u16()
{
    if (!need(2))
        return 0;
    // Each char goes through uint8_t first; a signed 0xFF would otherwise extend to all ones and
    // spoil the upper byte.
    const uint16_t v = uint16_t(uint8_t(data[pos]) | (uint8_t(data[pos + 1]) << 8));
    pos += 2;
    return v;
}

uint32_t Reader::u32()
{
    if (!need(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(data[pos + i])) << (8 * i);
    pos += 4;
    return v;
}

uint64_t Reader::u64()
{
    if (!need(8))
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(uint8_t(data[pos + i])) << (8 * i);
    pos += 8;
    return v;
}

float Reader::f32()
{
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double Reader::f64()
{
    const uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A negative length gives a null array and 0 an empty non-null one. When the length itself cannot
// be read it counts as 0, so isNull does not reveal a failure; ok() does.
QByteArray Reader::string(bool *isNull)
{
    const int32_t length = i32();
    if (isNull)
        *isNull = length < 0;
    if (!good || length <= 0)
        return length == 0 ? QByteArray("") : QByteArray();
    if (!need(length))
        return {};
    const QByteArray s = data.mid(pos, length);
    pos += length;
    return s;
}

NodeId Reader::nodeId()
{
    NodeId n;
    // Drops the top two bits, which expandedNodeId() uses as flags, leaving the encoding form.
    const uint8_t encoding = u8() & 0x3F;
    switch (encoding) {
    case 0: n.numeric = u8(); break;
    case 1: n.ns = u8(); n.numeric = u16(); break;
    case 2: n.ns = u16(); n.numeric = u32(); break;
    case 3: n.ns = u16(); n.isString = true; n.text = string(); if (n.text.isNull()) n.text = ""; break;
    case 4:
        n.ns = u16();
        n.otherKind = 4;
        if (need(16)) {
            n.text = data.mid(pos, 16);
            pos += 16;
        }
        break;
    case 5: n.ns = u16(); n.otherKind = 5; n.text = string(); break;
    default: fail(); break;
    }
    return n;
}

NodeId Reader::expandedNodeId()
{
    if (!need(1))
        return {};
    // Peeks at the byte without consuming it, as nodeId() reads it again and masks the flags off.
    // The namespace URI and then the server index follow the id and are read past, not returned.
    const uint8_t flags = uint8_t(data[pos]);
    NodeId n = nodeId();
    if (flags & 0x80)
        string();
    if (flags & 0x40)
        u32();
    return n;
}

void Reader::qualifiedName(uint16_t *ns, QByteArray *name)
{
    const uint16_t n = u16();
    const QByteArray s = string();
    if (ns)
        *ns = n;
    if (name)
        *name = s;
}

void Reader::localizedText(QByteArray *locale, QByteArray *text)
{
    const uint8_t mask = u8();
    const QByteArray l = (mask & 1) ? string() : QByteArray();
    const QByteArray t = (mask & 2) ? string() : QByteArray();
    if (locale)
        *locale = l;
    if (text)
        *text = t;
}

int Reader::arrayLength(int minElementSize)
{
    const int32_t n = i32();
    if (!good || n <= 0)
        return 0;
    // Multiplied in 64 bits so that a large count cannot wrap. With 100 bytes left, 1000 elements
    // of at least 4 bytes need 4000 and fail here, before a caller loops or allocates for them.
    if (int64_t(n) * qMax(1, minElementSize) > remaining()) {
        fail();
        return 0;
    }
    return n;
}

void Reader::skipDiagnosticInfo(int depth)
{
    if (depth > kMaxNesting) {
        fail();
        return;
    }
    const uint8_t mask = u8();
    // The four low bits each announce one 32-bit index; a string, a status code and a nested
    // diagnostic follow in that order.
    for (int bit = 0; bit < 4; ++bit)
        if (mask & (1 << bit))
            u32();
    if (mask & 0x10)
        string();
    if (mask & 0x20)
        u32();
    if (mask & 0x40)
        skipDiagnosticInfo(depth + 1);
}

// Moves past one value by its type. Types without a fixed size are decoded and their result
// dropped, since their length is known after reading them.
void Reader::skipBuiltIn(uint8_t type, int depth)
{
    if (depth > kMaxNesting) {
        fail();
        return;
    }
    switch (type) {
    case Boolean: case SByte: case Byte: skip(1); break;
    case Int16: case UInt16: skip(2); break;
    case Int32: case UInt32: case Float: case StatusCode: skip(4); break;
    case Int64: case UInt64: case Double: case DateTime: skip(8); break;
    case Guid: skip(16); break;
    case String: case ByteString: case XmlElement: string(); break;
    case NodeIdType: nodeId(); break;
    case ExpandedNodeIdType: expandedNodeId(); break;
    case QualifiedName: qualifiedName(nullptr, nullptr); break;
    case LocalizedText: localizedText(nullptr, nullptr); break;
    case ExtensionObject: {
        QByteArray body;
        extensionObject(&body);
        break;
    }
    case DataValueType: dataValue(depth + 1); break;
    case VariantType: variant(depth + 1); break;
    case DiagnosticInfo: skipDiagnosticInfo(depth + 1); break;
    default: fail(); break;
    }
}

NodeId Reader::extensionObject(QByteArray *body)
{
    const NodeId type = nodeId();
    const uint8_t encoding = u8();
    QByteArray b;
    if (encoding == 1 || encoding == 2)
        b = string();
    else if (encoding != 0)
        fail();
    // A body in encoding 2 is consumed to keep the position right but handed back as empty,
    // because callers expect binary.
    if (body)
        *body = encoding == 1 ? b : QByteArray();
    return type;
}

// Scalars are decoded into the member for their kind; other types are skipped over and their raw
// bytes kept in encoded. Type 0 is a valid empty variant, while ids above 25 fail.
Variant Reader::variant(int depth)
{
    Variant v;
    if (depth > kMaxNesting) {
        fail();
        return v;
    }
    const uint8_t mask = u8();
    const uint8_t type = mask & 0x3F;
    if (!good || type == 0)
        return v;
    if (type > DiagnosticInfo) {
        fail();
        return v;
    }
    v.type = type;
    if (mask & 0x80) {
        v.isArray = true;
        // Taken before the count, so that encoded includes it.
        const int start = pos;
        const int n = arrayLength(1);
        if (type == String) {
            for (int k = 0; k < n && good; ++k)
                v.strings.append(string());
        } else {
            for (int k = 0; k < n && good; ++k)
                skipBuiltIn(type, depth + 1);
        }
        // Array dimensions follow the elements and must be consumed, or the next field would start
        // inside them.
        if (mask & 0x40) {
            const int dims = arrayLength(4);
            for (int k = 0; k < dims && good; ++k)
                u32();
        }
        if (good)
            v.encoded = data.mid(start, pos - start);
        return v;
    }
    const int start = pos;
    switch (type) {
    case Boolean: v.b = boolean(); break;
    case SByte: v.i = int8_t(u8()); break;
    case Byte: v.u = u8(); break;
    case Int16: v.i = int16_t(u16()); break;
    case UInt16: v.u = u16(); break;
    case Int32: v.i = i32(); break;
    case UInt32: case StatusCode: v.u = u32(); break;
    case Int64: case DateTime: v.i = i64(); break;
    case UInt64: v.u = u64(); break;
    case Float: v.d = f32(); break;
    case Double: v.d = f64(); break;
    case String: case ByteString: case XmlElement: v.bytes = string(); break;
    default:
        skipBuiltIn(type, depth + 1);
        if (good)
            v.encoded = data.mid(start, pos - start);
        break;
    }
    return v;
}

DataValue Reader::dataValue(int depth)
{
    DataValue v;
    const uint8_t mask = u8();
    if (mask & 0x01) {
        v.hasValue = true;
        v.value = variant(depth + 1);
    }
    if (mask & 0x02) {
        v.hasStatus = true;
        v.status = u32();
    }
    if (mask & 0x04) {
        v.hasSourceTime = true;
        v.sourceTime = i64();
    }
    // Wire order is not bit order: the source picoseconds (0x10) come before the server time
    // (0x08). They are read and dropped.
    if (mask & 0x10)
        u16();
    if (mask & 0x08) {
        v.hasServerTime = true;
        v.serverTime = i64();
    }
    if (mask & 0x20)
        u16();
    return v;
}

// The unused fields, in order timestamp, diagnostics mask, audit id, timeout and additional
// header, still have to be read so that the position ends at the request's own parameters.
RequestHeader Reader::requestHeader()
{
    RequestHeader h;
    h.authToken = nodeId();
    i64();
    h.handle = u32();
    u32();
    string();
    u32();
    extensionObject(nullptr);
    return h;
}

QByteArray serviceFault(uint32_t requestHandle, uint32_t serviceResult)
{
    Writer w;
    // 397 does not fit in one byte, so the id is written as 01 00 8D 01; with the 24-byte header
    // the whole fault takes 28 bytes.
    w.nodeId(NodeId::num(397));
    w.responseHeader(requestHandle, serviceResult);
    return w.data;
}

int64_t dateTimeFromMs(int64_t ms)
{
    // A millisecond is 10000 intervals of 100 ns, and the constant is the 1601 to 1970 distance in
    // those intervals; ms = 1 gives 116444736000010000.
    return ms * 10000 + 116444736000000000LL;
}

int64_t nowDateTime()
{
    return dateTimeFromMs(QDateTime::currentMSecsSinceEpoch());
}

} // namespace Ua
