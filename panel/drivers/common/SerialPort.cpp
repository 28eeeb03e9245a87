/*
 * Runs request and answer exchanges over a raw tty, leaving the judgement of line timing to
 * ModbusWire. An RTU exchange goes through discardInput, writeAll, boundAnswer and
 * awaitRequestCrossed before its reads, then moreWithinFrameGap and holdReading. Bytes that
 * awaitRequestCrossed took too soon wait in m_early, and readExact serves them before touching the
 * descriptor. Whatever drops bytes or closes the port also spoils the held readings, since the
 * line can no longer vouch for them.
 */
#include "SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace hmi {

namespace {

void failText(std::string *error, const char *operation)
{
    if (error)
        *error = std::string(operation) + " failed: " + std::strerror(errno);
}

speed_t speedOf(int baud, bool *ok)
{
    *ok = true;
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: *ok = false; return B0;
    }
}

} // namespace

// Rounds up to tenths: 250 ms gives 3 and 1000 ms gives 10. The floor of 1 matters because VTIME 0
// together with VMIN 0 makes read return at once, which readExact would take for a time-out.
int SerialPort::vtimeFor(int timeoutMs)
{
    // VTIME is one byte: longer time-outs wait the longest it can express.
    const int tenths = (timeoutMs + 99) / 100;
    return tenths < 1 ? 1 : tenths > 255 ? 255 : tenths;
}

int SerialPort::close()
{
    // Cleared even when the port is already closed, so no bytes or readings of an earlier session
    // reach the next one.
    m_early.clear();
    m_hold.spoil();
    if (m_fd == -1)
        return 0;
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
}

bool SerialPort::open(const SerialSettings &s, std::string *error)
{
    close();
    m_fd = ::open(s.path.c_str(), O_RDWR | O_NOCTTY | O_SYNC);
    if (m_fd < 0) {
        m_fd = -1;
        failText(error, "open serial port");
        return false;
    }
    termios t{};
    if (tcgetattr(m_fd, &t) != 0) {
        // The message is built before close, which may change errno.
        failText(error, "tcgetattr");
        close();
        return false;
    }
    if (!configureLine(s, &t)) {
        close();
        if (error)
            *error = "unsupported baud rate";
        return false;
    }
    if (tcsetattr(m_fd, TCSANOW, &t) != 0) {
        failText(error, "tcsetattr");
        close();
        return false;
    }
    // Reopening the same path keeps what was learned about its echo and trips; only another path
    // resets it.
    if (s.path != m_path) {
        m_echo = ModbusWire::LineEcho();
        m_hold.forgetTrips();
        m_path = s.path;
    }
    // Set before discardInput, which works out its frame gap from the rate and character length.
    // Start, data, parity and stop bits add up: 8N1 gives 1 + 8 + 0 + 1 = 10, and 8E1 gives 11.
    m_timeoutMs = s.timeoutMs;
    m_baudRate = s.baudRate;
    m_bitsPerCharacter = 1 + (s.dataBits == 7 ? 7 : 8) + (s.parity == 'E' || s.parity == 'O' ? 1 : 0) + (s.stopBits == 2 ? 2 : 1);
    // What the line brought before this open answers no request of ours.
    discardInput();
    return true;
}

void SerialPort::discardInput()
{
    // Until boundAnswer is called again, reads are limited by VTIME alone.
    m_bounded = false;
    m_early.clear();
    if (ModbusWire::dropBeforeRequest(m_fd, ModbusWire::rtuFrameGapMs(m_baudRate, m_bitsPerCharacter)))
        m_hold.spoil();
}

bool SerialPort::moreWithinFrameGap()
{
    // Bytes still in m_early were not consumed by the answer, so they count as more without asking
    // the line.
    const bool more = !m_early.empty() || ModbusWire::moreWithinFrameGap(m_fd, m_baudRate, m_bitsPerCharacter);
    if (more)
        m_hold.spoil();
    return more;
}

void SerialPort::awaitRequestCrossed(std::chrono::steady_clock::time_point sent, const uint8_t *request,
                                     unsigned size)
{
    // Uses m_boundMs, so boundAnswer has to come first.
    ModbusWire::AnswerStart start = ModbusWire::takeAnswerStart(m_fd, sent, request, size, m_baudRate,
                                                                m_bitsPerCharacter, m_boundMs, &m_echo);
    if (start.dropped)
        m_hold.spoil();
    m_early = std::move(start.bytes);
    m_answerEarly = start.early;
    m_answerUndecided = start.undecided;
}

void SerialPort::boundAnswer(int ms)
{
    m_bounded = true;
    m_boundMs = ms;
    m_answerDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void SerialPort::awaitSilence()
{
    m_early.clear();
    m_hold.spoil();
    (void)ModbusWire::awaitLineSilence(m_fd, ModbusWire::lateReplyQuietMs(m_timeoutMs));
}

void SerialPort::holdReading(std::chrono::steady_clock::time_point sent, int requestBytes, const uint8_t *answer,
                             int answerBytes)
{
    m_hold.hold(sent, std::chrono::steady_clock::now(), m_answerEarly, requestBytes, answer, answerBytes, m_baudRate,
                m_bitsPerCharacter, m_boundMs, m_answerUndecided);
}

ModbusWire::ReadingHold::Verdict SerialPort::settleReadings(bool wait)
{
    return m_hold.settle(m_fd, ModbusWire::rtuFrameGapMs(m_baudRate, m_bitsPerCharacter), wait);
}

bool SerialPort::inputWithinBound()
{
    // The cast cuts off fractions, so less than a millisecond left already counts as past.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_answerDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, int(left.count()));
    } while (r < 0 && errno == EINTR);
    // A poll error also returns true, leaving the following read to meet and report it.
    return r != 0;
}

void SerialPort::timedOut(std::string *error)
{
    if (error)
        *error = "serial read timed out";
    // Has to run before close, as it listens on the descriptor.
    awaitSilence();
    close();
}

bool SerialPort::configureLine(const SerialSettings &s, termios *attributes)
{
    bool known = false;
    const speed_t speed = speedOf(s.baudRate, &known);
    // An unsupported rate returns before any attribute is changed.
    if (!known)
        return false;
    termios &t = *attributes;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    t.c_cflag |= (s.dataBits == 7 ? CS7 : CS8) | CREAD | CLOCAL;
    if (s.parity == 'E')
        t.c_cflag |= PARENB;
    else if (s.parity == 'O')
        t.c_cflag |= PARENB | PARODD;
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // With VMIN 0 a read returns 0 once VTIME runs out, and readExact relies on that to recognise
    // a time-out.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = cc_t(vtimeFor(s.timeoutMs));
    return true;
}

bool SerialPort::writeAll(const uint8_t *data, unsigned size, std::string *error)
{
    unsigned done = 0;
    while (done < size) {
        const ssize_t n = m_fd < 0 ? -1 : ::write(m_fd, data + done, size - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            failText(error, "serial write");
            close();
            return false;
        }
        done += unsigned(n);
    }
    return true;
}

bool SerialPort::readExact(uint8_t *buffer, unsigned size, std::string *error)
{
    // With 3 early bytes and a size of 5, 3 are copied and 2 come from the line; surplus early
    // bytes stay for the next call.
    unsigned done = std::min(size, unsigned(m_early.size()));
    std::copy(m_early.begin(), m_early.begin() + done, buffer);
    m_early.erase(m_early.begin(), m_early.begin() + done);
    while (done < size) {
        // VTIME starts anew with each read, so a trickle of single bytes could stretch an answer
        // indefinitely without this deadline.
        if (m_fd >= 0 && m_bounded && !inputWithinBound()) {
            timedOut(error);
            return false;
        }
        const ssize_t n = m_fd < 0 ? -1 : ::read(m_fd, buffer + done, size - done);
        if (n == 0) {
            timedOut(error);
            return false;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failText(error, "serial read");
            close();
            return false;
        }
        done += unsigned(n);
    }
    return true;
}

} // namespace hmi
