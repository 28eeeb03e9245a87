#pragma once

#include "OsLayer.h"

#include <QtGlobal>

struct VmContext;

// A communication module's data buffer that the run step copies into device
// memory before every scan (input) or fills from it after every scan (output).
struct ModuleImage {
    enum Kind : quint32 { Bits = 1, Words = 5, DoubleWords = 6 };
    enum Direction : quint32 { Input = 0, Output = 1 };
    using Callback = void (*)(void *buffer, quint32 count);

    quint32 kind = Bits;
    quint32 direction = Input;
    void *buffer = nullptr;
    quint32 value = 0;
    quint32 reserved = 0;
    quint16 address = 0;
    quint16 reserved2 = 0;
    quint32 bitLength = 0;
    quint32 count = 0;
    quint8 reserved3[8] = {};
    OsMutex *mutex = nullptr;
    Callback callback = nullptr;
};

// Appends the image to the input or output list of `ctx`; none for an unknown kind.
// A direction other than input and output gives a record in no list, owned by the caller.
ModuleImage *registerModuleImage(VmContext *ctx, const char *operandText, quint32 kind,
                                 quint32 direction, quint32 count, void *buffer, quint32 value);
void copyInputImages(VmContext &ctx);
void copyOutputImages(VmContext &ctx);
void releaseModuleImages(VmContext &ctx);
