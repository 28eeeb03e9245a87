#include "ModbusLine.h"

#include "ModbusChecksum.h"
#include "ModbusProtocol.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <thread>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ModbusWire {

namespace {

constexpr int kShortestQuietMs = 200;
constexpr int kTripSlackMs = 2;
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

bool discardLineInput(int fd)
{
    if (fd < 0)
        return false;
    // The flush does not tell what it dropped: whether there was anything is looked at before it.
    const bool held = readable(fd, 0);
    (void)::tcflush(fd, TCIFLUSH);
    int dropped = 0;
    while (dropped < kDiscardLimitBytes && readable(fd, 0)) {
        const int n = dropSome(fd);
        if (n == 0)
            break;
        dropped += n;
    }
    return held || dropped > 0;
}

int lateReplyQuietMs(int timeoutMs)
{
    return timeoutMs < kShortestQuietMs ? kShortestQuietMs : timeoutMs > kLongestQuietMs ? kLongestQuietMs : timeoutMs;
}

bool awaitLineSilence(int fd, int quietMs)
{
    if (fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    bool came = false;
    while (std::chrono::steady_clock::now() < deadline && readable(fd, quietMs) && dropSome(fd) > 0)
        came = true;
    return discardLineInput(fd) || came;
}

bool dropBeforeRequest(int fd, int gapMs)
{
    // A frame still coming is waited out, not cut: its rest would meet the request's answer time.
    return fd >= 0 && readable(fd, 0) && awaitLineSilence(fd, gapMs);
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

size_t rtuAnswerLength(const uint8_t *request, size_t requestSize)
{
    if (requestSize < 8)
        return 0;
    const unsigned quantity = unsigned(request[4] << 8 | request[5]);
    switch (Function(request[1])) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs: return 5 + size_t(bitBytes(int(quantity)));
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters:
    case Function::ReadWriteMultipleRegisters: return 5 + 2 * size_t(quantity);
    case Function::WriteSingleCoil:
    case Function::WriteSingleRegister:
    case Function::WriteMultipleCoils:
    case Function::WriteMultipleRegisters: return 8;
    case Function::MaskWriteRegister: return 10;
    default: return 0;
    }
}

namespace {

enum class Fit { No, Part, Whole };

// How early bytes stand to the answer of a request.
Fit answerFit(const uint8_t *request, size_t requestSize, const std::vector<uint8_t> &bytes)
{
    const size_t length = rtuAnswerLength(request, requestSize);
    if (length == 0 || bytes.empty() || bytes[0] != request[0])
        return Fit::No;
    if (bytes.size() < 2)
        return Fit::Part;
    const bool exception = bytes[1] == (request[1] | kExceptionFlag);
    if (!exception && bytes[1] != request[1])
        return Fit::No;
    const size_t whole = exception ? 5 : length;
    const bool counted = !exception && (request[1] <= code(Function::ReadInputRegisters)
                                        || request[1] == code(Function::ReadWriteMultipleRegisters));
    if ((counted && bytes.size() >= 3 && bytes[2] != whole - 5) || bytes.size() > whole)
        return Fit::No;
    if (bytes.size() < whole)
        return Fit::Part;
    // A write's answer is its request's bytes: those that come before the request crossed are its echo.
    const bool echo = whole == requestSize && std::equal(bytes.begin(), bytes.end(), request);
    return crc16Holds(bytes.data(), bytes.size()) && !echo ? Fit::Whole : Fit::No;
}

} // namespace

std::vector<uint8_t> takeUntilRequestCrossed(int fd, std::chrono::steady_clock::time_point sent, const uint8_t *request,
                                             size_t requestSize, int baudRate, int bitsPerCharacter, bool *dropped)
{
    using Clock = std::chrono::steady_clock;
    *dropped = false;
    std::vector<uint8_t> early;
    if (fd < 0)
        return early;
    const auto crossed =
        sent + std::chrono::milliseconds(rtuEarliestAnswerMs(int(requestSize), baudRate, bitsPerCharacter));
    // A whole answer that came early stands once the line's own answer would have ended: what comes before shows it
    // an earlier request's, sent again as this one came.
    const long long answerMs = baudRate > 0
                                   ? 1000LL * (long long)rtuAnswerLength(request, requestSize) * bitsPerCharacter / baudRate
                                   : 0;
    const auto answered = crossed + std::chrono::milliseconds(answerMs);
    bool fitting = true;
    bool whole = false;
    for (;;) {
        const auto until = whole ? answered : crossed;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !readable(fd, int(left.count())))
            break;
        // Bytes first seen once the request has crossed may be its answer: a thread woken late leaves them.
        if (!whole && Clock::now() >= crossed)
            break;
        uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (whole) {
            // The early answer was another's; what comes now is this request's once the request has crossed.
            *dropped = true;
            whole = false;
            early.assign(buffer, buffer + n);
            if (Clock::now() >= crossed)
                return early;
        } else if (fitting) {
            early.insert(early.end(), buffer, buffer + n);
        } else {
            continue;
        }
        const Fit fit = answerFit(request, requestSize, early);
        whole = fit == Fit::Whole;
        if (fit == Fit::No) {
            fitting = false;
            early.clear();
            *dropped = true;
        }
    }
    return early;
}

void ReadingHold::hold(Clock::time_point sent, Clock::time_point taken, int requestBytes, int answerBytes,
                       int baudRate, int bitsPerCharacter, int boundMs)
{
    const int tripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(taken - sent).count());
    const int lineMs = rtuEarliestAnswerMs(requestBytes, baudRate, bitsPerCharacter)
                       + (baudRate > 0 ? int(1000LL * answerBytes * bitsPerCharacter / baudRate) : 0);
    // The first answer after the line was quiet is the slave's own: one taken in half its time came before the
    // slave could answer, an earlier answer sent again. The clock's whole milliseconds are given their slack.
    if (!m_holding)
        m_firstTripMs = tripMs;
    else if (2 * tripMs + kTripSlackMs < m_firstTripMs)
        m_spoiled = true;
    m_longestTripMs = std::max({m_longestTripMs, tripMs, lineMs});
    m_quietMs = std::min(m_longestTripMs + (m_longestTripMs + 1) / 2, boundMs);
    m_quietUntil = std::max(sent + std::chrono::milliseconds(m_quietMs), taken);
    m_holding = true;
}

std::chrono::milliseconds ReadingHold::quietLeft() const
{
    return m_holding ? std::max(std::chrono::milliseconds(0),
                                std::chrono::duration_cast<std::chrono::milliseconds>(m_quietUntil - Clock::now()))
                     : std::chrono::milliseconds(0);
}

void ReadingHold::spoil()
{
    m_spoiled = m_holding;
}

ReadingHold::Verdict ReadingHold::settle(int fd, int gapMs, bool wait)
{
    if (!m_holding)
        return Verdict::Stand;
    if (!m_spoiled) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_quietUntil - Clock::now()).count();
        const bool came = fd >= 0 && readable(fd, wait && left > 0 ? int(left) + 1 : 0);
        if (!came && Clock::now() < m_quietUntil)
            return Verdict::Pending;
        m_spoiled = came;
    }
    const Verdict verdict = m_spoiled ? Verdict::Void : Verdict::Stand;
    // A line out of step brings the answers still owed: the next readings begin once it has fallen quiet.
    if (m_spoiled)
        (void)awaitLineSilence(fd, std::max(gapMs, m_quietMs));
    m_holding = false;
    m_spoiled = false;
    m_longestTripMs = 0;
    return verdict;
}

int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter)
{
    const long long onTheLine = baudRate > 0 ? (1000LL * answerBytes * bitsPerCharacter + baudRate - 1) / baudRate : 0;
    return timeoutMs + int(onTheLine) + rtuFrameGapMs(baudRate, bitsPerCharacter);
}

} // namespace ModbusWire
