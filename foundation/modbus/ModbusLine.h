#pragma once

// A serial line between a master's requests. A slave answering past the time-out still sends its answer: the
// master drops what the line holds before each request and, after a failed reply, waits for the line to fall
// quiet, so a late answer is never read as the next request's. An answer sent again (two slaves of one station, a
// converter that repeats answers) within a frame gap of the answer refuses it; one sent later still is taken for
// the next request's answer and shows itself only by the frame more than was asked for that comes behind:
// readings wait for the line's verdict (ReadingHold). A line that brings the master's own request back is read
// past that echo (takeAnswerStart).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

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
// 3.5 characters of silence. To the microsecond: at 115200 baud a request crosses in under a millisecond.
std::chrono::microseconds rtuEarliestAnswer(int requestBytes, int baudRate, int bitsPerCharacter);

// The whole RTU answer to a request frame (station first, CRC last) of a function whose answer's length its
// request fixes; 0 for another. An exception answer has 5 bytes.
size_t rtuAnswerLength(const uint8_t *request, size_t requestSize);

// Whether a line brings the master's own requests back (an RS-485 converter whose receiver stays on), as its
// exchanges showed; takeAnswerStart learns it.
class LineEcho
{
public:
    enum class Kind { Unknown, Echoes, Plain };
    Kind kind() const { return m_kind; }
    void learn(Kind kind) { m_kind = kind; }

private:
    Kind m_kind = Kind::Unknown;
};

// The start of the answer to an RTU request, as takeAnswerStart found it.
struct AnswerStart
{
    std::vector<uint8_t> bytes;
    // Bytes came that were neither the request's echo nor its answer.
    bool dropped = false;
    // The answer began before its request could have crossed the line (a slave on a virtual line, an answer sent
    // again): its time tells nothing of the slave's round trip.
    bool early = false;
    // A whole answer that fits the request came before it could have crossed and another frame behind it within the
    // line's own answer time (a converter's copy of an earlier answer beside the slave's, either first): which is the
    // slave's own cannot be told, so the one kept gives no reading.
    bool undecided = false;
};

// Reads what comes after an RTU request frame whose write began at sent, until its answer begins. The request's echo is
// passed over: a slave answers only once the request has crossed, so the first copy of the request is the echo wherever
// it falls, and a single write, whose answer is its request byte for byte, is answered by the second. One copy of a
// single write is the echo when it came before the request could have crossed (rtuEarliestAnswer) or the line is known
// to echo, and the answer on a line known not to; on a line not yet known a second copy is waited for until boundMs,
// and when none comes the line is asked with a read of the written item, whose echo cannot be its answer. Before the
// crossing what comes is kept while it is the start of an answer that fits the request (its station, its function or
// exception, its byte count) and, once whole, has its CRC: a slave on a pseudo-terminal answers at once. Such a whole
// answer is watched until the line's own answer would have ended; bytes that come meanwhile show it an earlier
// request's, sent again as this one came, and are the answer in its place, undecided: on a virtual line the slave's
// own answer may be the first, its copy the second. Anything else read before the crossing is an earlier request's
// answer and is dropped with all that came before it; bytes that are no echo and first seen after it, as by a thread a
// busy machine woke late, are the answer's, whether or not they fit. The master reads the rest of the answer on.
AnswerStart takeAnswerStart(int fd, std::chrono::steady_clock::time_point sent, const uint8_t *request,
                            size_t requestSize, int baudRate, int bitsPerCharacter, int boundMs, LineEcho *echo);

// A slave's wait before it answers a request whose first byte came at first: until rtuEarliestAnswer, which a
// line gives by itself; a pseudo-terminal brings the request at once and would have the answer sooner than any
// line could.
void awaitRequestCrossed(std::chrono::steady_clock::time_point first, int requestBytes, int baudRate,
                         int bitsPerCharacter);

// Drops every byte the descriptor has received so far; whether there were any.
bool discardLineInput(int fd);

// How long the line must stay quiet after a failed reply, from the request's time-out.
int lateReplyQuietMs(int timeoutMs);

// Reads and drops until nothing comes for quietMs; a line that never falls
// quiet is given up after a few seconds. What came is dropped either way;
// whether anything did.
bool awaitLineSilence(int fd, int quietMs);

// Before a request: drops what the line holds and, when something came, what comes until the line is quiet for
// gapMs, so that a frame still arriving is dropped whole; whether anything came.
bool dropBeforeRequest(int fd, int gapMs);

// After a whole RTU answer: whether more comes within a frame gap, which ends a frame. Such an answer is refused:
// it may be a copy's first part or have one right behind it (two slaves of one station, a converter that repeats
// answers).
bool moreWithinFrameGap(int fd, int baudRate, int bitsPerCharacter);

// The longest a whole answer of answerBytes may take: the request's time-out
// for its first byte, then its bytes at the rate and a frame gap, so that a
// slave that trickles its answer a byte at a time is given up.
int rtuAnswerBoundMs(int timeoutMs, int answerBytes, int baudRate, int bitsPerCharacter);

// The readings a master took on a line since it was last seen quiet, held for its verdict. An answer sent again or come
// late that is taken for a later request's answer puts the line a frame out of step: each answer after it is the one
// before's, and the frame more shows only once no request is out, at the latest the slave's round trip after the last
// request, or its turnaround (the round trip less the line's time) after the last answer taken, an earlier request's.
// So the readings stand once the line has stayed quiet that long and half again and a few milliseconds more (the jitter
// a line adds to when answers are seen), and are thrown away when a byte comes that no request asked for, a request
// failed, the line was closed, an answer was undecided (AnswerStart), or an answer came in less than half the round
// trip of the first answer held (the slave's own, the line being quiet before it). The round trip is the longest of the
// slave's answers that came after their request crossed, among the readings held and the last readings held that
// measured one, a frame more found while readings waited among them (by when it was found) unless it is a copy of an
// answer taken; readings thrown away for an answer in less than half the first one's time or for an undecided one only
// lengthen it, for a copy came among them after the crossing. An answer that came before the crossing is a virtual
// line's or a copy's (a converter that sends the last answer again the moment the next request goes) and tells nothing
// of when the slave's own answer comes. The whole is at least the line's own time for the bytes and no longer than an
// answer's bound. A line found out of step is let fall quiet before the next readings.
class ReadingHold
{
public:
    enum class Verdict { Pending, Stand, Void };
    using Clock = std::chrono::steady_clock;

    // The answer (answerBytes, CRC last) to a request of requestBytes whose write began at sent was taken whole at
    // taken: its reading is held. early: the answer began before the request could have crossed
    // (AnswerStart::early). boundMs: the longest its answer may take (rtuAnswerBoundMs). undecided: which answer was
    // the slave's own could not be told (AnswerStart::undecided); the readings held with it are thrown away, the
    // first of a round too.
    void hold(Clock::time_point sent, Clock::time_point taken, bool early, int requestBytes, const uint8_t *answer,
              int answerBytes, int baudRate, int bitsPerCharacter, int boundMs, bool undecided);
    // Bytes came that no request asked for, an answer was refused or none came, or the line closed.
    void spoil();
    // Another line, or another slave on it: the round trips measured so far no longer hold.
    void forgetTrips();
    bool holding() const { return m_holding; }
    // How long from now the line must stay quiet for the readings held to stand.
    std::chrono::milliseconds quietLeft() const;
    // Stand when nothing is held. Void when the readings were spoiled, or a byte comes before the line has been
    // quiet long enough (it and what follows within gapMs are dropped); Stand once it has; Pending before, unless
    // wait, which waits for the verdict. The readings are no longer held after a Stand or a Void.
    Verdict settle(int fd, int gapMs, bool wait);

private:
    // The slave's round trip, 0 before the first measured.
    int slaveTripMs() const;
    // A frame came while readings waited: read to its end, its time is the slave's round trip unless it is a copy.
    void measureFrameMore(int fd, int gapMs);

    static constexpr size_t kAnswersKept = 32;
    bool m_holding = false;
    bool m_spoiled = false;
    // An answer held came in less than half the first one's time, a copy whatever its trip, or was undecided, which
    // may be one.
    bool m_copyTaken = false;
    int m_firstTripMs = 0;
    int m_longestTripMs = 0;
    int m_quietMs = 0;
    Clock::time_point m_quietUntil;
    Clock::time_point m_lastSent;
    // The slave's longest round trip among the readings held, and among the last readings that measured one.
    int m_tripMs = 0;
    int m_lastTripMs = 0;
    // The answers taken for the readings held.
    std::vector<std::vector<uint8_t>> m_answers;
};

} // namespace ModbusWire
