#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <foundation/link/LinkProtocol.h>

#include <atomic>

// Called with the bytes from the command field on and their count (the frame
// length minus 4); writes the reply in place and returns its length from the
// command field, or a negative value for no reply.
using LinkClassHandler = int (*)(quint8 *body, unsigned bodyLength);

// One class of a port's table: class 0 marks a free entry. The dispatcher
// reads entries without the registry lock, so the handler pointer is the one
// atomic that publishes an entry; it is stored after the class byte.
struct LinkHandlerEntry {
    std::atomic<quint8> frameClass{0};
    std::atomic<LinkClassHandler> handler{nullptr};
};
constexpr int kLinkHandlerSlots = 10;
using LinkHandlerTable = LinkHandlerEntry[kLinkHandlerSlots];

// Enters a handler into a table; -1 when the class is there already or the
// table is full (the first registration stays).
int linkTableRegister(LinkHandlerTable &table, quint8 frameClass, LinkClassHandler handler);
void linkTableClear(LinkHandlerTable &table);

// Checks the frame in `buffer` and lets the handler of its class answer in
// place, with `context` as the calling thread's current link context for the
// call. Returns the reply length, 0 for no reply. `buffer` must hold the
// reply capacity of the firmware's handlers.
int linkFrameDispatch(quint8 *buffer, int length, LinkHandlerTable &table, void *context);
// The context of the port whose frame the calling thread is dispatching.
void *linkCurrentContext();
