#pragma once

// A test's own way into a project's content: to set a project up as files would bring it, past what the
// designer's roads (every one through the project's one write) would make.
#include <tavrel/store/HmiProjectStore.h>

struct HmiProjectStoreTestAccess
{
    static HmiProjectContent &content(HmiProjectStore &store) { return store.m; }
};

inline HmiProjectContent &hmiTestContent(HmiProjectStore &store)
{
    return HmiProjectStoreTestAccess::content(store);
}

inline const HmiProjectContent &hmiTestContent(const HmiProjectStore &store)
{
    return store.content();
}
