// A driver plug-in for host tests: reports every mapped tag at each poll and
// records what the host handed it. Built in three table variants.

#include "TestDriverState.h"

#include <drivers/common/DriverExport.h>

#include <string>
#include <vector>

namespace {

// One state per loaded library, shared by every driver instance created from it. The functions
// read it again on each call, so a test can change quality, reportType or the results between two
// polls.
TestDriverState g_state;

struct TestDriver
{
    bool started = false;
    HmiTagSink sink{};
    std::vector<std::string> tags;
    std::vector<int> types;
    std::string error;
    int pollCount = 0;
};

// Copies at most size - 1 characters and ends them with a zero, so size must be at least 1; null
// text is stored as an empty one. A tag id of 40 characters put into a 32-byte slot keeps its
// first 31.
void copyText(char *out, size_t size, const char *text)
{
    std::string s = text ? text : "";
    s = s.substr(0, size - 1);
    std::copy(s.begin(), s.end(), out);
    out[s.size()] = 0;
}

void *create()
{
    return new TestDriver;
}

void destroy(void *p)
{
    delete static_cast<TestDriver *>(p);
}

int start(void *p, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<TestDriver *>(p);
    ++g_state.starts;
    d->started = false;
    d->tags.clear();
    d->types.clear();
    // A null map is accepted only together with a count of 0.
    if (!sink || !sink->onValue || count < 0 || (count > 0 && !map)) {
        d->error = "invalid sink or map count";
        return 0;
    }
    if (!g_state.startResult) {
        d->error = "refused by test";
        return 0;
    }
    // The full count is recorded, but only the first 16 entries are: with 20 mapped tags mapCount
    // reads 20 and the arrays hold 16. The instance itself keeps all 20 for poll.
    g_state.mapCount = count;
    for (int i = 0; i < count; ++i) {
        d->tags.push_back(map[i].tagId);
        d->types.push_back(map[i].valueType);
        if (i < 16) {
            copyText(g_state.mapTags[i], sizeof g_state.mapTags[i], map[i].tagId);
            g_state.mapTypes[i] = map[i].valueType;
            g_state.mapPeriods[i] = map[i].periodMs;
        }
    }
    copyText(g_state.options, sizeof g_state.options, cfg ? cfg->driverOptions : "");
    g_state.station = cfg ? cfg->station : 0;
    g_state.port = cfg ? cfg->port : 0;
    // The sink is copied, so the host's struct may go away after the call, but what its context
    // points to must last until stop.
    d->sink = *sink;
    d->started = true;
    return 1;
}

void stop(void *p)
{
    auto *d = static_cast<TestDriver *>(p);
    d->started = false;
    d->sink = HmiTagSink{};
}

void poll(void *p, long long nowMs)
{
    auto *d = static_cast<TestDriver *>(p);
    if (!d->started)
        return;
    ++d->pollCount;
    for (size_t i = 0; i < d->tags.size(); ++i) {
        HmiTagUpdate u{};
        u.tagId = d->tags[i].c_str();
        u.value.type = g_state.reportType >= 0 ? g_state.reportType : d->types[i];
        if (u.value.type == HMI_VALUE_STRING) {
            u.value.v.str.text = "abc";
            u.value.v.str.length = 3;
        } else if (u.value.type == HMI_VALUE_BOOL) {
            // The value changes at each poll: a bool gives 1, 0, 1 and so on, while the other
            // non-text types count 1, 2, 3.
            u.value.v.b = d->pollCount % 2;
        } else {
            u.value.v.i32 = d->pollCount;
        }
        u.quality = g_state.quality;
        u.timestampMs = nowMs;
        d->sink.onValue(d->sink.context, &u);
    }
}

int write(void *, const char *tagId, const HmiValueView *value)
{
    ++g_state.writes;
    copyText(g_state.lastWriteTag, sizeof g_state.lastWriteTag, tagId);
    // This copies only the view, whose text pointer stays the caller's; the characters are copied
    // separately below, cut to the stated length.
    g_state.lastWrite = *value;
    if (value->type == HMI_VALUE_STRING)
        copyText(g_state.lastWriteText, sizeof g_state.lastWriteText,
                 std::string(value->v.str.text, size_t(value->v.str.length)).c_str());
    return g_state.writeResult;
}

int quality(const void *p)
{
    return p && static_cast<const TestDriver *>(p)->started ? g_state.quality : 0;
}

const char *error(const void *p)
{
    return p ? static_cast<const TestDriver *>(p)->error.c_str() : "null instance";
}

int setActive(void *, const char *const *ids, int count)
{
    ++g_state.setActiveCalls;
    // The count is kept in full, the ids only up to 8.
    g_state.lastActiveCount = count;
    for (int i = 0; i < count && i < 8; ++i)
        copyText(g_state.lastActive[i], sizeof g_state.lastActive[i], ids[i]);
    return g_state.setActiveResult;
}

} // namespace

TARNLINK_EXPORT TestDriverState *tarnlink_test_state()
{
    return &g_state;
}

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    HmiDriverApi own{};
    own.size = sizeof(HmiDriverApi);
    own.version = HMI_DRIVER_API_VERSION;
    own.name = "test";
    own.create = create;
    own.destroy = destroy;
    own.start = start;
    own.stop = stop;
    own.poll = poll;
    own.write = write;
    own.quality = quality;
    own.error = error;
    own.setActive = setActive;
#if defined(TEST_DRIVER_SHORT)
    // Announces the smallest table size although setActive is filled in above.
    own.size = HMI_DRIVER_API_MIN_SIZE;
#elif defined(TEST_DRIVER_NO_WRITE)
    // Leaves a full-size table with no write function.
    own.write = nullptr;
#endif
    return tarnlink::answerApiRequest(version, table, own);
}
