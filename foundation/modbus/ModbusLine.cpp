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
// Half a short round trip leaves little room for the jitter a line adds to when an answer is seen (a USB adapter's
// latency timer, a serial server, a busy machine): a reading waits this much more. Longer would void the readings
// of a line that repeats each answer a few frame gaps after it, harmlessly, before the next request.
constexpr int kArrivalJitterMs = 5;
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

std::chrono::microseconds rtuEarliestAnswer(int requestBytes, int baudRate, int bitsPerCharacter)
{
    // In half characters: the request's and the silence of 3.5 after it; rounded up, so that nothing the line could
    // not yet have brought counts as come after it.
    const long long halves = 2LL * requestBytes + 7;
    const long long twiceBaud = 2LL * baudRate;
    return std::chrono::microseconds(baudRate > 0 ? (1000000LL * halves * bitsPerCharacter + twiceBaud - 1) / twiceBaud
                                                  : 0);
}

void awaitRequestCrossed(std::chrono::steady_clock::time_point first, int requestBytes, int baudRate,
                         int bitsPerCharacter)
{
    std::this_thread::sleep_until(first + rtuEarliestAnswer(requestBytes, baudRate, bitsPerCharacter));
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

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds ms(long long count)
{
    return std::chrono::milliseconds(count);
}

int onTheLineMs(size_t bytes, int baudRate, int bitsPerCharacter)
{
    return baudRate > 0 ? int(1000LL * (long long)bytes * bitsPerCharacter / baudRate) : 0;
}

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
    return crc16Holds(bytes.data(), bytes.size()) ? Fit::Whole : Fit::No;
}

// The functions whose answer is their request byte for byte.
bool answeredWithItsOwnBytes(const uint8_t *request, size_t requestSize)
{
    if (requestSize < 2)
        return false;
    switch (Function(request[1])) {
    case Function::WriteSingleCoil:
    case Function::WriteSingleRegister:
    case Function::MaskWriteRegister: return true;
    default: return false;
    }
}

enum class Copy { Part, Whole, No };

// How bytes stand to a copy of the request; no bytes are a copy's start.
Copy copyOf(const uint8_t *request, size_t requestSize, const std::vector<uint8_t> &bytes)
{
    const size_t n = std::min(requestSize, bytes.size());
    if (!std::equal(bytes.begin(), bytes.begin() + long(n), request))
        return Copy::No;
    return bytes.size() >= requestSize ? Copy::Whole : Copy::Part;
}

bool writeFrame(int fd, const uint8_t *frame, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, frame + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int msUntil(Clock::time_point until)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
}

// Bytes read after a request with the time each part was read, and the last time before it the line was seen
// empty: a thread the machine held may read bytes long after they came, and only then has the part surely come.
class Arrivals
{
public:
    // sent: when the request's write began; crossed: when it has crossed the line, where the line is looked at.
    Arrivals(Clock::time_point sent, Clock::time_point crossed) : m_seenEmpty(sent), m_crossed(crossed) {}
    // Reads what is there within waitMs; false when nothing came.
    bool readWithin(int fd, int waitMs)
    {
        if (waitMs <= 0)
            return false;
        const auto until = Clock::now() + ms(waitMs);
        bool came = !seenEmpty(fd);
        // Bytes read after the line was seen empty at the crossing surely came after it, whenever they are read.
        while (!came && Clock::now() < m_crossed && until > m_crossed)
            came = readable(fd, std::max(1, msUntil(m_crossed))) || !seenEmpty(fd);
        if (!came && !readable(fd, std::max(0, msUntil(until))))
            return false;
        uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        bytes.insert(bytes.end(), buffer, buffer + n);
        m_parts.push_back({bytes.size(), Clock::now(), m_seenEmpty});
        return true;
    }
    // When the byte at index was read.
    Clock::time_point cameAt(size_t index) const { return partOf(index).at; }
    // Whether the byte at index surely came after until: the line was seen empty since.
    bool cameAfter(size_t index, Clock::time_point until) const { return partOf(index).emptyBefore >= until; }
    Clock::time_point lastCame() const { return m_parts.empty() ? Clock::time_point() : m_parts.back().at; }
    // The first count bytes are passed over.
    void pass(size_t count)
    {
        bytes.erase(bytes.begin(), bytes.begin() + long(count));
        std::vector<Part> kept;
        for (const Part &part : m_parts)
            if (part.end > count)
                kept.push_back({part.end - count, part.at, part.emptyBefore});
        m_parts = std::move(kept);
    }

    std::vector<uint8_t> bytes;

private:
    struct Part
    {
        size_t end;
        Clock::time_point at;
        Clock::time_point emptyBefore;
    };
    // A look at the line; when it is empty it was so at the time taken before the look.
    bool seenEmpty(int fd)
    {
        const auto looked = Clock::now();
        if (readable(fd, 0))
            return false;
        m_seenEmpty = looked;
        return true;
    }
    const Part &partOf(size_t index) const
    {
        for (const Part &part : m_parts)
            if (index < part.end)
                return part;
        return m_pending;
    }
    Clock::time_point m_seenEmpty;
    Clock::time_point m_crossed;
    // What the bytes not read yet are known by.
    Part m_pending{0, Clock::time_point::max(), Clock::time_point::max()};
    std::vector<Part> m_parts;
};

// Asks the line whether it echoes, after a single write's one copy: a read of one item where the write wrote, whose
// copy cannot be its answer. What the slave answers to it is let go.
LineEcho::Kind probeLineEcho(int fd, const uint8_t *write, int baudRate, int bitsPerCharacter, int boundMs)
{
    const Function read =
        write[1] == code(Function::WriteSingleCoil) ? Function::ReadCoils : Function::ReadHoldingRegisters;
    std::vector<uint8_t> probe{write[0], code(read), write[2], write[3], 0, 1};
    const uint16_t crc = crc16(probe.data(), probe.size());
    probe.push_back(uint8_t(crc));
    probe.push_back(uint8_t(crc >> 8));
    (void)dropBeforeRequest(fd, rtuFrameGapMs(baudRate, bitsPerCharacter));
    if (!writeFrame(fd, probe.data(), probe.size()))
        return LineEcho::Kind::Unknown;
    const auto deadline = Clock::now() + ms(boundMs);
    Arrivals came(Clock::now(), Clock::now());
    while (copyOf(probe.data(), probe.size(), came.bytes) == Copy::Part && came.readWithin(fd, msUntil(deadline))) {
    }
    (void)awaitLineSilence(fd, lateReplyQuietMs(boundMs));
    switch (copyOf(probe.data(), probe.size(), came.bytes)) {
    case Copy::Whole: return LineEcho::Kind::Echoes;
    case Copy::No: return LineEcho::Kind::Plain;
    case Copy::Part: break;
    }
    return LineEcho::Kind::Unknown;
}

} // namespace

AnswerStart takeAnswerStart(int fd, Clock::time_point sent, const uint8_t *request, size_t requestSize, int baudRate,
                            int bitsPerCharacter, int boundMs, LineEcho *echo)
{
    AnswerStart out;
    if (fd < 0)
        return out;
    const auto crossed = sent + rtuEarliestAnswer(int(requestSize), baudRate, bitsPerCharacter);
    const auto deadline = std::max(crossed, sent + ms(boundMs));
    const int gapMs = rtuFrameGapMs(baudRate, bitsPerCharacter);

    // The echo: the first copy of the request. Bytes are read until they are one or are none.
    Arrivals came(sent, crossed);
    bool echoed = false;
    for (;;) {
        const Copy copy = copyOf(request, requestSize, came.bytes);
        if (copy == Copy::No)
            break;
        if (copy == Copy::Whole) {
            const bool beforeCrossing = came.cameAt(requestSize - 1) < crossed;
            const bool more = came.bytes.size() > requestSize;
            const bool itsEcho = !answeredWithItsOwnBytes(request, requestSize) || beforeCrossing || more
                                 || echo->kind() == LineEcho::Kind::Echoes;
            if (!itsEcho && echo->kind() == LineEcho::Kind::Unknown && came.readWithin(fd, msUntil(deadline)))
                continue;
            if (!itsEcho && echo->kind() == LineEcho::Kind::Unknown)
                echo->learn(probeLineEcho(fd, request, baudRate, bitsPerCharacter, boundMs));
            if (itsEcho || echo->kind() == LineEcho::Kind::Echoes) {
                echo->learn(LineEcho::Kind::Echoes);
                came.pass(requestSize);
                echoed = true;
            } else if (echo->kind() == LineEcho::Kind::Unknown) {
                // Neither told: a write so answered is not taken for confirmed.
                return out;
            }
            break;
        }
        // A whole answer that begins as its request does is told by the quiet behind it.
        const bool answerWhole = answerFit(request, requestSize, came.bytes) == Fit::Whole;
        const auto until = answerWhole ? std::min(deadline, came.lastCame() + ms(gapMs)) : deadline;
        if (!came.readWithin(fd, msUntil(until)))
            break;
    }

    // The answer: kept from before the crossing only while it fits the request.
    const auto answered = crossed + ms(onTheLineMs(rtuAnswerLength(request, requestSize), baudRate, bitsPerCharacter));
    std::vector<uint8_t> &kept = out.bytes;
    bool whole = false;
    if (!came.bytes.empty()) {
        const Fit fit = answerFit(request, requestSize, came.bytes);
        // Bytes that fit no answer and were first seen after the crossing are most likely this request's answer, broken
        // or another station's: dropped as an earlier one's, they would leave what the slave or a converter sends behind
        // them to be taken for the answer.
        if (came.cameAfter(0, crossed) || (fit == Fit::No && came.cameAt(0) >= crossed)) {
            kept = std::move(came.bytes);
        } else {
            out.early = true;
            kept = std::move(came.bytes);
            whole = fit == Fit::Whole;
            if (fit == Fit::No) {
                kept.clear();
                out.dropped = true;
            }
        }
    }
    bool fitting = !out.dropped;
    while (kept.empty() || out.early) {
        if (!kept.empty() && Clock::now() >= crossed && !whole)
            break;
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
            // The early answer was another's, or what comes now is a copy (a slave on a virtual line answers before
            // the crossing): kept as the answer, undecided.
            out.dropped = true;
            out.undecided = true;
            whole = false;
            kept.assign(buffer, buffer + n);
            out.early = Clock::now() < crossed;
            if (!out.early)
                break;
        } else if (fitting) {
            kept.insert(kept.end(), buffer, buffer + n);
            out.early = true;
        } else {
            continue;
        }
        const Fit fit = answerFit(request, requestSize, kept);
        whole = fit == Fit::Whole;
        if (fit == Fit::No) {
            fitting = false;
            kept.clear();
            out.dropped = true;
        }
    }
    out.early = out.early && !kept.empty();
    // An answer that came with no copy of the request before it shows a line that does not echo.
    if (!echoed && copyOf(request, requestSize, kept) != Copy::Part && answerFit(request, requestSize, kept) != Fit::No)
        echo->learn(LineEcho::Kind::Plain);
    return out;
}

int ReadingHold::slaveTripMs() const
{
    return std::max(m_tripMs, m_lastTripMs);
}

void ReadingHold::forgetTrips()
{
    m_tripMs = 0;
    m_lastTripMs = 0;
}

void ReadingHold::hold(Clock::time_point sent, Clock::time_point taken, bool early, int requestBytes,
                       const uint8_t *answer, int answerBytes, int baudRate, int bitsPerCharacter, int boundMs,
                       bool undecided)
{
    const int tripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(taken - sent).count());
    const int lineMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               rtuEarliestAnswer(requestBytes, baudRate, bitsPerCharacter))
                               .count())
                       + onTheLineMs(size_t(answerBytes), baudRate, bitsPerCharacter);
    if (!early)
        m_tripMs = std::max(m_tripMs, tripMs);
    m_lastSent = sent;
    if (m_answers.size() < kAnswersKept)
        m_answers.emplace_back(answer, answer + answerBytes);
    // The first answer after the line was quiet is the slave's own: one taken in half its time came before the
    // slave could answer, an earlier answer sent again. The clock's whole milliseconds are given their slack. A
    // busy machine may have read the first late, but no shorter trip remembered from earlier readings stands in for
    // it: a copy past half the first's time stands unseen, and its trip would let each later copy stand.
    if (!m_holding)
        m_firstTripMs = tripMs;
    else if (2 * tripMs + kTripSlackMs < m_firstTripMs)
        m_spoiled = m_copyTaken = true;
    if (undecided)
        m_spoiled = m_copyTaken = true;
    m_longestTripMs = std::max({m_longestTripMs, tripMs, lineMs, slaveTripMs()});
    m_quietMs = std::min(m_longestTripMs + (m_longestTripMs + 1) / 2 + kArrivalJitterMs, boundMs);
    // An answer taken out of step is an earlier request's, and the slave, having had this one meanwhile, sends its
    // own a turnaround after it.
    const int turnMs = std::min(std::max(0, m_longestTripMs - lineMs) * 3 / 2 + kArrivalJitterMs, boundMs);
    m_quietUntil = std::max(sent + std::chrono::milliseconds(m_quietMs), taken + std::chrono::milliseconds(turnMs));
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
        if (came)
            measureFrameMore(fd, gapMs);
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
    // Readings that measured no round trip (every answer early, as copies are) leave the last one measured standing:
    // the slave's own answers still come that late. Readings among which a copy came after the crossing, or an
    // undecided answer, measured a trip that may be the copy's, which tells nothing either: they only lengthen it.
    if (m_tripMs > 0)
        m_lastTripMs = m_copyTaken ? std::max(m_lastTripMs, m_tripMs) : m_tripMs;
    m_copyTaken = false;
    m_tripMs = 0;
    m_answers.clear();
    return verdict;
}

void ReadingHold::measureFrameMore(int fd, int gapMs)
{
    const int tripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastSent).count());
    std::vector<uint8_t> frame;
    uint8_t buffer[256];
    ssize_t n = 0;
    do {
        n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            frame.insert(frame.end(), buffer, buffer + n);
    } while (n > 0 && frame.size() < size_t(kMaxRtuAdu) && readable(fd, gapMs));
    // A copy of an answer taken is that answer sent again, not the slave's own to the last request.
    if (std::find(m_answers.begin(), m_answers.end(), frame) == m_answers.end())
        m_tripMs = std::max(m_tripMs, tripMs);
}

int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter)
{
    const long long onTheLine = baudRate > 0 ? (1000LL * answerBytes * bitsPerCharacter + baudRate - 1) / baudRate : 0;
    return timeoutMs + int(onTheLine) + rtuFrameGapMs(baudRate, bitsPerCharacter);
}

} // namespace ModbusWire
