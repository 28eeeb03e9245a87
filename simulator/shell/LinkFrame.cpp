#include "LinkFrame.h"

#include <firmware/LinkBytes.h>

#include <QtDebug>

#include <cstring>

namespace {
thread_local void *t_linkContext = nullptr;

quint16 twosComplementSum(const quint8 *data, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + data[i]);
    return quint16(0u - sum);
}
} // namespace

int linkTableRegister(LinkHandlerTable &table, quint8 frameClass, LinkClassHandler handler)
{
    for (LinkHandlerEntry &entry : table) {
        if (entry.handler.load(std::memory_order_acquire) && entry.frameClass.load() == frameClass)
            return -1;
        if (!entry.handler.load(std::memory_order_acquire)) {
            entry.frameClass.store(frameClass);
            entry.handler.store(handler, std::memory_order_release);
            return 0;
        }
    }
    return -1;
}

void linkTableClear(LinkHandlerTable &table)
{
    for (LinkHandlerEntry &entry : table) {
        entry.handler.store(nullptr, std::memory_order_release);
        entry.frameClass.store(0);
    }
}

int linkFrameExtract(QByteArray &buffer, quint8 *out)
{
    while (!buffer.isEmpty()) {
        if (quint8(buffer.at(0)) != kLinkSync) {
            const int next = buffer.indexOf(char(kLinkSync), 1);
            if (next < 0) {
                buffer.clear();
                return 0;
            }
            buffer.remove(0, next);
        }
        if (buffer.size() < 8)
            return 0;
        const quint32 payload = linkBe32(reinterpret_cast<const quint8 *>(buffer.constData()) + 4);
        if (payload > quint32(kLinkFrameMax - 10)) {
            buffer.remove(0, 1);
            continue;
        }
        const int total = int(payload) + 10;
        if (buffer.size() < total)
            return 0;
        std::memcpy(out, buffer.constData(), size_t(total));
        buffer.remove(0, total);
        return total;
    }
    return 0;
}

bool linkFrameCheck(const quint8 *frame, int length)
{
    if (length < 2)
        return false;
    return twosComplementSum(frame, length - 2) == linkBe16(frame + length - 2);
}

int linkFrameFinish(quint8 *buffer, int m)
{
    linkPutBe16(buffer + m, twosComplementSum(buffer, m));
    return m + 2;
}

int linkFrameDispatch(quint8 *buffer, int length, LinkHandlerTable &table, void *context)
{
    if (!linkFrameCheck(buffer, length)) {
        qCritical("Receive Message : CRC Error\n");
        return 0;
    }
    if (length >= 4 && buffer[0] == kLinkSync) {
        const quint8 frameClass = buffer[1];
        for (LinkHandlerEntry &entry : table) {
            const LinkClassHandler handler = entry.handler.load(std::memory_order_acquire);
            if (!handler || entry.frameClass.load() != frameClass)
                continue;
            t_linkContext = context;
            const int r = handler(buffer + 2, unsigned(length - 4));
            t_linkContext = nullptr;
            if (r >= 0 && quint32(r) <= kLinkReplyCapacity)
                return linkFrameFinish(buffer, r + 2);
        }
    }
    qCritical("Receive Message : INVALID \n");
    return 0;
}

void *linkCurrentContext()
{
    return t_linkContext;
}
