#include "MelsecCodec.h"

#include <drivers/common/HexText.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace hmi {
namespace melsec {

namespace {

struct DeviceRow
{
    const char *name;
    uint8_t code;
    DeviceKind kind;
    int radix;
};

const DeviceRow kMcDevices[] = {
    {"ZR", 0xB0, DeviceKind::Word, 10}, {"SM", 0x91, DeviceKind::Bit, 10}, {"SD", 0xA9, DeviceKind::Word, 10},
    {"TS", 0xC1, DeviceKind::Bit, 10},  {"TC", 0xC0, DeviceKind::Bit, 10}, {"TN", 0xC2, DeviceKind::Word, 10},
    {"SS", 0xC7, DeviceKind::Bit, 10},  {"SC", 0xC6, DeviceKind::Bit, 10}, {"SN", 0xC8, DeviceKind::Word, 10},
    {"CS", 0xC4, DeviceKind::Bit, 10},  {"CC", 0xC3, DeviceKind::Bit, 10}, {"CN", 0xC5, DeviceKind::Word, 10},
    {"SB", 0xA1, DeviceKind::Bit, 16},  {"SW", 0xB5, DeviceKind::Word, 16}, {"DX", 0xA2, DeviceKind::Bit, 16},
    {"DY", 0xA3, DeviceKind::Bit, 16},  {"D", 0xA8, DeviceKind::Word, 10},  {"M", 0x90, DeviceKind::Bit, 10},
    {"X", 0x9C, DeviceKind::Bit, 16},   {"Y", 0x9D, DeviceKind::Bit, 16},  {"L", 0x92, DeviceKind::Bit, 10},
    {"F", 0x93, DeviceKind::Bit, 10},   {"V", 0x94, DeviceKind::Bit, 10},  {"B", 0xA0, DeviceKind::Bit, 16},
    {"S", 0x98, DeviceKind::Bit, 10},   {"W", 0xB4, DeviceKind::Word, 16}, {"R", 0xAF, DeviceKind::Word, 10},
    {"Z", 0xCC, DeviceKind::Word, 10},
};

const DeviceRow kFxDevices[] = {
    {"X", 0, DeviceKind::Bit, 8},   {"Y", 0, DeviceKind::Bit, 8},   {"M", 0, DeviceKind::Bit, 10},
    {"S", 0, DeviceKind::Bit, 10},  {"D", 0, DeviceKind::Word, 10}, {"C", 0, DeviceKind::Word, 10},
    {"T", 0, DeviceKind::Word, 10}, {"R", 0, DeviceKind::Word, 10},
};

bool fail(std::string *error, const char *message)
{
    if (error)
        *error = message;
    return false;
}

bool succeed(std::string *error)
{
    if (error)
        error->clear();
    return true;
}

template <size_t N>
bool parseWith(const DeviceRow (&rows)[N], const std::string &text, DeviceAddress &out, std::string *error)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(uint8_t(text[first])))
        ++first;
    while (last > first && std::isspace(uint8_t(text[last - 1])))
        --last;
    if (first == last)
        return fail(error, "empty address");
    std::string upper = text.substr(first, last - first);
    for (char &c : upper)
        c = char(std::toupper(uint8_t(c)));
    const DeviceRow *row = nullptr;
    for (const DeviceRow &r : rows) {
        if (upper.compare(0, std::string(r.name).size(), r.name) == 0) {
            row = &r;
            break;
        }
    }
    if (!row)
        return fail(error, "unsupported device");
    const std::string rest = upper.substr(std::string(row->name).size());
    const size_t dot = rest.find('.');
    const std::string numberText = rest.substr(0, dot);
    const bool hasBit = dot != std::string::npos;
    if (hasBit && row->kind != DeviceKind::Word)
        return fail(error, "bit suffix is only valid for word devices");
    uint64_t number = 0;
    bool numberOk = !numberText.empty();
    for (char c : numberText) {
        const int digit = hexDigit(uint8_t(c));
        const bool allowed = row->radix == 10 ? (c >= '0' && c <= '9') : digit >= 0;
        if (!allowed || digit >= row->radix) {
            numberOk = false;
            break;
        }
        number = number * uint64_t(row->radix) + uint64_t(digit);
        if (number > 0xFFFFFF) {
            numberOk = false;
            break;
        }
    }
    if (!numberOk)
        return fail(error, "invalid or out-of-range device number");
    int bit = -1;
    if (hasBit) {
        const std::string bitText = rest.substr(dot + 1);
        bool ok = !bitText.empty() && bitText.size() <= 2;
        int value = 0;
        for (size_t i = 0; ok && i < bitText.size(); ++i) {
            ok = bitText[i] >= '0' && bitText[i] <= '9';
            if (ok)
                value = value * 10 + (bitText[i] - '0');
        }
        if (!ok || value > 15)
            return fail(error, "word bit index must be 0..15");
        bit = value;
    }
    out.device = row->name;
    out.code = row->code;
    out.kind = row->kind;
    out.number = uint32_t(number);
    out.bit = bit;
    return succeed(error);
}

void put16(Bytes &b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

Bytes header3e(const Mc3eRoute &r, uint16_t command, uint16_t subcommand, size_t after)
{
    Bytes b{0x50, 0x00, r.networkNo, r.pcNo};
    put16(b, r.moduleIo);
    b.push_back(r.station);
    put16(b, unsigned(after + 6));
    put16(b, r.monitoringTimer);
    put16(b, command);
    put16(b, subcommand);
    return b;
}

void deviceField(Bytes &b, const DeviceAddress &a, unsigned points)
{
    if (points == 0 || a.number > 0xFFFFFF)
        throw std::invalid_argument("MC device range or point count is invalid");
    b.push_back(uint8_t(a.number));
    b.push_back(uint8_t(a.number >> 8));
    b.push_back(uint8_t(a.number >> 16));
    b.push_back(a.code);
    put16(b, points);
}

unsigned get16(const Bytes &b, size_t at)
{
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8;
}

bool completionFailure(uint16_t code, std::string *error)
{
    if (code == 0)
        return false;
    char text[96];
    std::snprintf(text, sizeof text, "MC completion code 0x%04X (%s)", code, completionCodeName(code));
    if (error)
        *error = text;
    return true;
}

// Bits two to a byte, the first of each pair in the high nibble.
bool unpackNibbles(const std::vector<uint8_t> &payload, uint16_t points, std::vector<uint8_t> &out)
{
    for (size_t i = 0; i < points; ++i) {
        const uint8_t byte = payload[i / 2];
        const uint8_t nibble = i % 2 ? byte & 15 : byte >> 4;
        if (nibble > 1) {
            out.clear();
            return false;
        }
        out.push_back(nibble);
    }
    return true;
}

// ASCII helpers.
void putHex(Bytes &b, unsigned value, int width)
{
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        b.push_back(uint8_t("0123456789ABCDEF"[(value >> shift) & 15]));
}

bool readHex(const Bytes &b, size_t at, int width, unsigned *value)
{
    unsigned v = 0;
    for (int i = 0; i < width; ++i) {
        const int d = hexDigit(b[at + size_t(i)]);
        if (d < 0)
            return false;
        v = v << 4 | unsigned(d);
    }
    *value = v;
    return true;
}

bool hexDevice(const std::string &device)
{
    for (const char *name : {"X", "Y", "B", "W", "SB", "SW", "DX", "DY"})
        if (device == name)
            return true;
    return false;
}

Bytes asciiRequest(const Mc3eRoute &r, const char *command, const char *subcommand, const DeviceAddress &a,
                   unsigned points, const Bytes &data)
{
    if (points == 0 || a.device.empty() || a.device.size() > 2)
        throw std::invalid_argument("invalid MC ASCII device or point count");
    Bytes body;
    putHex(body, r.monitoringTimer, 4);
    body.insert(body.end(), command, command + 4);
    body.insert(body.end(), subcommand, subcommand + 4);
    body.push_back(uint8_t(a.device[0]));
    body.push_back(a.device.size() > 1 ? uint8_t(a.device[1]) : uint8_t('*'));
    const bool hex = hexDevice(a.device);
    if (a.number > (hex ? 0xFFFFFFu : 999999u))
        throw std::invalid_argument("MC ASCII device number exceeds its six-character field");
    if (hex) {
        putHex(body, a.number, 6);
    } else {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", unsigned(a.number));
        body.insert(body.end(), digits, digits + 6);
    }
    if (points > 0xFFFF)
        throw std::invalid_argument("MC ASCII point count is invalid");
    putHex(body, points, 4);
    body.insert(body.end(), data.begin(), data.end());
    if (body.size() > 65535)
        throw std::invalid_argument("MC ASCII request is too large");
    Bytes out{'5', '0', '0', '0'};
    putHex(out, r.networkNo, 2);
    putHex(out, r.pcNo, 2);
    putHex(out, r.moduleIo, 4);
    putHex(out, r.station, 2);
    putHex(out, unsigned(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

bool parseAddress(const std::string &text, DeviceAddress &out, std::string *error)
{
    return parseWith(kMcDevices, text, out, error);
}

bool parseFxAddress(const std::string &text, DeviceAddress &out, std::string *error)
{
    return parseWith(kFxDevices, text, out, error);
}

const char *completionCodeName(uint16_t code)
{
    switch (code) {
    case 0x0000: return "success";
    case 0xC050: return "request data error";
    case 0xC051: return "point count error";
    case 0xC052: return "request length error";
    case 0xC053: return "command or subcommand error";
    case 0xC054: return "device specification error";
    case 0xC055: return "device range error";
    case 0xC056: return "request access error";
    case 0xC059: return "unsupported command";
    case 0xC05B: return "CPU error";
    case 0xC05C: return "request content error";
    case 0xC061: return "request data length error";
    default: return "unknown completion code";
    }
}

Bytes encodeBatchRead(const Mc3eRoute &route, const DeviceAddress &address, uint16_t points)
{
    Bytes b = header3e(route, 0x0401, address.kind == DeviceKind::Bit ? 1 : 0, 6);
    deviceField(b, address, points);
    return b;
}

Bytes encodeBatchWriteBits(const Mc3eRoute &route, const DeviceAddress &address, const std::vector<uint8_t> &bits)
{
    if (address.kind != DeviceKind::Bit || bits.empty() || bits.size() > 65535)
        throw std::invalid_argument("bit write requires 1..65535 bit values");
    for (uint8_t v : bits)
        if (v > 1)
            throw std::invalid_argument("MC bit values must be zero or one");
    Bytes b = header3e(route, 0x1401, 1, 6 + (bits.size() + 1) / 2);
    deviceField(b, address, unsigned(bits.size()));
    for (size_t i = 0; i < bits.size(); i += 2)
        b.push_back(uint8_t(bits[i] << 4 | (i + 1 < bits.size() ? bits[i + 1] : 0)));
    return b;
}

Bytes encodeBatchWriteWords(const Mc3eRoute &route, const DeviceAddress &address, const std::vector<uint16_t> &words)
{
    if (address.kind != DeviceKind::Word || words.empty() || words.size() > 32761)
        throw std::invalid_argument("word write exceeds the 3E length field");
    Bytes b = header3e(route, 0x1401, 0, 6 + 2 * words.size());
    deviceField(b, address, unsigned(words.size()));
    for (uint16_t w : words)
        put16(b, w);
    return b;
}

bool decodeResponse(const Bytes &response, Mc3eResponse &out, std::string *error)
{
    out = Mc3eResponse();
    if (response.size() < 11)
        return fail(error, "MC 3E response is shorter than 11 bytes");
    if (response[0] != 0xD0 || response[1] != 0x00)
        return fail(error, "unexpected MC 3E response subheader");
    const unsigned length = get16(response, 7);
    if (length < 2 || length != response.size() - 9)
        return fail(error, "MC 3E response length field does not match frame");
    out.completionCode = uint16_t(get16(response, 9));
    out.payload.assign(response.begin() + 11, response.end());
    return succeed(error);
}

Bytes encode4eRequest(const Bytes &request3e, uint16_t serial)
{
    if (request3e.size() <= 8 || request3e[0] != 0x50 || request3e[1] != 0x00)
        throw std::invalid_argument("4E conversion requires a 3E binary request");
    Bytes b{0x54, 0x00, uint8_t(serial), uint8_t(serial >> 8), 0x00, 0x00};
    b.insert(b.end(), request3e.begin() + 2, request3e.end());
    return b;
}

bool decode4eResponse(const Bytes &response, uint16_t serial, Mc3eResponse &out, std::string *error)
{
    out = Mc3eResponse();
    if (response.size() < 15)
        return fail(error, "MC 4E response is shorter than 15 bytes");
    if (response[0] != 0xD4 || response[1] != 0x00)
        return fail(error, "unexpected MC 4E response subheader");
    if (get16(response, 2) != serial)
        return fail(error, "MC 4E response serial does not match request");
    if (response[4] != 0 || response[5] != 0)
        return fail(error, "MC 4E response reserved field is nonzero");
    Bytes as3e{0xD0, 0x00};
    as3e.insert(as3e.end(), response.begin() + 6, response.end());
    return decodeResponse(as3e, out, error);
}

bool decodeWords(const Mc3eResponse &response, uint16_t points, std::vector<uint16_t> &out, std::string *error)
{
    out.clear();
    if (completionFailure(response.completionCode, error))
        return false;
    if (response.payload.size() != 2u * points)
        return fail(error, "MC word payload length does not match requested points");
    for (size_t i = 0; i < points; ++i)
        out.push_back(uint16_t(get16(response.payload, 2 * i)));
    return succeed(error);
}

bool decodeBits(const Mc3eResponse &response, uint16_t points, std::vector<uint8_t> &out, std::string *error)
{
    out.clear();
    if (completionFailure(response.completionCode, error))
        return false;
    if (response.payload.size() != (size_t(points) + 1) / 2)
        return fail(error, "MC bit payload length does not match requested points");
    if (!unpackNibbles(response.payload, points, out))
        return fail(error, "MC bit payload contains a non-binary nibble");
    return succeed(error);
}

Bytes encodeAsciiBatchRead(const Mc3eRoute &route, const DeviceAddress &address, uint16_t points)
{
    return asciiRequest(route, "0401", address.kind == DeviceKind::Bit ? "0001" : "0000", address, points, {});
}

Bytes encodeAsciiBatchWriteWords(const Mc3eRoute &route, const DeviceAddress &address,
                                 const std::vector<uint16_t> &words)
{
    if (address.kind != DeviceKind::Word || words.empty() || words.size() > 65535)
        throw std::invalid_argument("invalid MC ASCII word write");
    Bytes data;
    for (uint16_t w : words)
        putHex(data, w, 4);
    return asciiRequest(route, "1401", "0000", address, unsigned(words.size()), data);
}

Bytes encodeAsciiBatchWriteBits(const Mc3eRoute &route, const DeviceAddress &address,
                                const std::vector<uint8_t> &bits)
{
    if (address.kind != DeviceKind::Bit || bits.empty() || bits.size() > 65535)
        throw std::invalid_argument("invalid MC ASCII bit write");
    Bytes data;
    for (uint8_t v : bits) {
        if (v > 1)
            throw std::invalid_argument("MC ASCII bit values must be zero or one");
        data.push_back(uint8_t('0' + v));
    }
    return asciiRequest(route, "1401", "0001", address, unsigned(bits.size()), data);
}

bool decodeAsciiResponse(const Bytes &response, McAsciiResponse &out, std::string *error)
{
    out = McAsciiResponse();
    if (response.size() < 22)
        return fail(error, "MC ASCII response is shorter than 22 characters");
    if (!std::equal(response.begin(), response.begin() + 4, "D000"))
        return fail(error, "unexpected MC ASCII response subheader");
    unsigned length = 0;
    if (!readHex(response, 14, 4, &length) || length < 4 || length != response.size() - 18)
        return fail(error, "MC ASCII response length field does not match frame");
    unsigned code = 0;
    if (!readHex(response, 18, 4, &code))
        return fail(error, "MC ASCII completion code is not hexadecimal");
    out.completionCode = uint16_t(code);
    out.payload.assign(response.begin() + 22, response.end());
    return succeed(error);
}

bool decodeAsciiWords(const McAsciiResponse &response, uint16_t points, std::vector<uint16_t> &out,
                      std::string *error)
{
    out.clear();
    if (response.completionCode != 0)
        return fail(error, "MC ASCII completion code is nonzero");
    if (response.payload.size() != 4u * points)
        return fail(error, "MC ASCII word payload length does not match request");
    const Bytes text(response.payload.begin(), response.payload.end());
    for (size_t i = 0; i < points; ++i) {
        unsigned w = 0;
        if (!readHex(text, 4 * i, 4, &w)) {
            out.clear();
            return fail(error, "MC ASCII word payload is not hexadecimal");
        }
        out.push_back(uint16_t(w));
    }
    return succeed(error);
}

bool decodeAsciiBits(const McAsciiResponse &response, uint16_t points, std::vector<uint8_t> &out,
                     std::string *error)
{
    out.clear();
    if (response.completionCode != 0)
        return fail(error, "MC ASCII completion code is nonzero");
    if (response.payload.size() != points)
        return fail(error, "MC ASCII bit payload length does not match request");
    for (char c : response.payload) {
        if (c != '0' && c != '1') {
            out.clear();
            return fail(error, "MC ASCII bit payload is not binary");
        }
        out.push_back(uint8_t(c - '0'));
    }
    return succeed(error);
}

namespace {

Bytes a1eHeader(uint8_t command, const DeviceAddress &a, unsigned points, uint8_t pcNo, uint16_t timer)
{
    Bytes b{command, pcNo};
    put16(b, timer);
    if (a.device.empty() || a.device.size() > 2 || points < 1 || points > 256)
        throw std::invalid_argument("A1E device or point count is invalid");
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(uint8_t(a.number >> shift));
    b.push_back(a.device.size() > 1 ? uint8_t(a.device[1]) : uint8_t(' '));
    b.push_back(uint8_t(a.device[0]));
    b.push_back(uint8_t(points & 0xFF));
    b.push_back(0x00);
    return b;
}

} // namespace

Bytes encodeA1eRead(const DeviceAddress &address, uint16_t points, uint8_t pcNo, uint16_t monitoringTimer)
{
    return a1eHeader(address.kind == DeviceKind::Word ? 0x01 : 0x00, address, points, pcNo, monitoringTimer);
}

Bytes encodeA1eWriteWords(const DeviceAddress &address, const std::vector<uint16_t> &words, uint8_t pcNo,
                          uint16_t monitoringTimer)
{
    if (address.kind != DeviceKind::Word || words.empty() || words.size() > 256)
        throw std::invalid_argument("A1E word write is invalid");
    Bytes b = a1eHeader(0x03, address, unsigned(words.size()), pcNo, monitoringTimer);
    for (uint16_t w : words)
        put16(b, w);
    return b;
}

Bytes encodeA1eWriteBits(const DeviceAddress &address, const std::vector<uint8_t> &bits, uint8_t pcNo,
                         uint16_t monitoringTimer)
{
    if (address.kind != DeviceKind::Bit || bits.empty() || bits.size() > 256)
        throw std::invalid_argument("A1E bit write is invalid");
    Bytes b = a1eHeader(0x02, address, unsigned(bits.size()), pcNo, monitoringTimer);
    for (size_t i = 0; i < bits.size(); i += 2) {
        const uint8_t second = i + 1 < bits.size() ? bits[i + 1] : 0;
        if (bits[i] > 1 || second > 1)
            throw std::invalid_argument("A1E bit values must be zero or one");
        b.push_back(uint8_t(bits[i] << 4 | second));
    }
    return b;
}

bool decodeA1eResponse(const Bytes &bytes, uint8_t command, uint32_t expectedPayloadBytes, A1eResponse &out,
                       std::string *error)
{
    out = A1eResponse();
    if (bytes.size() < 2)
        return fail(error, "A1E response is shorter than two bytes");
    if (bytes[0] != (command ^ 0x80))
        return fail(error, "A1E response command does not match request");
    out.completionCode = bytes[1];
    const size_t expected = out.completionCode ? 2 : size_t(expectedPayloadBytes) + 2;
    if (bytes.size() != expected)
        return fail(error, "A1E response length does not match completion status");
    out.payload.assign(bytes.begin() + 2, bytes.end());
    return succeed(error);
}

bool decodeA1eWords(const A1eResponse &response, uint16_t points, std::vector<uint16_t> &out, std::string *error)
{
    out.clear();
    if (response.completionCode)
        return fail(error, "A1E completion code is nonzero");
    if (response.payload.size() != 2u * points)
        return fail(error, "A1E word payload length does not match request");
    for (size_t i = 0; i < points; ++i)
        out.push_back(uint16_t(get16(response.payload, 2 * i)));
    return succeed(error);
}

bool decodeA1eBits(const A1eResponse &response, uint16_t points, std::vector<uint8_t> &out, std::string *error)
{
    out.clear();
    if (response.completionCode)
        return fail(error, "A1E completion code is nonzero");
    if (response.payload.size() != (size_t(points) + 1) / 2)
        return fail(error, "A1E bit payload length does not match request");
    if (!unpackNibbles(response.payload, points, out))
        return fail(error, "A1E bit payload contains a non-binary nibble");
    return succeed(error);
}

bool mapFxSerialAddress(const DeviceAddress &address, FxSerialAddress &out, std::string *error)
{
    out = FxSerialAddress();
    out.device = address.device;
    out.code = address.code;
    out.number = address.number;
    out.bit = address.bit;
    const uint32_t n = address.number;
    struct BitArea
    {
        const char *name;
        uint32_t base;
        uint32_t limit; // numbers below it map
    };
    for (const BitArea &area : {BitArea{"S", 0x0000, 0x80000}, BitArea{"X", 0x0080, 0x7FC00},
                                BitArea{"Y", 0x00A0, 0x7FB00}, BitArea{"M", 0x0100, 0x7F800}}) {
        if (address.device != area.name)
            continue;
        if (n >= area.limit)
            return fail(error, "FX serial bit address exceeds 16-bit memory map");
        out.byteAddress = uint16_t(area.base + n / 8);
        out.bitOffset = uint8_t(n % 8);
        out.isBit = true;
        return succeed(error);
    }
    uint64_t byte = 0;
    if (address.device == "T")
        byte = 0x0800 + 2ull * n;
    else if (address.device == "C")
        byte = n < 200 ? 0x0A00 + 2ull * n : 0x0C00 + 4ull * (n - 200);
    else if (address.device == "D")
        byte = 0x1000 + 2ull * n;
    else
        return fail(error, "soft device is not supported by FX programming port");
    if (byte > 0xFFFF)
        return fail(error, "FX serial word address exceeds 16-bit memory map");
    if (address.bit >= 0) {
        byte += unsigned(address.bit) / 8;
        if (byte > 0xFFFF)
            return fail(error, "FX serial word-bit address is out of range");
        out.bitOffset = uint8_t(address.bit % 8);
        out.isBit = true;
    }
    out.byteAddress = uint16_t(byte);
    return succeed(error);
}

namespace {

Bytes fxFrame(char command, uint16_t byteAddress, uint8_t count, const Bytes &data)
{
    Bytes b{0x02, uint8_t(command)};
    putHex(b, byteAddress, 4);
    putHex(b, count, 2);
    for (uint8_t v : data)
        putHex(b, v, 2);
    b.push_back(0x03);
    unsigned sum = 0;
    for (size_t i = 1; i < b.size(); ++i)
        sum += b[i];
    putHex(b, sum & 0xFF, 2);
    return b;
}

} // namespace

Bytes encodeFxRead(uint16_t byteAddress, uint8_t count)
{
    if (count < 1 || count > 64)
        return Bytes();
    return fxFrame('0', byteAddress, count, Bytes());
}

Bytes encodeFxWrite(uint16_t byteAddress, const Bytes &data)
{
    if (data.empty() || data.size() > 64)
        return Bytes();
    return fxFrame('1', byteAddress, uint8_t(data.size()), data);
}

bool decodeFxRead(const Bytes &reply, uint8_t count, Bytes &data, std::string *error)
{
    data.clear();
    const size_t size = (size_t(count) + 2) * 2;
    if (reply.size() != size || reply[0] != 0x02 || reply[size - 3] != 0x03)
        return fail(error, "FX serial read response framing or length is invalid");
    unsigned check = 0;
    if (!readHex(reply, size - 2, 2, &check))
        return fail(error, "FX serial checksum is not hexadecimal");
    unsigned sum = 0;
    for (size_t i = 1; i < size - 2; ++i)
        sum += reply[i];
    if ((sum & 0xFF) != check)
        return fail(error, "FX serial checksum mismatch");
    for (size_t i = 0; i < count; ++i) {
        unsigned v = 0;
        if (!readHex(reply, 1 + 2 * i, 2, &v)) {
            data.clear();
            return fail(error, "FX serial read data is not hexadecimal");
        }
        data.push_back(uint8_t(v));
    }
    return succeed(error);
}

bool decodeFxAcknowledgement(const Bytes &reply, std::string *error)
{
    if (reply.size() == 1 && reply[0] == 0x06)
        return succeed(error);
    if (reply.size() == 1 && reply[0] == 0x15)
        return fail(error, "FX PLC returned NAK");
    return fail(error, "invalid FX acknowledgement");
}

} // namespace melsec
} // namespace hmi
