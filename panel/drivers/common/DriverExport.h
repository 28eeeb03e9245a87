#pragma once

#include "HmiDriverApi.h"

#include <chrono>
#include <string.h>

// Plug-ins are built with hidden visibility; only the entry point is exported.
#define TARNLINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace tarnlink {

// Answers the host's table request with the driver's own table: refuses
// another version, a null table and a caller table smaller than the one
// without setActive; copies no more than both sides hold and reports how much.
inline int answerApiRequest(int version, HmiDriverApi *table, const HmiDriverApi &own)
{
    if (version != HMI_DRIVER_API_VERSION || !table)
        return 0;
    if (table->size < HMI_DRIVER_API_MIN_SIZE || own.size < HMI_DRIVER_API_MIN_SIZE)
        return 0;
    const uint32_t n = table->size < own.size ? table->size : own.size;
    HmiDriverApi copy = own;
    copy.size = n;
    memcpy(table, &copy, n);
    return 1;
}

// The quality and error entries of a driver whose instance keeps `quality`
// (int) and `error` (std::string).
template <class Driver>
int qualityOf(const void *instance)
{
    const auto *d = static_cast<const Driver *>(instance);
    return d ? d->quality : HMI_QUALITY_BAD;
}

template <class Driver>
const char *errorOf(const void *instance)
{
    const auto *d = static_cast<const Driver *>(instance);
    return d ? d->error.c_str() : "null instance";
}

// The tag of that id in a driver whose instance keeps its tags in `tags` and their positions by id
// in `index`; null, with the error "unknown tag", when it has none of that id.
template <class Driver>
auto *tagNamed(Driver &d, const char *tagId)
{
    const auto it = d.index.find(tagId);
    if (it == d.index.end()) {
        d.error = "unknown tag";
        return static_cast<decltype(d.tags.data())>(nullptr);
    }
    return &d.tags[it->second];
}

// The host's poll clock (milliseconds since the epoch): a write that has no time argument compares
// reconnect times with it, so a write and a poll agree on when a link may open again.
inline long long wallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Bytes of a value of one type; 0 for STRING and types outside the list, which carry no fixed width.
inline unsigned valueTypeBytes(int type)
{
    switch (type) {
    case HMI_VALUE_BOOL: return 1;
    case HMI_VALUE_INT16:
    case HMI_VALUE_UINT16: return 2;
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32:
    case HMI_VALUE_REAL: return 4;
    case HMI_VALUE_LREAL: return 8;
    default: return 0;
    }
}

// 16-bit words a value of one type takes in a PLC's registers (a BOOL one word); 0 for STRING and
// types outside the list.
inline int valueTypeWords(int type)
{
    return type == HMI_VALUE_BOOL ? 1 : int(valueTypeBytes(type) / 2);
}

// A tag is writable when its access text holds a 'w' in either case.
inline bool accessAllowsWrite(const char *access)
{
    if (!access)
        return false;
    for (const char *p = access; *p; ++p)
        if (*p == 'w' || *p == 'W')
            return true;
    return false;
}

} // namespace tarnlink
