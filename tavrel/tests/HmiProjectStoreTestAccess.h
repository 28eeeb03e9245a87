#pragma once

// A test's own way into a project's content: to set a project up as files would bring it, past what the
// designer's roads (every one through the project's one write) would make.
#include <tavrel/store/HmiProjectStore.h>

#include <QByteArray>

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

// A picture of bytes that do not compress, the same for a seed: the pack that holds it is about its size.
inline void addIncompressiblePicture(HmiProjectStore &store, int size, quint32 seed)
{
    QByteArray noise(size, Qt::Uninitialized);
    for (char &byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    hmiTestContent(store).assets.insert(QStringLiteral("resources/photo.png"), noise);
}
