#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <firmware/LinkBytes.h>

#include <atomic>

// The PLC link frame: u8 0x22, u8 class, u16 command, u32 payload length,
// payload and a u16 check (two's complement of the 16-bit byte sum), all
// big-endian. A frame is at most 1040 bytes on the wire.
constexpr int kLinkFrameMax = 1040;
constexpr quint8 kLinkSync = 0x22;
// A frame buffer: the request, then the reply the firmware's handlers may
// write in its place (up to kLinkReplyCapacity bytes from the command field).
constexpr int kLinkBufferSize = int(kLinkReplyCapacity) + 4;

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

// Moves the next whole frame from the front of `buffer` into `out` and
// returns its length; 0 while none is complete. Bytes before a sync byte and
// frames whose length field exceeds the frame limit are discarded.
int linkFrameExtract(QByteArray &buffer, quint8 *out);
bool linkFrameCheck(const quint8 *frame, int length);
// Writes the check after the first m bytes; returns m + 2.
int linkFrameFinish(quint8 *buffer, int m);
// Checks the frame in `buffer` and lets the handler of its class answer in
// place, with `context` as the calling thread's current link context for the
// call. Returns the reply length, 0 for no reply. `buffer` must hold the
// reply capacity of the firmware's handlers.
int linkFrameDispatch(quint8 *buffer, int length, LinkHandlerTable &table, void *context);
// The context of the port whose frame the calling thread is dispatching.
void *linkCurrentContext();
