#pragma once

#include <drivers/common/HmiDriverApi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {
namespace local {

// One tag's place in the co-simulation image: an area of the section's table,
// the element inside it, a bit inside a word element (or -1) and how many
// consecutive words the tag's type spans (0 for a bit).
struct LocalPoint
{
    int area = -1;
    uint32_t element = 0;
    int bit = -1;
    int words = 0;
};

// "D100", "D100.3", "M10", "X17" (X and Y count in octal, as the PLC shows
// them), "SM0", "SD5"; "T3" and "C3" are the contact for a BOOL tag and the
// current value otherwise. A STRING tag spans up to kTextBytes of a word area.
// False with the reason for an address the section does not hold or a type
// the area cannot carry.
bool parsePoint(const char *address, int valueType, LocalPoint *point, std::string *error);

// The bytes of a PLC text: NUL-ended, at most this many.
constexpr int kTextBytes = 128;

// The tag's value out of a stable copy of the image; a text is kept in `text`,
// which the value points into.
HmiValueView readPoint(const std::vector<uint8_t> &image, const LocalPoint &point, int valueType, std::string *text);

// One request of the write slot: area, element, bit (-1 for whole elements),
// how many words it fills, whether it is part of a run, and the value bytes.
struct SlotWrite
{
    uint16_t area = 0;
    int16_t bit = -1;
    uint32_t element = 0;
    uint16_t words = 1;
    uint16_t flags = 0;
    uint8_t value[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The slot requests that write a value into the point: one request for a
// value of up to four words, a run of them for a text; empty with the reason
// when the value cannot be written there.
std::vector<SlotWrite> writesFor(const LocalPoint &point, const HmiValueView &value, std::string *error);

} // namespace local
} // namespace hmi
