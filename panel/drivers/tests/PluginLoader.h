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
        Reported r{u->tagId, u->tagId, u->value, {}, u->quality, u->timestampMs};
        if (u->value.type == HMI_VALUE_STRING && u->value.v.str.text)
            r.text.assign(u->value.v.str.text, size_t(u->value.v.str.length));
        static_cast<CollectingSink *>(context)->seen.push_back(r);
    }
};
