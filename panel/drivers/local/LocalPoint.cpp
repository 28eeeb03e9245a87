/*
 * Translates between tag addresses, values in the co-simulation image and requests for the write
 * slot. parsePoint turns an address into a LocalPoint once and does all the range checks;
 * readPoint and writesFor rely on them and index the area table and the image without checking
 * again. Both therefore need a point from a successful parsePoint and the value type it was parsed
 * with. Words are put together low word first in both directions, and words == 0 marks a point
 * that is a single bit.
 */
#include "LocalPoint.h"

#include <drivers/common/DriverExport.h>
#include <foundation/cosim/CoSimLayout.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace hmi {
namespace local {

namespace {

bool fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return false;
}

// The area of that name; T and C name a bit and a word area, told apart by whether a bit is wanted.
int areaNamed(const std::string &name, bool wantBit)
{
    int found = -1;
    for (int i = 0; i < cosim::kAreaCount; ++i) {
        if (name != cosim::kAreas[i].name)
            continue;
        // A match of the other kind is kept as a fallback: a BOOL tag on a name with only a word
        // area gets the whole word, and a number tag on a name with only a bit area gets an index
        // that parsePoint refuses with a fitting reason.
        found = i;
        if ((cosim::kAreas[i].kind == cosim::BitArea) == wantBit)
            return i;
    }
    return found;
}

// Digits of the given base, at most nine of them (no overflow); false for anything else.
bool parseNumber(const std::string &text, int base, uint32_t *value)
{
    if (text.empty() || text.size() > 9)
        return false;
    uint32_t v = 0;
    for (const char c : text) {
        // In base 8 the digits 8 and 9 are refused; "17" gives 1 * 8 + 7 = 15.
        if (c < '0' || c >= '0' + base)
            return false;
        v = v * uint32_t(base) + uint32_t(c - '0');
    }
    *value = v;
    return true;
}

// Narrow signed values go through the unsigned type of their width, so no sign bits spread
// upwards: INT16 -2 becomes 0xFFFE. The floating types are copied bit for bit, not converted.
uint64_t bitsOf(const HmiValueView &value)
{
    uint64_t bits = 0;
    switch (value.type) {
    case HMI_VALUE_BOOL: bits = value.v.b ? 1 : 0; break;
    case HMI_VALUE_INT16: bits = uint16_t(value.v.i16); break;
    case HMI_VALUE_UINT16: bits = value.v.u16; break;
    case HMI_VALUE_INT32: bits = uint32_t(value.v.i32); break;
    case HMI_VALUE_UINT32: bits = value.v.u32; break;
    case HMI_VALUE_REAL: {
        uint32_t raw = 0;
        std::memcpy(&raw, &value.v.f32, sizeof raw);
        bits = raw;
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&bits, &value.v.f64, sizeof bits); break;
    default: break;
    }
    return bits;
}

} // namespace

// Splits the address into letters, number and an optional bit after the dot: "D100.3" gives the
// name D, element 100 and bit 3. *point is written only on success.
bool parsePoint(const char *address, int valueType, LocalPoint *point, std::string *error)
{
    std::string text;
    // Blanks are dropped and letters raised, so "d 100" reads as "D100"; the messages still quote
    // the address as it was given.
    for (const char *p = address ? address : ""; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            text.push_back(char(std::toupper(static_cast<unsigned char>(*p))));
    const std::string quoted = "\"" + std::string(address ? address : "") + "\"";
    size_t letters = 0;
    while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters])))
        ++letters;
    const size_t dot = text.find('.');
    const std::string name = text.substr(0, letters);
    // The letter scan stops at a dot, so dot is never less than letters and the length cannot
    // wrap.
    const std::string number = text.substr(letters, dot == std::string::npos ? std::string::npos : dot - letters);
    const bool hasBit = dot != std::string::npos;
    const bool isText = valueType == HMI_VALUE_STRING;
    // A text starts out with the full 128 / 2 = 64 words and may be shortened below.
    const int words = isText ? kTextBytes / 2 : tarnlink::valueTypeWords(valueType);
    if (words == 0)
        return fail(error, "address " + quoted + ": the PLC's memory holds no value of this type");
    // A bit number asks for the word area even with a BOOL tag: "T3" is the contact, "T3.1" a bit
    // of the current value.
    const int index = areaNamed(name, valueType == HMI_VALUE_BOOL && !hasBit);
    if (letters == 0 || index < 0)
        return fail(error, "address " + quoted + " names no device of the PLC's memory");
    const cosim::Area &area = cosim::kAreas[index];
    LocalPoint p;
    p.area = index;
    if (!parseNumber(number, area.base, &p.element))
        return fail(error, "address " + quoted + ": the number is not " + (area.base == 8 ? "octal" : "decimal"));
    if (hasBit) {
        uint32_t bit = 0;
        if (area.kind != cosim::WordArea || !parseNumber(text.substr(dot + 1), 10, &bit) || bit >= area.bits)
            return fail(error, "address " + quoted + ": no such bit");
        p.bit = int(bit);
    }
    if ((area.kind == cosim::BitArea || hasBit) && valueType != HMI_VALUE_BOOL)
        return fail(error, "address " + quoted + " is a bit and needs a BOOL tag");
    p.words = area.kind == cosim::BitArea || hasBit ? 0 : words;
    // A text near the device's end is as long as the words left.
    if (isText && p.element < area.count && area.count - p.element < uint32_t(p.words))
        p.words = int(area.count - p.element);
    // Testing the element first keeps the subtraction from wrapping. In an area of 100 elements a
    // two-word value at 99 is refused, as only 1 is left.
    if (p.element >= area.count || area.count - p.element < uint32_t(p.words))
        return fail(error, "address " + quoted + " lies beyond the device's end");
    *point = p;
    return true;
}

// For a text the returned value points into *text, so that string has to stay unchanged for as
// long as the value is used.
HmiValueView readPoint(const std::vector<uint8_t> &image, const LocalPoint &point, int valueType, std::string *text)
{
    const cosim::Area &area = cosim::kAreas[point.area];
    HmiValueView value{};
    value.type = valueType;
    if (area.kind == cosim::BitArea) {
        // Eight elements share a byte, lowest bit first: element 15 is bit 7 of byte 1.
        value.v.b = (image[area.offset + point.element / 8] >> (point.element % 8)) & 1;
        return value;
    }
    const uint8_t *word = image.data() + area.offset + point.element * area.elementSize;
    if (point.bit >= 0) {
        value.v.b = (cosim::get16(word) >> point.bit) & 1;
        return value;
    }
    if (valueType == HMI_VALUE_STRING) {
        const char *bytes = reinterpret_cast<const char *>(word);
        const size_t room = size_t(point.words) * 2;
        // The search ends at the point's last word, so a text without a NUL is taken at full
        // length instead of running into what follows.
        const void *end = std::memchr(bytes, 0, room);
        text->assign(bytes, end ? size_t(static_cast<const char *>(end) - bytes) : room);
        value.v.str.text = text->c_str();
        value.v.str.length = int(text->size());
        return value;
    }
    uint64_t bits = 0;
    // The words 0x0000 and 0x3F80 give 0x3F800000, which is 1.0 as a REAL.
    for (int i = 0; i < point.words; ++i)
        bits |= uint64_t(cosim::get16(word + 2 * i)) << (16 * i);
    switch (valueType) {
    // A BOOL tag on a whole word is true for any value but 0.
    case HMI_VALUE_BOOL: value.v.b = bits != 0; break;
    case HMI_VALUE_INT16: value.v.i16 = int16_t(bits); break;
    case HMI_VALUE_UINT16: value.v.u16 = uint16_t(bits); break;
    case HMI_VALUE_INT32: value.v.i32 = int32_t(uint32_t(bits)); break;
    case HMI_VALUE_UINT32: value.v.u32 = uint32_t(bits); break;
    case HMI_VALUE_REAL: {
        const uint32_t raw = uint32_t(bits);
        std::memcpy(&value.v.f32, &raw, sizeof raw);
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&value.v.f64, &bits, sizeof bits); break;
    default: break;
    }
    return value;
}

// An empty result means failure. Even an empty text yields a request, since its NUL has to be
// written.
std::vector<SlotWrite> writesFor(const LocalPoint &point, const HmiValueView &value, std::string *error)
{
    const cosim::Area &area = cosim::kAreas[point.area];
    if (area.readOnly) {
        fail(error, std::string(area.name) + " is an input of the PLC and cannot be written");
        return {};
    }
    SlotWrite one;
    one.area = uint16_t(point.area);
    one.element = point.element;
    if (value.type == HMI_VALUE_STRING) {
        // A null pointer or a negative length counts as an empty text.
        const int length = value.v.str.text && value.v.str.length > 0 ? value.v.str.length : 0;
        const size_t room = size_t(point.words) * 2;
        if (size_t(length) > room) {
            fail(error, "text of " + std::to_string(length) + " bytes is longer than the " + std::to_string(room)
                            + " bytes the PLC holds there");
            return {};
        }
        // The text and its NUL (unless it fills the room), in whole words.
        std::vector<uint8_t> bytes(value.v.str.text, value.v.str.text + length);
        if (bytes.size() < room)
            bytes.push_back(0);
        if (bytes.size() % 2)
            bytes.push_back(0);
        std::vector<SlotWrite> run;
        // Cuts the text into pieces of eight bytes. A text of 20 bytes with room to spare grows to
        // 22 with its NUL and padding and makes three requests of 4, 4 and 3 words at elements +0,
        // +4 and +8. The first carries SlotMore, the second both flags, the last SlotContinues.
        for (size_t at = 0; at < bytes.size(); at += sizeof one.value) {
            const size_t n = std::min(sizeof one.value, bytes.size() - at);
            SlotWrite w = one;
            w.element = point.element + uint32_t(at / 2);
            w.words = uint16_t(n / 2);
            std::memcpy(w.value, bytes.data() + at, n);
            w.flags = uint16_t((at > 0 ? cosim::SlotContinues : 0)
                               | (at + n < bytes.size() ? cosim::SlotMore : 0));
            run.push_back(w);
        }
        return run;
    }
    if (tarnlink::valueTypeWords(value.type) == 0) {
        fail(error, "value type cannot be written into the PLC's memory");
        return {};
    }
    const uint64_t bits = bitsOf(value);
    if (point.words == 0) {
        one.bit = int16_t(point.bit);
        // Any nonzero value sets the bit. For a bit area point.bit is -1, and the element number
        // alone names the bit.
        one.value[0] = bits != 0;
        return {one};
    }
    // The whole value in one request: the PLC never scans half of it.
    one.words = uint16_t(point.words);
    // Fills value from the low byte up: 0xFFFE goes out as FE, FF. The array holds eight bytes, so
    // words may be 4 at most here; this is why a text point must not come with a number value.
    for (int i = 0; i < 2 * point.words; ++i)
        one.value[i] = uint8_t(bits >> (8 * i));
    return {one};
}

} // namespace local
} // namespace hmi
