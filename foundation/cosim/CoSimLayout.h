#pragma once

// The byte layout of a simulated PLC's co-simulation section: one definition
// for the simulator that writes it and the HMI runtime's driver that reads it
// in another process. Plain C++ only, so a driver plug-in can include it.

#include <atomic>
#include <cstdint>
#include <string>

namespace cosim {

// The section: a header, an area table, a copy of the device image and one write slot.
constexpr int kSectionSize = 27104;
constexpr char kMagic[4] = {'Z', 'P', 'L', 'C'};
constexpr uint16_t kLayoutVersion = 1;
constexpr uint16_t kHeaderLength = 48;
constexpr uint32_t kHeaderConstant = 1;
constexpr uint32_t kHeaderConstant2 = 10000;

// Header fields (offsets from the start of the section; every field little-endian).
constexpr int kMagicField = 0;
constexpr int kVersionField = 4;          // u16
constexpr int kHeaderLengthField = 6;     // u16
constexpr int kConstantField = 8;         // u32
constexpr int kSequenceField = 12;        // u32: odd while the image is written, even when stable
constexpr int kCreationField = 16;        // u32: tick at creation with bit 0 set; a new one means a new section
constexpr int kAreaCountField = 20;       // u32
constexpr int kAreaTableField = 24;       // u32
constexpr int kImageOffsetField = 28;     // u32
constexpr int kImageLengthField = 32;     // u32
constexpr int kWriteSlotField = 36;       // u32
constexpr int kConstant2Field = 40;       // u32
constexpr int kLastPublishField = 44;     // u32: tick of the latest image copy

constexpr int kAreaTableOffset = 64;
constexpr int kAreaEntrySize = 32;
constexpr int kAreaCount = 11;
constexpr int kImageOffset = 448;
constexpr int kImageLength = 26624;
constexpr int kWriteSlotOffset = 27072;
constexpr int kWriteSlotSize = 32;

// Area entry fields (offsets inside one entry).
constexpr int kAreaNameField = 0;         // 8 bytes, ASCII, 0-padded
constexpr int kAreaKindField = 8;         // u8
constexpr int kAreaBaseField = 9;         // u8: 8 or 10, the numbering of the addresses users see
constexpr int kAreaReadOnlyField = 10;    // u8
constexpr int kAreaBitsField = 11;        // u8
constexpr int kAreaCountFieldInEntry = 12;  // u32
constexpr int kAreaElementSizeField = 16;   // u32
constexpr int kAreaOffsetField = 20;        // u32: offset inside the image and the device memory

// Write slot fields (offsets inside the slot).
constexpr int kSlotStateField = 0;        // u32, SlotState
constexpr int kSlotAreaField = 8;         // u16: area index
constexpr int kSlotBitField = 10;         // i16: bit inside a word element; negative = whole element
constexpr int kSlotElementField = 12;     // u32
constexpr int kSlotWordsField = 16;       // u16: words of a word area the value fills (0 or 1: one element, at most 4)
constexpr int kSlotFlagsField = 18;       // u16: SlotFlags of a value longer than one request
constexpr int kSlotValueField = 24;       // 8 bytes
constexpr int kSlotValueSize = 8;

// A value longer than one request (a text) comes as a run of requests on
// consecutive words: the first says SlotMore, the middle ones SlotMore and
// SlotContinues, the last SlotContinues. The simulator holds the run and
// writes it whole when the last request comes, so no scan sees a part of it;
// a request that continues no run it holds is refused.
enum SlotFlags : uint16_t { SlotMore = 1, SlotContinues = 2 };
constexpr uint32_t kMaxRunBytes = 256;

// The simulator takes a request only in SlotPending and answers SlotDone or
// SlotRefused. SlotClaimed is the requesters' own: one of them fills the slot,
// so two requesters never mix their fields.
enum SlotState : uint32_t { SlotIdle = 0, SlotPending = 1, SlotDone = 2, SlotRefused = 3, SlotClaimed = 4 };

enum AreaKind : uint8_t { BitArea = 0, WordArea = 1 };

struct Area
{
    const char *name;
    uint8_t kind;
    uint8_t base;
    uint8_t readOnly;
    uint8_t bits;
    uint32_t count;
    uint32_t elementSize;  // 0 for bit areas
    uint32_t offset;
};

// Table order is the area index of a write request. The two T and the two C
// entries are the contacts (bits) and the current values (words).
constexpr Area kAreas[kAreaCount] = {
    {"S", BitArea, 10, 0, 1, 1024, 0, 0},       {"X", BitArea, 8, 1, 1, 1024, 0, 128},
    {"Y", BitArea, 8, 0, 1, 1024, 0, 256},      {"M", BitArea, 10, 0, 1, 8000, 0, 544},
    {"SM", BitArea, 10, 0, 1, 4032, 0, 1544},   {"T", BitArea, 10, 0, 1, 256, 0, 448},
    {"C", BitArea, 10, 0, 1, 256, 0, 512},      {"D", WordArea, 10, 0, 16, 8000, 2, 6144},
    {"SD", WordArea, 10, 0, 16, 2240, 2, 22144}, {"T", WordArea, 10, 0, 16, 512, 2, 3072},
    {"C", WordArea, 10, 0, 16, 512, 2, 5120},
};

constexpr bool areasLieInTheImage()
{
    for (const Area &a : kAreas) {
        const uint32_t bytes = a.kind == BitArea ? (a.count + 7) / 8 : a.count * a.elementSize;
        if (a.offset + bytes > uint32_t(kImageLength))
            return false;
    }
    return true;
}
static_assert(areasLieInTheImage(), "every area lies inside the image");
static_assert(kImageOffset + kImageLength == kWriteSlotOffset && kWriteSlotOffset + kWriteSlotSize == kSectionSize,
              "image and slot fill the section");

inline uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The two processes synchronise on the sequence and the slot state only.
inline std::atomic<uint32_t> &atomicAt(uint8_t *view, int offset)
{
    static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
    return *reinterpret_cast<std::atomic<uint32_t> *>(view + offset);
}

// The key of a simulated PLC's section: "quorvantis_plc_local_", the data
// port of the instance, "_" and its name (UTF-8) with every ASCII character
// other than a letter or digit replaced by '_' ("plc" for an empty name).
// The port makes the key unique on the machine while the instance runs: two
// simulators with a PLC of one name never meet in one section. The IDE names
// the section to the runtime it starts with this same rule.
constexpr char kSectionKeyPrefix[] = "quorvantis_plc_local_";

inline std::string sectionKey(const std::string &name, unsigned dataPort)
{
    std::string key = kSectionKeyPrefix + std::to_string(dataPort) + '_';
    if (name.empty())
        return key + "plc";
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        key.push_back(kept ? c : '_');
    }
    return key;
}

// The POSIX shared memory object of a section key.
inline std::string posixName(const std::string &key)
{
    return '/' + key;
}

} // namespace cosim
