/*
 * Looks up a word order by name and rearranges the bytes of a value in place.
 */
#include "ModbusWordOrder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ModbusWire {

bool parseWordOrder(const char *text, WordOrder *out)
{
    static const struct
    {
        const char *name;
        WordOrder order;
    } names[] = {{"ABCD", WordOrder::Abcd}, {"CDAB", WordOrder::Cdab}, {"BADC", WordOrder::Badc},
                 {"DCBA", WordOrder::Dcba}};
    // strcmp must not get a null pointer. As on any failure, *out keeps its value.
    if (!text)
        return false;
    for (const auto &n : names) {
        if (std::strcmp(text, n.name) == 0) {
            *out = n.order;
            return true;
        }
    }
    return false;
}

void applyWordOrder(uint8_t *bytes, size_t size, WordOrder order)
{
    switch (order) {
    case WordOrder::Abcd:
        break;
    case WordOrder::Dcba:
        // Spans the whole size, so pass one value per call: two together would also trade places.
        std::reverse(bytes, bytes + size);
        break;
    case WordOrder::Badc:
        // Written as i + 1 < size because size - 1 would wrap at zero; an odd last byte stays put.
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
        break;
    case WordOrder::Cdab:
        // A group shorter than four bytes (a single register) stays as it is.
        for (size_t i = 0; i + 3 < size; i += 4) {
            // 01 02 03 04 becomes 03 04 01 02.
            std::swap(bytes[i], bytes[i + 2]);
            std::swap(bytes[i + 1], bytes[i + 3]);
        }
        break;
    }
}

} // namespace ModbusWire
