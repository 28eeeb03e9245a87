#include "ModbusLine.h"

#include "ModbusProtocol.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ModbusWire {

namespace {

constexpr int kShortestQuietMs = 200;
constexpr int kLongestQuietMs = 1000;
constexpr int kDrainLimitMs = 3000;
// A line that keeps sending is not read to its end before a request.
constexpr int kDiscardLimitBytes = 64 * 1024;

bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLIN);
}

// The bytes read and dropped, 0 at the end or on a failure.
int dropSome(int fd)
{
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? int(n) : 0;
}

} // namespace

int rtuFrameGapMs(int baudRate, int bitsPerCharacter)
{
    if (baudRate > 19200 || baudRate <= 0)
        return 2;
    const int gap = (bitsPerCharacter * 3500 * 2 + baudRate) / (2 * baudRate);
    return gap < 2 ? 2 : gap;
}

bool rtuRequestIncomplete(const uint8_t *frame, size_t size)
{
    if (size < 2)
        return true;
    // Station, the function's fixed fields, the byte count where there is one, and the CRC.
    size_t whole = 0;
    switch (Function(frame[1])) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs:
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters:
    case Function::WriteSingleCoil:
    case Function::WriteSingleRegister: whole = 8; break;
    case Function::MaskWriteRegister: whole = 10; break;
    case Function::WriteMultipleCoils:
    case Function::WriteMultipleRegisters:
        if (size < 7)
            return true;
        whole = 9 + frame[6];
        break;
    case Function::ReadWriteMultipleRegisters:
        if (size < 11)
            return true;
        whole = 13 + frame[10];
        break;
    default: return false;
    }
    return size < whole;
}

void discardLineInput(int fd)
{
    if (fd < 0)
        return;
    (void)::tcflush(fd, TCIFLUSH);
    for (int dropped = 0; dropped < kDiscardLimitBytes && readable(fd, 0);) {
        const int n = dropSome(fd);
        if (n == 0)
            break;
        dropped += n;
    }
}

int lateReplyQuietMs(int timeoutMs)
{
    return timeoutMs < kShortestQuietMs ? kShortestQuietMs : timeoutMs > kLongestQuietMs ? kLongestQuietMs : timeoutMs;
}

void awaitLineSilence(int fd, int quietMs)
{
    if (fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    while (std::chrono::steady_clock::now() < deadline && readable(fd, quietMs) && dropSome(fd) > 0) {
    }
    discardLineInput(fd);
}

void dropBeforeRequest(int fd, int gapMs)
{
    if (fd < 0)
        return;
    // A frame still coming is waited out, not cut: its rest would meet the request's answer time.
    if (readable(fd, 0))
        awaitLineSilence(fd, gapMs);
}

bool moreWithinFrameGap(int fd, int baudRate, int bitsPerCharacter)
{
    return fd >= 0 && readable(fd, rtuFrameGapMs(baudRate, bitsPerCharacter));
}

int rtuEarliestAnswerMs(int requestBytes, int baudRate, int bitsPerCharacter)
{
    // In half characters: the request's and the silence of 3.5 after it.
    const long long halves = 2LL * requestBytes + 7;
    return baudRate > 0 ? int(1000LL * halves * bitsPerCharacter / (2LL * baudRate)) : 0;
}

void awaitRequestCrossed(std::chrono::steady_clock::time_point first, int requestBytes, int baudRate,
                         int bitsPerCharacter)
{
    std::this_thread::sleep_until(first
                                  + std::chrono::milliseconds(rtuEarliestAnswerMs(requestBytes, baudRate, bitsPerCharacter)));
}

void dropUntilRequestCrossed(int fd, std::chrono::steady_clock::time_point sent, int requestBytes, int baudRate,
                             int bitsPerCharacter)
{
    if (fd < 0)
        return;
    const auto crossed = sent + std::chrono::milliseconds(rtuEarliestAnswerMs(requestBytes, baudRate, bitsPerCharacter));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(crossed - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readable(fd, int(left.count())))
            return;
        // Bytes first seen once the request has crossed may be its answer: a thread woken late leaves them.
        if (std::chrono::steady_clock::now() >= crossed)
            return;
        if (dropSome(fd) == 0)
            return;
    }
}

int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter)
{
    const long long onTheLine = baudRate > 0 ? (1000LL * answerBytes * bitsPerCharacter + baudRate - 1) / baudRate : 0;
    return timeoutMs + int(onTheLine) + rtuFrameGapMs(baudRate, bitsPerCharacter);
}

} // namespace ModbusWire
