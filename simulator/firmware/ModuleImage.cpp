#include "ModuleImage.h"

#include "OperandText.h"

#include <vm/core/VmContext.h>

#include <cstring>

namespace {

constexpr int kImageSize = Device::kImageSize;

int byteCount(const ModuleImage &image)
{
    return int(image.count) * (image.kind == ModuleImage::Words ? 2 : 4);
}

void copyBitsIn(const ModuleImage &image)
{
    quint8 *memory = plcBitMemory();
    const auto *source = static_cast<const quint8 *>(image.buffer);
    const int first = image.address / 8;
    const int whole = int(image.count / 8);
    for (int i = 0; i < whole && first + i < kImageSize; ++i)
        memory[first + i] = source[i];
    const int rest = int(image.count % 8);
    if (rest && first + whole < kImageSize) {
        quint8 &target = memory[first + whole];
        for (int b = 0; b < rest; ++b) {
            const quint8 mask = quint8(1u << b);
            target = (source[whole] & mask) ? quint8(target | mask) : quint8(target & ~mask);
        }
    }
}

void copyBitsOut(const ModuleImage &image)
{
    const quint8 *memory = plcBitMemory();
    auto *target = static_cast<quint8 *>(image.buffer);
    const int first = image.address / 8;
    const int whole = int(image.count / 8);
    for (int i = 0; i < whole && first + i < kImageSize; ++i)
        target[i] = memory[first + i];
    const int rest = int(image.count % 8);
    if (rest && first + whole < kImageSize) {
        for (int b = 0; b < rest; ++b) {
            const quint8 mask = quint8(1u << b);
            target[whole] = (memory[first + whole] & mask) ? quint8(target[whole] | mask)
                                                           : quint8(target[whole] & ~mask);
        }
    }
}

// Bytes of a word image that lie inside the device image.
int wordBytesInImage(const ModuleImage &image)
{
    return qBound(0, kImageSize - int(image.address), byteCount(image));
}

} // namespace

ModuleImage *registerModuleImage(VmContext *ctx, const char *operandText, quint32 kind,
                                 quint32 direction, quint32 count, void *buffer, quint32 value)
{
    if (kind != ModuleImage::Bits && kind != ModuleImage::Words && kind != ModuleImage::DoubleWords)
        return nullptr;
    auto *image = new ModuleImage;
    image->kind = kind;
    image->direction = direction;
    image->buffer = buffer;
    image->value = value;
    image->count = count;
    if (kind == ModuleImage::Bits) {
        image->address = parseBitOperandText(operandText);
        image->bitLength = count;
    } else {
        image->address = parseWordOperandText(operandText);
        image->bitLength = count * (kind == ModuleImage::Words ? 16 : 32);
    }
    if (ctx && direction == ModuleImage::Input)
        ctx->inputImages.append(image);
    else if (ctx && direction == ModuleImage::Output)
        ctx->outputImages.append(image);
    return image;
}

void copyInputImages(VmContext &ctx)
{
    for (ModuleImage *image : ctx.inputImages) {
        if (!image->buffer)
            continue;
        if (image->callback)
            image->callback(image->buffer, image->count);
        OsMutexLocker lock(image->mutex);
        if (image->kind == ModuleImage::Bits)
            copyBitsIn(*image);
        else if (image->count != 0)
            std::memcpy(plcBitMemory() + image->address, image->buffer, size_t(wordBytesInImage(*image)));
    }
}

void copyOutputImages(VmContext &ctx)
{
    for (ModuleImage *image : ctx.outputImages) {
        if (!image->buffer)
            continue;
        {
            OsMutexLocker lock(image->mutex);
            if (image->kind == ModuleImage::Bits)
                copyBitsOut(*image);
            else if (image->count != 0)
                std::memcpy(image->buffer, plcBitMemory() + image->address, size_t(wordBytesInImage(*image)));
        }
        if (image->callback)
            image->callback(image->buffer, image->count);
    }
}

void releaseModuleImages(VmContext &ctx)
{
    qDeleteAll(ctx.inputImages);
    qDeleteAll(ctx.outputImages);
    ctx.inputImages.clear();
    ctx.outputImages.clear();
}
