// S7 operand texts, the per-series defaults and the planning of multi-item reads within the PDU.
#include "S7Address.h"

#include <algorithm>
#include <cctype>

namespace hmi {
namespace s7 {

namespace {

AddressParseResult failed(const char *message)
{
    AddressParseResult r;
    r.error = message;
    return r;
}

// All digits, at least one, fitting 32 bits unsigned.
bool number32(const std::string &text, uint32_t &out)
{
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    out = uint32_t(v);
    return true;
}

AddressParseResult decimal(const std::string &rest, Address a)
{
    if (!number32(rest, a.offset))
        return failed("address offset must be an unsigned decimal integer");
    return AddressParseResult{true, a, {}};
}

AddressParseResult bitAddress(const std::string &rest, Address a)
{
    const size_t dot = rest.find('.');
    uint32_t byte = 0;
    uint32_t bit = 0;
    if (dot == std::string::npos || dot == 0 || !number32(rest.substr(0, dot), byte)
        || !number32(rest.substr(dot + 1), bit))
        return failed("bit address must use <byte>.<bit>");
    if (bit > 7)
        return failed("bit index must be between 0 and 7");
    a.width = Bit;
    a.size = 1;
    a.offset = byte;
    a.bit = uint8_t(bit);
    return AddressParseResult{true, a, {}};
}

// B, W or D behind an area letter: the width and element size.
bool sizedWidth(char letter, Address &a)
{
    switch (letter) {
    case 'B': a.width = Byte; a.size = 1; return true;
    case 'W': a.width = Word; a.size = 2; return true;
    case 'D': a.width = DWord; a.size = 4; return true;
    default: return false;
    }
}

Area areaOfLetter(char letter)
{
    return letter == 'I' ? Inputs : letter == 'Q' ? Outputs : Flags;
}

const SeriesCapabilities table[] = {
    {S7_200, "s7-200", 0, 0, 240, 20},   {S7_200Smart, "s7-200-smart", 0, 0, 240, 20},
    {S7_300, "s7-300", 0, 2, 240, 20},   {S7_400, "s7-400", 0, 3, 240, 20},
    {S7_1200, "s7-1200", 0, 1, 240, 20}, {S7_1500, "s7-1500", 0, 1, 240, 20},
};

} // namespace

int areaCode(Area area)
{
    switch (area) {
    case Inputs: return 0x81;
    case Outputs: return 0x82;
    case Flags: return 0x83;
    case DataBlock: return 0x84;
    case Timers: return 0x1D;
    case Counters: return 0x1C;
    }
    return 0;
}

AddressParseResult parseAddress(const std::string &raw, Series series)
{
    size_t first = 0;
    size_t last = raw.size();
    while (first < last && std::isspace(static_cast<unsigned char>(raw[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(raw[last - 1])))
        --last;
    std::string text = raw.substr(first, last - first);
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty())
        return failed("address is empty");

    Address a;
    if (text.compare(0, 2, "DB") == 0) {
        const size_t dot = text.find('.', 2);
        uint32_t db = 0;
        if (dot == std::string::npos || !number32(text.substr(2, dot - 2), db) || db < 1 || db > 65535)
            return failed("DB address requires a DB number between 1 and 65535");
        a.area = DataBlock;
        a.dbNumber = uint16_t(db);
        const std::string rest = text.substr(dot + 1);
        if (rest.compare(0, 3, "DBX") == 0)
            return bitAddress(rest.substr(3), a);
        if (rest.size() >= 3 && rest.compare(0, 2, "DB") == 0 && sizedWidth(rest[2], a))
            return decimal(rest.substr(3), a);
        a.width = Byte;
        a.size = 1;
        return decimal(rest, a);
    }
    const char c0 = text[0];
    if (text.size() >= 2 && (c0 == 'I' || c0 == 'Q' || c0 == 'M') && sizedWidth(text[1], a)) {
        a.area = areaOfLetter(c0);
        return decimal(text.substr(2), a);
    }
    switch (c0) {
    case 'I':
    case 'Q':
    case 'M':
        a.area = areaOfLetter(c0);
        return bitAddress(text.substr(1), a);
    case 'T':
        a.area = Timers;
        a.width = Timer;
        a.size = 2;
        return decimal(text.substr(1), a);
    case 'C':
        a.area = Counters;
        a.width = Counter;
        a.size = 2;
        return decimal(text.substr(1), a);
    case 'V':
        if (uint32_t(series) > S7_200Smart)
            return failed("V area is supported only by S7-200 series");
        a.area = DataBlock;
        a.dbNumber = 1;
        if (text.size() >= 2 && sizedWidth(text[1], a))
            return decimal(text.substr(2), a);
        return bitAddress(text.substr(1), a);
    default:
        return failed("unsupported S7 address prefix");
    }
}

const SeriesCapabilities &capabilities(Series series)
{
    return uint32_t(series) <= S7_1500 ? table[series] : table[S7_200];
}

PlanResult planReads(const std::vector<ReadItem> &items, const PduLimits &limits)
{
    PlanResult result;
    if (limits.pduBytes == 0 || limits.maxItems == 0 || limits.maxItemBytes == 0) {
        result.error = "PDU limits must be greater than zero";
        return result;
    }
    if (limits.pduBytes < limits.requestHeaderBytes || limits.pduBytes < limits.responseHeaderBytes
        || limits.pduBytes - limits.requestHeaderBytes < limits.requestItemBytes
        || uint64_t(limits.pduBytes - limits.responseHeaderBytes) < uint64_t(limits.responseItemBytes) + 1) {
        result.error = "PDU is too small for one item";
        return result;
    }
    const uint32_t segmentLimit =
        std::min(limits.pduBytes - limits.responseHeaderBytes - limits.responseItemBytes, limits.maxItemBytes);
    ReadPdu current;
    current.requestBytes = limits.requestHeaderBytes;
    current.responseBytes = limits.responseHeaderBytes;
    auto fits = [&](const ReadPdu &pdu, uint32_t length) {
        return pdu.items.size() < limits.maxItems
               && uint64_t(pdu.requestBytes) + limits.requestItemBytes <= limits.pduBytes
               && uint64_t(pdu.responseBytes) + limits.responseItemBytes + length <= limits.pduBytes;
    };
    for (const ReadItem &item : items) {
        if (item.tagId.empty() || item.byteCount == 0) {
            result.error = "read items require a tag id and non-zero byte count";
            return result;
        }
        for (uint32_t at = 0; at < item.byteCount;) {
            const uint32_t length = std::min(item.byteCount - at, segmentLimit);
            if (!fits(current, length)) {
                if (!current.items.empty())
                    result.pdus.push_back(current);
                current = ReadPdu{};
                current.requestBytes = limits.requestHeaderBytes;
                current.responseBytes = limits.responseHeaderBytes;
                if (!fits(current, length)) {
                    result.pdus.clear();
                    result.error = "one planned segment exceeds the negotiated PDU";
                    return result;
                }
            }
            PlannedItem planned{item.tagId, item.address, at, length};
            if (uint64_t(item.address.offset) + at > 0xFFFFFFFFull) {
                result.pdus.clear();
                result.error = "segmented address offset overflows";
                return result;
            }
            planned.address.offset += at;
            current.items.push_back(std::move(planned));
            current.requestBytes += limits.requestItemBytes;
            current.responseBytes += limits.responseItemBytes + length;
            at += length;
        }
    }
    if (!current.items.empty())
        result.pdus.push_back(current);
    result.ok = true;
    return result;
}

} // namespace s7
} // namespace hmi
