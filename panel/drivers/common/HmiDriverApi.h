/*
 * Fixes the binary contract by which a host fills a function table from a driver and then works
 * through it on an opaque instance. Configuration, tag map and sink go in with start; values come
 * back through the sink's callbacks, and write carries them the other way. The table's size and
 * version let the two sides be built apart. The assertions at the end stop a build whose record
 * layout has moved.
 */
#pragma once

// The C interface between the runtime and its PLC driver plug-ins. Plain
// records and function pointers only, laid out as the platform lays them out:
// the 32-bit ARM panels and the 64-bit PC use the same definitions.

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// These numbers cross the interface in plain int fields, so renumbering one would make separately
// built hosts and drivers disagree without any compile error.
enum HmiValueType
{
    HMI_VALUE_BOOL = 0,
    HMI_VALUE_INT16 = 1,
    HMI_VALUE_UINT16 = 2,
    HMI_VALUE_INT32 = 3,
    HMI_VALUE_UINT32 = 4,
    HMI_VALUE_REAL = 5,
    HMI_VALUE_LREAL = 6,
    HMI_VALUE_STRING = 7
};

enum HmiQuality
{
    HMI_QUALITY_BAD = 0,
    HMI_QUALITY_UNCERTAIN = 1,
    HMI_QUALITY_GOOD = 2
};

typedef struct HmiStringPayload
{
    const char *text;
    int length;
} HmiStringPayload;

typedef struct HmiValueView
{
    int type;
    // The members share the same bytes, so type has to be looked at before one is read.
    union {
        bool b;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        float f32;
        double f64;
        HmiStringPayload str;
    } v;
} HmiValueView;

typedef struct HmiTagUpdate
{
    const char *tagId;
    HmiValueView value;
    int quality;
    long long timestampMs;
} HmiTagUpdate;

typedef struct HmiMapEntry
{
    const char *tagId;
    const char *address;
    const char *access;
    int valueType;
    int periodMs;
} HmiMapEntry;

typedef struct HmiTagSink
{
    void *context;
    void (*onValue)(void *context, const HmiTagUpdate *update);
    void (*onValues)(void *context, const HmiTagUpdate *updates, int count);
} HmiTagSink;

typedef struct HmiDriverConfig
{
    const char *id;
    const char *description;
    const char *link;
    const char *interfaceName;
    const char *host;
    int port;
    const char *serialPort;
    int baudRate;
    int dataBits;
    int stopBits;
    const char *parity;
    int station;
    int timeoutMs;
    int reconnectMs;
    const char *driverOptions;
} HmiDriverConfig;

// The caller sets size before asking for the table: answerApiRequest reads it to decide how many
// bytes it may write, then stores the number both sides hold. New entries therefore belong at the
// end, where a shorter table simply lacks them.
typedef struct HmiDriverApi
{
    uint32_t size;
    uint32_t version;
    const char *name;
    void *(*create)(void);
    void (*destroy)(void *instance);
    int (*start)(void *instance, const HmiDriverConfig *config, const HmiMapEntry *map, int count,
                 const HmiTagSink *sink);
    void (*stop)(void *instance);
    void (*poll)(void *instance, long long nowMs);
    int (*write)(void *instance, const char *tagId, const HmiValueView *value);
    int (*quality)(const void *instance);
    const char *(*error)(const void *instance);
    // A host has this entry only if the returned size reaches past it; with a table of
    // HMI_DRIVER_API_MIN_SIZE bytes it is not written at all.
    int (*setActive)(void *instance, const char *const *tagIds, int count);
} HmiDriverApi;

// A driver answering through answerApiRequest returns 1 for a filled table and 0 for a refusal,
// which leaves the table untouched.
typedef int (*HmiGetApiFunction)(int version, HmiDriverApi *table);

#define HMI_DRIVER_API_VERSION 1
// The table without setActive: the smallest one a driver answers.
#define HMI_DRIVER_API_MIN_SIZE offsetof(HmiDriverApi, setActive)

#ifdef __cplusplus
}
#endif

#if defined(__x86_64__)
// The 4-byte type is followed by 4 bytes of padding, because the union holds pointers and doubles
// that need 8-byte alignment.
static_assert(sizeof(HmiValueView) == 24, "value view layout");
static_assert(offsetof(HmiValueView, v) == 8, "value view payload");
static_assert(offsetof(HmiValueView, v.str.length) == 16, "string length");
static_assert(sizeof(HmiTagUpdate) == 48, "update layout");
static_assert(offsetof(HmiTagUpdate, value) == 8 && offsetof(HmiTagUpdate, quality) == 32
                  && offsetof(HmiTagUpdate, timestampMs) == 40,
              "update fields");
static_assert(sizeof(HmiMapEntry) == 32 && offsetof(HmiMapEntry, valueType) == 24
                  && offsetof(HmiMapEntry, periodMs) == 28,
              "map entry layout");
static_assert(sizeof(HmiDriverConfig) == 104 && offsetof(HmiDriverConfig, port) == 40
                  && offsetof(HmiDriverConfig, baudRate) == 56 && offsetof(HmiDriverConfig, parity) == 72
                  && offsetof(HmiDriverConfig, station) == 80 && offsetof(HmiDriverConfig, reconnectMs) == 88
                  && offsetof(HmiDriverConfig, driverOptions) == 96,
              "configuration layout");
static_assert(sizeof(HmiDriverApi) == 88 && offsetof(HmiDriverApi, setActive) == 80, "table layout");
#elif defined(__arm__)
static_assert(sizeof(HmiValueView) == 16, "value view layout");
// Pointers are 4 bytes here but long long still aligns to 8, so quality ends at 28 and the
// timestamp starts at 32.
static_assert(sizeof(HmiTagUpdate) == 40 && offsetof(HmiTagUpdate, timestampMs) == 32, "update layout");
static_assert(sizeof(HmiMapEntry) == 20, "map entry layout");
static_assert(sizeof(HmiDriverConfig) == 60 && offsetof(HmiDriverConfig, driverOptions) == 56,
              "configuration layout");
static_assert(sizeof(HmiDriverApi) == 48 && offsetof(HmiDriverApi, setActive) == 44, "table layout");
#endif
