/*
 * Loads a driver plug-in, runs one instance of it and records every value it reports, so a test
 * can work through the plug-in's C function table as a host would. `LoadedPlugin` resolves the
 * entry point and fetches the table; `DriverUnderTest` creates an instance from it, and its
 * `start` hands over the map and a `CollectingSink`. Each update the driver reports is appended
 * there, and `last` and `lastInt` search from the newest end. Settings such as `timeoutMs` and the
 * serial fields of `cfg` must be set before `start`.
 */
#pragma once

#include <drivers/common/HmiDriverApi.h>

#include <QLibrary>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A plug-in loaded the way the host loads it, and a sink that keeps copies.
struct LoadedPlugin
{
    explicit LoadedPlugin(const char *path) : library(QString::fromUtf8(path))
    {
        getApi = reinterpret_cast<HmiGetApiFunction>(library.resolve("tarnlink_get_api"));
    }
    HmiDriverApi table()
    {
        HmiDriverApi api{};
        // The size is filled in before the call, so the plug-in can see how large the caller's
        // table is.
        api.size = sizeof api;
        EXPECT_TRUE(getApi && getApi(1, &api));
        return api;
    }
    QLibrary library;
    HmiGetApiFunction getApi = nullptr;
};

struct Reported
{
    std::string tagId;
    const void *tagPointer;
    HmiValueView value;
    std::string text;
    int quality;
    long long timestampMs;
};

struct CollectingSink
{
    std::vector<Reported> seen;
    HmiTagSink sink{this, &CollectingSink::onValue, nullptr};
    static void onValue(void *context, const HmiTagUpdate *u)
    {
        // The id is kept both as a copy and as the pointer received, so a test can compare the
        // text or the identity of the pointer.
        Reported r{u->tagId, u->tagId, u->value, {}, u->quality, u->timestampMs};
        if (u->value.type == HMI_VALUE_STRING && u->value.v.str.text)
            r.text.assign(u->value.v.str.text, size_t(u->value.v.str.length));
        static_cast<CollectingSink *>(context)->seen.push_back(r);
    }
};

// One driver instance of a plug-in, started against a peer on 127.0.0.1, with the values it reported.
struct DriverUnderTest
{
    explicit DriverUnderTest(const char *path) : plugin(path) {}
    ~DriverUnderTest() { api.destroy(d); }

    int start(int port, const std::string &options, const std::vector<HmiMapEntry> &map, int station = -1)
    {
        optionText = options;
        cfg.host = host.c_str();
        cfg.port = port;
        cfg.station = station;
        cfg.timeoutMs = timeoutMs;
        cfg.reconnectMs = 3000;
        cfg.driverOptions = optionText.c_str();
        return api.start(d, &cfg, map.data(), int(map.size()), &sink.sink);
    }
    long long lastInt(const std::string &id) const
    {
        for (auto it = sink.seen.rbegin(); it != sink.seen.rend(); ++it) {
            if (it->tagId != id)
                continue;
            switch (it->value.type) {
            case HMI_VALUE_BOOL: return it->value.v.b;
            case HMI_VALUE_INT16: return it->value.v.i16;
            case HMI_VALUE_UINT16: return it->value.v.u16;
            case HMI_VALUE_INT32: return it->value.v.i32;
            default: return it->value.v.u32;
            }
        }
        // Also a possible real value, so a check that expects -1 cannot tell it from a tag never
        // reported; `last` returns null for that.
        return -1;
    }
    std::string error() const { return api.error(d); }
    const Reported *last(const std::string &id) const
    {
        for (auto it = sink.seen.rbegin(); it != sink.seen.rend(); ++it)
            if (it->tagId == id)
                return &*it;
        return nullptr;
    }

    LoadedPlugin plugin;
    // The order of the members matters: the library is loaded first, then the table, and `d` comes
    // from that table. The destructor destroys `d` before the members go.
    HmiDriverApi api = plugin.table();
    std::string host = "127.0.0.1";
    std::string optionText;
    int timeoutMs = 1000;
    HmiDriverConfig cfg{};
    CollectingSink sink;
    void *d = api.create();
};

inline HmiMapEntry entry(const char *tag, const char *address, int type = HMI_VALUE_INT16, const char *access = "rw",
                  int period = 100)
{
    return HmiMapEntry{tag, address, access, type, period};
}

inline HmiValueView boolean(bool on)
{
    HmiValueView v{};
    v.type = HMI_VALUE_BOOL;
    v.v.b = on;
    return v;
}
