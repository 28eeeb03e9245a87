#pragma once

// A serial line between a master's requests. A slave answering past the time-out
// still sends its answer: the master drops what the line holds before each
// request and, after a failed reply, waits for the line to fall quiet, so a late
// answer is never read as the next request's.

#include <cstddef>
#include <cstdint>

namespace ModbusWire {

// The silence that ends an RTU frame: 3.5 characters of bitsPerCharacter (start,
// data, parity and stop bits), at least 2 ms, and 2 ms above 19200 baud.
int rtuFrameGapMs(int baudRate, int bitsPerCharacter);

// The longest pause inside one RTU request that still leaves it one: a USB serial adapter or a serial server hands
// a frame on in parts, after its latency timer (16 ms by default). A longer break parts two frames.
constexpr int kRtuRequestPartPauseMs = 100;

// Whether the first bytes of an RTU request, station first, are fewer than the whole request of their function:
// a slave ends such a frame only after kRtuRequestPartPauseMs of silence, any other at the frame gap. False for a
// function whose request length its code does not fix.
bool rtuRequestIncomplete(const uint8_t *frame, size_t size);

// Drops every byte the descriptor has received so far.
void discardLineInput(int fd);

// How long the line must stay quiet after a failed reply, from the request's time-out.
int lateReplyQuietMs(int timeoutMs);

// Reads and drops until nothing comes for quietMs; a line that never falls
// quiet is given up after a few seconds. What came is dropped either way.
void awaitLineSilence(int fd, int quietMs);

// Before a request: a slave's answer sent again (two slaves of one station, an
// echoing converter) comes within quietMs of the good reply, msSinceReply ago,
// and is dropped, the rest of that time waited out; after anything that came,
// until the line is quiet for quietMs. The line's input is dropped then.
void awaitQuietAfterReply(int fd, int msSinceReply, int quietMs);

// The longest a whole answer of answerBytes may take: the request's time-out
// for its first byte, then its bytes at the rate and a frame gap, so that a
// slave that trickles its answer a byte at a time is given up.
int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter);

} // namespace ModbusWire
