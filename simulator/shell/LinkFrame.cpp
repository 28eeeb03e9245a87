/*
 * Routes a checked frame to the handler registered for its class byte and builds the answer in the
 * request's own buffer. Registration fills a fixed table that the dispatcher reads through
 * atomics, and the handler finds its port through a thread-local context.
 */
#include "LinkFrame.h"

#include <QtDebug>

namespace {
thread_local void *t_linkContext = nullptr;
} // namespace

int linkTableRegister(LinkHandlerTable &table, quint8 frameClass, LinkClassHandler handler)
{
    for (LinkHandlerEntry &entry : table) {
        // Slots fill from the front and are cleared together, so a duplicate class is met before
        // the first free slot.
        if (entry.handler.load(std::memory_order_acquire) && entry.frameClass.load() == frameClass)
            return -1;
        if (!entry.handler.load(std::memory_order_acquire)) {
            entry.frameClass.store(frameClass);
            // The release store comes last: a reader that sees the handler also sees its class
            // byte.
            entry.handler.store(handler, std::memory_order_release);
            return 0;
        }
    }
    return -1;
}

void linkTableClear(LinkHandlerTable &table)
{
    for (LinkHandlerEntry &entry : table) {
        // The handler goes first, so an entry stops matching before its class is reset.
        entry.handler.store(nullptr, std::memory_order_release);
        entry.frameClass.store(0);
    }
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
            // The 4 bytes left out are sync, class and the two of the checksum.
            const int r = handler(buffer + 2, unsigned(length - 4));
            t_linkContext = nullptr;
            // The reply length counts from the command field; adding 2 takes in sync and class, so
            // 6 becomes 8.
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
