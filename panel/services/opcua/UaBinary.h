#pragma once

// The OPC UA binary encoding: little-endian scalars, length-prefixed strings and arrays, and
// the built-in structures the server exchanges. The reader checks every length and count
// against the bytes present and turns failed once anything does not fit.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace Ua {

// Built-in type ids of the binary encoding.
enum BuiltIn : uint8_t {
    Boolean = 1, SByte, Byte, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, String, DateTime,
    Guid, ByteString, XmlElement, NodeIdType, ExpandedNodeIdType, StatusCode, QualifiedName, LocalizedText,
    ExtensionObject, DataValueType, VariantType, DiagnosticInfo
};

struct NodeId
{
    uint16_t ns = 0;
    bool isString = false; // otherwise numeric; opaque and GUID ids keep their raw bytes
    uint32_t numeric = 0;
    QByteArray text;       // string id, or the raw body of a GUID or opaque id
    uint8_t otherKind = 0; // 4 GUID, 5 opaque, 0 numeric or string

    static NodeId num(uint32_t id, uint16_t ns = 0)
    {
        NodeId n;
        n.ns = ns;
        n.numeric = id;
        return n;
    }
    static NodeId str(const QByteArray &id, uint16_t ns)
    {
        NodeId n;
        n.ns = ns;
        n.isString = true;
        n.text = id;
        return n;
    }
    bool isNull() const { return ns == 0 && !isString && otherKind == 0 && numeric == 0; }
    bool operator==(const NodeId &o) const
    {
        return ns == o.ns && isString == o.isString && otherKind == o.otherKind && numeric == o.numeric
               && text == o.text;
    }
    bool operator!=(const NodeId &o) const { return !(*this == o); }
};

// A value: scalars of the basic types, arrays of strings, or a composite kept in its encoded form.
struct Variant
{
    uint8_t type = 0; // 0 empty
    bool isArray = false;
    bool b = false;
    int64_t i = 0;  // signed integers and DateTime
    uint64_t u = 0; // unsigned integers and StatusCode
    double d = 0.0; // Float and Double
    QByteArray bytes;          // String, ByteString
    QList<QByteArray> strings; // array of String
    QByteArray encoded;        // the encoded body of any other type or array

    static Variant scalar(uint8_t t)
    {
        Variant v;
        v.type = t;
        return v;
    }
};

// What the server uses of the header every request starts with.
struct RequestHeader
{
    NodeId authToken;
    uint32_t handle = 0;
};

struct DataValue
{
    bool hasValue = false;
    Variant value;
    bool hasStatus = false;
    uint32_t status = 0;
    bool hasSourceTime = false;
    int64_t sourceTime = 0;
    bool hasServerTime = false;
    int64_t serverTime = 0;
};

class Writer
{
public:
    QByteArray data;

    void u8(uint8_t v) { data.append(char(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v);
    void i64(int64_t v) { u64(uint64_t(v)); }
    void f32(float v);
    void f64(double v);
    void string(const QByteArray &s); // an empty text is written as the null string
    void nullString() { i32(-1); }
    void byteString(const QByteArray &s) { string(s); }
    void nodeId(const NodeId &n);
    void expandedNodeId(const NodeId &n) { nodeId(n); }
    void qualifiedName(uint16_t ns, const QByteArray &name);
    void localizedText(const QByteArray &locale, const QByteArray &text);
    void variant(const Variant &v);
    void dataValue(const DataValue &v);
    void emptyExtensionObject();
    void extensionObject(uint32_t encodingId, const QByteArray &body);
    void emptyDiagnostics() { i32(-1); } // an array of DiagnosticInfo that is null
    // Timestamped now, without diagnostics, string table or additional header.
    void responseHeader(uint32_t requestHandle, uint32_t serviceResult);
    void stringArray(const QList<QByteArray> &list);
    void raw(const QByteArray &bytes) { data.append(bytes); }
    void patchU32(int at, uint32_t v);
};

class Reader
{
public:
    explicit Reader(const QByteArray &bytes, int offset = 0) : data(bytes), pos(offset) {}

    bool ok() const { return good; }
    int remaining() const { return good ? data.size() - pos : 0; }
    int position() const { return pos; }
    bool atEnd() const { return remaining() == 0; }

    uint8_t u8();
    bool boolean() { return u8() != 0; }
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64();
    int64_t i64() { return int64_t(u64()); }
    float f32();
    double f64();
    QByteArray string(bool *isNull = nullptr);
    QByteArray byteString() { return string(); }
    NodeId nodeId();
    NodeId expandedNodeId();
    void qualifiedName(uint16_t *ns, QByteArray *name);
    void localizedText(QByteArray *locale, QByteArray *text);
    Variant variant(int depth = 0);
    DataValue dataValue(int depth = 0);
    // The type id and body of an extension object; an object without a binary body gives an empty one.
    NodeId extensionObject(QByteArray *body);
    RequestHeader requestHeader();
    void skipDiagnosticInfo(int depth = 0);
    // An array length: -1 and 0 give 0; a count that cannot fit in the bytes left (each element
    // takes at least minElementSize) fails the reader.
    int arrayLength(int minElementSize = 1);
    void skip(int n);
    void skipBuiltIn(uint8_t type, int depth);
    void fail() { good = false; }

private:
    bool need(int n);

    const QByteArray &data;
    int pos = 0;
    bool good = true;
};

// The body of a ServiceFault answering the request with that handle.
QByteArray serviceFault(uint32_t requestHandle, uint32_t serviceResult);

// 100-ns intervals since 1601-01-01 UTC for milliseconds since 1970.
int64_t dateTimeFromMs(int64_t ms);
int64_t nowDateTime();

} // namespace Ua
