#pragma once

// A serial line between a master's requests. A slave answering past the time-out
// still sends its answer: the master drops what the line holds before each
// request and, after a failed reply, waits for the line to fall quiet, so a late
// answer is never read as the next request's. An answer sent again (two slaves of
// one station, an echoing converter) is told by the line's time: it comes within a
// frame gap of the answer, which is then refused, before the next request, or
// before that request can have crossed the line, and is dropped there.

#include <chrono>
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

// How soon after a request of requestBytes began an answer can begin: its characters at the rate, then a slave's
// 3.5 characters of silence.
int rtuEarliestAnswerMs(int requestBytes, int baudRate, int bitsPerCharacter);

// Drops what comes after a request of requestBytes was sent (at sent, taken before its write) until
// rtuEarliestAnswerMs: no slave answers sooner, so what comes then answers an earlier request. What is first
// seen after that time, as by a thread a busy machine woke late, is left for the answer.
void dropUntilRequestCrossed(int fd, std::chrono::steady_clock::time_point sent, int requestBytes, int baudRate,
                             int bitsPerCharacter);

// A slave's wait before it answers a request whose first byte came at first: until rtuEarliestAnswerMs, which a
// line gives by itself; a pseudo-terminal brings the request at once and would have the answer sooner than any
// line could.
void awaitRequestCrossed(std::chrono::steady_clock::time_point first, int requestBytes, int baudRate,
                         int bitsPerCharacter);

// Drops every byte the descriptor has received so far.
void discardLineInput(int fd);

// How long the line must stay quiet after a failed reply, from the request's time-out.
int lateReplyQuietMs(int timeoutMs);

// Reads and drops until nothing comes for quietMs; a line that never falls
// quiet is given up after a few seconds. What came is dropped either way.
void awaitLineSilence(int fd, int quietMs);

// Before a request: drops what the line holds and, when something came, what comes until the line is quiet for
// gapMs, so that a frame still arriving is dropped whole.
void dropBeforeRequest(int fd, int gapMs);

// After a whole RTU answer: whether more comes within a frame gap, which ends a frame. Such an answer is refused:
// it may be a copy's first part or have one right behind it (two slaves of one station, an echoing converter).
bool moreWithinFrameGap(int fd, int baudRate, int bitsPerCharacter);

// The longest a whole answer of answerBytes may take: the request's time-out
// for its first byte, then its bytes at the rate and a frame gap, so that a
// slave that trickles its answer a byte at a time is given up.
int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter);

} // namespace ModbusWire
