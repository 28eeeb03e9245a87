#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {
namespace s7 {

enum Series : uint32_t { S7_200 = 0, S7_200Smart = 1, S7_300 = 2, S7_400 = 3, S7_1200 = 4, S7_1500 = 5 };
enum Area : uint32_t { Inputs = 0, Outputs = 1, Flags = 2, DataBlock = 3, Timers = 4, Counters = 5 };
enum Width : uint32_t { Bit = 0, Byte = 1, Word = 2, DWord = 3, Timer = 4, Counter = 5 };

struct Address
{
    Area area = Flags;
    Width width = Byte;
    uint16_t dbNumber = 0;
    uint32_t offset = 0; // byte offset, or the timer or counter number
    uint8_t bit = 0;
    uint32_t size = 1; // bytes of one element
};

struct [[nodiscard]] AddressParseResult
{
    bool ok = false;
    Address address;
    std::string error;
};

struct SeriesCapabilities
{
    Series series;
    const char *name;
    uint16_t defaultRack;
    uint16_t defaultSlot;
    uint32_t defaultPduBytes;
    uint32_t maxItemsPerRequest;
};

struct ReadItem
{
    std::string tagId;
    Address address;
    uint32_t byteCount = 0;
};

struct PduLimits
{
    uint32_t pduBytes = 240;
    uint32_t maxItems = 20;
    uint32_t maxItemBytes = 200;
    uint32_t requestHeaderBytes = 16;
    uint32_t requestItemBytes = 12;
    uint32_t responseHeaderBytes = 16;
    uint32_t responseItemBytes = 4;
};

struct PlannedItem
{
    std::string tagId;
    Address address; // offset already advanced by itemOffset
    uint32_t itemOffset = 0;
    uint32_t length = 0;
};

struct ReadPdu
{
    std::vector<PlannedItem> items;
    uint32_t requestBytes = 0;
    uint32_t responseBytes = 0;
};

struct [[nodiscard]] PlanResult
{
    bool ok = false;
    std::vector<ReadPdu> pdus;
    std::string error;
};

// The S7 area code of an area (0x81 I, 0x82 Q, 0x83 M, 0x84 DB, 0x1D T, 0x1C C).
int areaCode(Area area);
AddressParseResult parseAddress(const std::string &text, Series series);
const SeriesCapabilities &capabilities(Series series);
// Splits the tags into read requests that fit the PDU; a tag longer than one item goes in segments.
PlanResult planReads(const std::vector<ReadItem> &items, const PduLimits &limits);

} // namespace s7
} // namespace hmi
