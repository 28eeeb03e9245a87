#pragma once

// Test partners of the Modbus modules: the Python Modbus server and client
// (python3-pymodbus), a socat pseudo-terminal pair, and scripted peers on a
// pseudo-terminal or a loopback socket that answer with exact bytes.

#include <TestPeers.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <modbus/ModbusContext.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <chrono>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A master's time-out for the answers of a peer that answers at once: generous, for a busy machine may hold the
// peer a while, and waited out only when an answer never comes (a master waits at most a second for a line to
// fall quiet between requests, whatever its time-out).
constexpr int kPeerAnswerSeconds = 10;

inline QString modbusTestScript(const char *name)
{
    return QStringLiteral(MODBUS_TEST_DATA "/") + QString::fromUtf8(name);
}

// The Python Modbus server, started on a free port (TCP) or a serial device.
class PythonModbusServer : public ScriptPeer
{
public:
    // Another script of the same command protocol may stand in for the Modbus server.
    bool start(const QStringList &arguments, const QString &script = modbusTestScript("modbus_server.py"))
    {
        return startProgram(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    }

    QList<int> registers(int address, int count, const char *kind = "get")
    {
        QList<int> values;
        const QByteArray reply = command(QByteArray(kind) + " " + QByteArray::number(address) + " "
                                         + QByteArray::number(count));
        for (const QByteArray &v : reply.split(' ').mid(1))
            values.append(v.trimmed().toInt());
        return values;
    }
};

// A raw RTU slave (late_rtu_slave.py) whose register n holds 1000 + n and that
// answers each read after a delay drawn from [delayFrom, delayTo] ms.
struct LateSlaveCase
{
    const char *name;
    int delayFrom, delayTo;
    bool late;
};
// For a master's time-out of 100 ms: in time, and 100 to 200 ms past it, a margin a busy machine keeps when it
// holds the master's thread between its look at the clock and its wait for the answer.
constexpr int kLateSlaveTimeoutMs = 100;
inline const LateSlaveCase kLateSlaveCases[] = {{"in time", 0, 20, false},
                                                {"100 to 200 ms past the time-out", 200, 300, true}};

class LateRtuSlave : public ScriptPeer
{
public:
    bool start(const QString &device, const LateSlaveCase &c, int seed)
    {
        return startProgram(QStringLiteral("/usr/bin/python3"),
                            {modbusTestScript("late_rtu_slave.py"), device, QStringLiteral("1"),
                             QString::number(c.delayFrom), QString::number(c.delayTo), QString::number(seed)});
    }
    // The reads answered so far.
    int answered() { return command("count").mid(6).toInt(); }
};

// A raw RTU slave of station 1 (timed_rtu_slave.py) whose register n holds 1000 + n, answering in the time
// its line takes at the rate, with the misdeeds of its mode: an answer sent again, another station's or a broken
// one first, a stray answer unasked, an answer trickled a byte at a time (see the script).
struct TimedSlaveCase
{
    const char *name;
    const char *mode;
    int ms;
    // Of twelve reads: every one gives its value (12), none does (0), or some do (-1), a stray one meeting a read.
    int good;
    int baud = 9600;
    // The master's pause between its reads of one register and the other's.
    int pauseMs = 0;
    // Whether a master that holds its readings for the line's verdict keeps some of the good ones: not where the
    // frame more comes while a request of the same poll is out.
    bool readingsStand = true;
};
inline const TimedSlaveCase kTimedSlaveCases[] = {
    // A busy machine may hold the slave past the master's time-out, so these ask for reads, not for all twelve.
    {"one answer to each read", "plain", 0, -1},
    // An answer sent again comes right behind the answer, which is refused; before the next request, where it is
    // dropped; or while the next request crosses the line (96 ms at 1200 baud), where it is dropped too. Sent again
    // 40 ms after the answer, past the readings' verdict even where a busy machine reads the answer late.
    {"an answer sent again right behind it", "twice", 0, 0},
    {"an answer sent again before the next request", "echo", 40, -1, 9600, 200},
    // Above 19200 baud a request crosses the line at once: the drop before it alone stops the answer sent again.
    {"an answer sent again before the next request at 115200 baud", "echo", 40, -1, 115200, 200},
    {"an answer sent again as the next request crosses", "crossing", 0, -1, 1200, 0, false},
    {"another station's whole answer first", "station", 20, 0},
    {"a broken checksum first", "checksum", 20, 0},
    {"a stray answer 100 ms after each", "stray", 100, -1, 9600, 200},
    {"a stray answer 300 ms after each", "stray", 300, -1},
};
// The master's time-out over a timed slave, and the rate of a slave that a case gives none.
constexpr int kTimedSlaveTimeoutMs = 200;
constexpr int kTimedSlaveBaud = 9600;

class TimedRtuSlave : public ScriptPeer
{
public:
    // answerMs: the answer that long after the request came, in one write; below 0 in the line's time.
    bool start(const QString &device, const char *mode, int ms, int baud, int answerMs = -1)
    {
        QStringList arguments{modbusTestScript("timed_rtu_slave.py"), device, QString::number(baud),
                              QString::fromLatin1(mode), QString::number(ms)};
        if (answerMs >= 0)
            arguments << QString::number(answerMs);
        return startProgram(QStringLiteral("/usr/bin/python3"), arguments);
    }
    // The reads answered so far.
    int answered() { return command("count").mid(6).toInt(); }
    // The answers the slave sent later than their mode's time so far (timed_rtu_slave.py).
    int late() { return command("late").mid(5).toInt(); }
};

// A timed slave at `baud` that answers each read in one write answerMs after the request came and, for the copying
// cases, sends that answer again copyMs after it whatever came meanwhile (two slaves of one station, an echoing
// converter); register n holds 1000 + n.
struct AnsweringSlaveCase
{
    std::string name;
    int answerMs;
    int copyMs; // below 0: no copy
    int baud = 19200;
};
inline const AnsweringSlaveCase kCopyingSlaveCases[] = {{"answered after 20 ms, again 10 ms later", 20, 10},
                                                        {"answered at once, again 20 ms later", 0, 20}};
// The slave of a case without its copy, whose pace a master keeps beside the copy.
inline AnsweringSlaveCase withoutCopy(const AnsweringSlaveCase &c)
{
    return AnsweringSlaveCase{c.name, c.answerMs, -1, c.baud};
}
// The seeds of the environment variable (comma-separated), else of fallback.
inline QList<QByteArray> testSeeds(const char *variable, const char *fallback)
{
    QList<QByteArray> seeds;
    for (const QByteArray &seed : (qEnvironmentVariableIsSet(variable) ? qgetenv(variable) : QByteArray(fallback)).split(','))
        seeds.append(seed.trimmed());
    return seeds;
}

// Copying slaves drawn from the seeds of QUORVANTIS_COPYING_SLAVE_SEEDS (comma-separated), else of 1, 2, 3 and
// 90091 (a copy that lands beside the next round's first answer): an answer 0 to 30 ms after the request, its copy 1
// to 40 ms after it, at 9600, 19200 or 38400 baud.
inline std::vector<AnsweringSlaveCase> drawnCopyingSlaveCases()
{
    std::vector<AnsweringSlaveCase> cases;
    for (const QByteArray &seed : testSeeds("QUORVANTIS_COPYING_SLAVE_SEEDS", "1,2,3,90091")) {
        std::mt19937 draw(unsigned(seed.toUInt()));
        const int answerMs = int(draw() % 31);
        const int copyMs = 1 + int(draw() % 40);
        const int baud = std::array<int, 3>{9600, 19200, 38400}[draw() % 3];
        cases.push_back({"seed " + seed.toStdString() + ": answered after " + std::to_string(answerMs)
                             + " ms, again " + std::to_string(copyMs) + " ms later at " + std::to_string(baud),
                         answerMs, copyMs, baud});
    }
    return cases;
}

// A timed slave on one end of a socat pair; a master opens the other.
struct TimedSlaveLine
{
    // Empty when it started, else why not.
    QString start(const char *mode, int ms, int baud = kTimedSlaveBaud, int answerMs = -1)
    {
        if (!pair.start())
            return QStringLiteral("no socat pair");
        return slave.start(pair.a, mode, ms, baud, answerMs) ? QString() : slave.startFailure();
    }
    QString start(const AnsweringSlaveCase &c)
    {
        return start(c.copyMs < 0 ? "plain" : "copy", c.copyMs < 0 ? 0 : c.copyMs, c.baud, c.answerMs);
    }
    QString masterDevice() const { return QFileInfo(pair.b).canonicalFilePath(); }

    SocatPair pair;
    TimedRtuSlave slave;
};

// A raw RTU slave of station 1 with all four tables (table_rtu_slave.py): coil n on when n % 3 == 1, discrete
// input n when n % 4 == 2, holding register n holding 1000 + n, input register n 2000 + n; each request answered
// answerFromMs to answerToMs after it could have crossed the line at baud, at once for 0 to 0 (as on a virtual line),
// or never (silent). Single writes are carried out.
class TableRtuSlave : public ScriptPeer
{
public:
    static bool coilOn(int n) { return n % 3 == 1; }
    static bool inputOn(int n) { return n % 4 == 2; }

    // answerFromMs below 0: a slave that never answers.
    bool start(const QString &device, int baud, int answerFromMs, int answerToMs, int seed = 5)
    {
        QStringList arguments{modbusTestScript("table_rtu_slave.py"), device, QString::number(baud)};
        if (answerFromMs < 0)
            arguments << QStringLiteral("silent");
        else
            arguments << QString::number(answerFromMs) << QString::number(answerToMs) << QString::number(seed);
        return startProgram(QStringLiteral("/usr/bin/python3"), arguments);
    }
    int answered() { return command("count").mid(6).toInt(); }
    int coil(int n) { return command("coil " + QByteArray::number(n)).mid(5).toInt(); }
    int holdingRegister(int n) { return command("register " + QByteArray::number(n)).mid(9).toInt(); }
};

// The jitter a line may add to when an answer is seen, which a master leaves room for beyond half again the slave's
// round trip.
constexpr int kLineJitterMs = 5;
// The runs a test may make of a case until one whose peers kept its timing: only such a run shows what a master
// does with the timing the case asks for.
constexpr int kRunsForATimelyPeer = 3;

// The first of the case's runs (at most kRunsForATimelyPeer) whose `late` is 0, or none.
template <typename Run>
std::optional<Run> runWithTimelyPeers(const std::string &caseName, const std::function<Run()> &run)
{
    for (int n = 0; n < kRunsForATimelyPeer; ++n) {
        Run made = run();
        if (made.late == 0)
            return made;
    }
    std::cout << caseName << ": not judged, an answer came late in each of " << kRunsForATimelyPeer << " runs\n";
    return std::nullopt;
}

// What a converter does between the master's line and the slave's (rtu_converter.py): "plain", "echo" (the
// master's bytes back to it converterMs after they came, as from a two-wire converter whose receiver stays on),
// "crossing" (the last answer sent again the moment the next request comes).
struct ConverterCase
{
    std::string name;
    const char *mode;
    int converterMs;
    int answerFromMs, answerToMs; // below 0: a slave that never answers
    int baud;
    // For the reads a test makes of its own choosing: ten coils each rather than a holding register.
    bool coils = false;
};

// A table slave behind a converter: the converter's own line to the master, a socat pair to the slave.
struct ConvertedLine
{
    // Empty when it started, else why not.
    QString start(const ConverterCase &c)
    {
        if (!slavePair.start())
            return QStringLiteral("no socat pair");
        if (!slave.start(slavePair.a, c.baud, c.answerFromMs, c.answerToMs))
            return slave.startFailure();
        // The converter counts the answers that come later than a master leaves room for: the slave's shortest
        // round trip (the request's 8 bytes and 3.5 more, and its least delay), half again and the line's jitter.
        // The case's own slowest answer lies within.
        const int lateMs = ((115000 + c.baud - 1) / c.baud + std::max(0, c.answerFromMs)) * 3 / 2 + kLineJitterMs;
        if (!converter.startProgram(QStringLiteral("/usr/bin/python3"),
                                    {modbusTestScript("rtu_converter.py"), slavePair.b, QString::fromLatin1(c.mode),
                                     QString::number(c.converterMs), QString::number(lateMs)}))
            return converter.startFailure();
        m_masterDevice = QString::fromUtf8(converter.command("device").mid(7).trimmed());
        return m_masterDevice.isEmpty() ? QStringLiteral("the converter told no line") : QString();
    }
    QString masterDevice() const { return m_masterDevice; }
    // The answers the converter saw come later than a master leaves room for or unasked, and the echoes it sent late,
    // so far.
    int late() { return converter.command("late").mid(5).toInt(); }

    SocatPair slavePair;
    TableRtuSlave slave;
    ScriptPeer converter;

private:
    QString m_masterDevice;
};

// Lines whose converter echoes the master's requests, at once or after the request could have crossed, in front
// of a slave answering 30 ms after, at 9600 to 115200 baud. (A slave whose answers take one time and then less than
// half of it has its readings thrown away on any line: an answer in half the first one's time is taken for a copy.
// The slave's time is long enough that a busy machine's delays seldom make one answer take twice another's.)
inline const ConverterCase kEchoingLineCases[] = {
    {"an echo at once, 9600 baud", "echo", 0, 30, 30, 9600},
    {"an echo and the answer at once, as on a virtual line, 9600 baud", "echo", 0, 0, 0, 9600},
    {"an echo 25 ms late, 9600 baud", "echo", 25, 30, 30, 9600},
    {"an echo 15 ms late, 19200 baud", "echo", 15, 30, 30, 19200},
    {"an echo 8 ms late, 115200 baud", "echo", 8, 30, 30, 115200},
};
// The rates the lines of the drawn cases run at.
inline constexpr int kDrawnLineBauds[] = {9600, 19200, 38400, 57600, 115200};

// The echoing lines of kEchoingLineCases and those drawn from the seeds of QUORVANTIS_ECHO_LINE_SEEDS, else of 1:
// the echo 0 to 30 ms after the request came, the answer 30 ms after it crossed, at a rate of
// kDrawnLineBauds.
inline std::vector<ConverterCase> echoingLineCases()
{
    std::vector<ConverterCase> cases(std::begin(kEchoingLineCases), std::end(kEchoingLineCases));
    for (const QByteArray &seed : testSeeds("QUORVANTIS_ECHO_LINE_SEEDS", "1")) {
        std::mt19937 draw(unsigned(seed.toUInt()));
        const int echoMs = int(draw() % 31);
        const int baud = kDrawnLineBauds[draw() % std::size(kDrawnLineBauds)];
        cases.push_back({"seed " + seed.toStdString() + ": an echo " + std::to_string(echoMs) + " ms late, "
                             + std::to_string(baud) + " baud",
                         "echo", echoMs, 30, 30, baud});
    }
    return cases;
}

// The same slave on a line without echo: the pace an echoing line is read at.
inline ConverterCase withoutEcho(const ConverterCase &c)
{
    return ConverterCase{c.name, "plain", 0, c.answerFromMs, c.answerToMs, c.baud};
}
// Converters that send the last answer again as the next request comes, in front of slaves 20 to 80 ms late (after
// the request crossed); two reads of one shape, so that each copy fits the next request, polled at a pace the slave
// keeps.
inline const ConverterCase kCrossingConverterCases[] = {
    {"registers, a slave 60-80 ms late, 9600 baud", "crossing", 0, 60, 80, 9600},
    {"coils, a slave 40 ms late, 38400 baud", "crossing", 0, 40, 40, 38400, true},
    {"registers, a slave 20-30 ms late, 57600 baud", "crossing", 0, 20, 30, 57600},
    {"coils, a slave 30-40 ms late, 115200 baud", "crossing", 0, 30, 40, 115200, true},
};
constexpr int kCrossingReadPeriodMs = 250;

// The crossing converters of kCrossingConverterCases and those drawn from the seeds of
// QUORVANTIS_CROSSING_CONVERTER_SEEDS, else of 1: a slave 20 to 80 ms late (a span of up to 10 ms), at a rate
// of kDrawnLineBauds, reads of registers or of coils.
inline std::vector<ConverterCase> crossingConverterCases()
{
    std::vector<ConverterCase> cases(std::begin(kCrossingConverterCases), std::end(kCrossingConverterCases));
    for (const QByteArray &seed : testSeeds("QUORVANTIS_CROSSING_CONVERTER_SEEDS", "1")) {
        std::mt19937 draw(unsigned(seed.toUInt()));
        const int from = 20 + int(draw() % 51);
        const int to = std::min(80, from + int(draw() % 11));
        const int baud = kDrawnLineBauds[draw() % std::size(kDrawnLineBauds)];
        const bool coils = draw() % 2 == 1;
        cases.push_back({"seed " + seed.toStdString() + ": " + (coils ? "coils" : "registers") + ", a slave "
                             + std::to_string(from) + "-" + std::to_string(to) + " ms late, " + std::to_string(baud)
                             + " baud",
                         "crossing", 0, from, to, baud, coils});
    }
    return cases;
}

// A single write on a line that echoes, to a slave that never answers or to one that does, the line fresh or after
// a read showed its echo; and on a line without echo. The echo comes before the request could have crossed the
// line (9600 baud: 12 ms) or 5 to 16 ms after.
struct EchoedWriteCase
{
    ConverterCase line;
    bool readFirst;
    bool confirmed;
};
inline const EchoedWriteCase kEchoedWriteCases[] = {
    {{"silent slave, echo at once", "echo", 0, -1, -1, 9600}, false, false},
    {{"silent slave, echo 5 ms after the crossing", "echo", 17, -1, -1, 9600}, false, false},
    {{"silent slave, echo 16 ms after the crossing", "echo", 28, -1, -1, 9600}, false, false},
    {{"silent slave, echo 10 ms after the crossing, after a read", "echo", 22, -1, -1, 9600}, true, false},
    {{"silent slave, echo 6 ms after the crossing at 115200 baud", "echo", 7, -1, -1, 115200}, false, false},
    {{"answering slave, echo 10 ms after the crossing", "echo", 22, 30, 40, 9600}, false, true},
    {{"answering slave, echo at once, after a read", "echo", 0, 5, 15, 9600}, true, true},
    {{"answering slave without echo", "plain", 0, 5, 15, 9600}, false, true},
};

// A pseudo-terminal whose far end the test drives byte by byte.
class PtyPeer
{
public:
    PtyPeer()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(m_master, &t);
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
            m_slave = slave;  // kept open so that the line stays up between opens
            path = QByteArray(name);
        }
    }
    ~PtyPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool valid() const { return m_master >= 0; }

    // Reads what arrives within `ms` (the first byte may take that long).
    QByteArray read(int ms = 1000)
    {
        QByteArray out;
        pollfd p{m_master, POLLIN, 0};
        int wait = ms;
        while (::poll(&p, 1, wait) > 0) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
            wait = 50;
        }
        return out;
    }

    // Reads until `size` bytes came, at most `ms`.
    QByteArray readBytes(int size, int ms)
    {
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pollfd p{m_master, POLLIN, 0};
        while (out.size() < size) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (::poll(&p, 1, int(std::max<long long>(0, left.count()))) <= 0)
                break;
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, size_t(std::min<int>(int(sizeof buffer), size - out.size())));
            if (n <= 0)
                break;
            out.append(buffer, int(n));
        }
        return out;
    }

    void write(const QByteArray &bytes) { (void)!::write(m_master, bytes.constData(), size_t(bytes.size())); }

    // On a thread: waits for one request and answers it with `reply` (nothing when empty).
    void answerOnce(const QByteArray &reply)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([this, reply] {
            request = read(2000);
            if (!reply.isEmpty())
                write(reply);
        });
    }

    // On a thread: the first request answered with `first`, then `late` sent lateMs after it, as a slave's answer
    // that came late; the next request answered with `next`.
    void answerTwoRequests(const QByteArray &first, int lateMs, const QByteArray &late, const QByteArray &next)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([this, first, lateMs, late, next] {
            request = read(2000);
            write(first);
            std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
            write(late);
            if (!read(3000).isEmpty())
                write(next);
        });
    }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QByteArray path;
    QByteArray request;

private:
    int m_master = -1;
    int m_slave = -1;
    std::thread m_thread;
};

// A loopback TCP server that answers one connection's requests with the bytes
// a function makes of each request.
class ScriptedTcpPeer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;

    explicit ScriptedTcpPeer(Answer answer) : m_answer(std::move(answer))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedTcpPeer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }

    int port = 0;
    std::atomic<int> requests{0};

private:
    void serve()
    {
        pollfd p{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&p, 1, 100) >= 0) {
            if (!(p.revents & POLLIN))
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            pollfd c{fd, POLLIN, 0};
            while (!m_stop) {
                const int r = ::poll(&c, 1, 100);
                if (r == 0)
                    continue;
                char buffer[300];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                ++requests;
                const QByteArray reply = m_answer(QByteArray(buffer, int(n)));
                if (!reply.isEmpty())
                    (void)!::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    Answer m_answer;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A loopback port that refuses connections and stays taken: bound, never listening.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            port = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }

    int port = 0;

private:
    int m_fd = -1;
};

// One scripted frame of a peer: written delayMs after the request it answers came.
struct ScriptedFrame
{
    int delayMs;
    QByteArray frame;
};

// Reads the script's requests (eight bytes each) on the peer's line as they come and writes each one's frames delayMs
// after it came, reading on meanwhile; false when a frame went more than kLineJitterMs late (counted from the last
// look that found the line empty before its request: it surely came after), or a request did not come within 5 s.
inline bool answerOnTime(PtyPeer &peer, const std::vector<std::vector<ScriptedFrame>> &script)
{
    using Clock = std::chrono::steady_clock;
    struct Due
    {
        Clock::time_point at;
        const QByteArray *frame;
    };
    std::vector<Due> due;
    bool onTime = true;
    size_t requests = 0;
    QByteArray request;
    auto emptyAt = Clock::now();
    auto deadline = emptyAt + std::chrono::seconds(5);
    while (requests < script.size() || !due.empty()) {
        const auto next =
            std::min_element(due.begin(), due.end(), [](const Due &x, const Due &y) { return x.at < y.at; });
        if (next != due.end() && (next->at <= Clock::now() || requests == script.size())) {
            std::this_thread::sleep_until(next->at);
            peer.write(*next->frame);
            onTime = onTime && Clock::now() - next->at <= std::chrono::milliseconds(kLineJitterMs);
            due.erase(next);
            continue;
        }
        if (Clock::now() > deadline)
            return false;
        const auto looked = Clock::now();
        const QByteArray got = peer.readBytes(8 - request.size(), 1);
        if (got.isEmpty() && request.isEmpty())
            emptyAt = looked;
        request += got;
        if (request.size() < 8)
            continue;
        for (const ScriptedFrame &f : script[requests])
            due.push_back({emptyAt + std::chrono::milliseconds(f.delayMs), &f.frame});
        ++requests;
        request.clear();
        deadline = Clock::now() + std::chrono::seconds(5);
    }
    return onTime;
}

inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// An RTU frame of the hex bytes and their CRC.
inline QByteArray rtuFrame(const char *hex)
{
    QByteArray frame = hexBytes(hex);
    const quint16 crc = ModbusWire::crc16(reinterpret_cast<const quint8 *>(frame.constData()), size_t(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// A read of holding register 0 of station 1, answered first with what a master refuses or with nothing; then a
// slave's answer that comes late, holding 999, which the master's wait for a quiet line drops; the next read is
// answered with 1234. Time-outs of kRefusedAnswerTimeoutMs.
struct RefusedAnswerCase
{
    const char *name;
    QByteArray first;
    int lateMs;
    // The runtime's error text and the simulated PLC's error number for the first read.
    const char *runtimeError;
    int simError;
};
constexpr int kRefusedAnswerTimeoutMs = 500;
inline const std::vector<RefusedAnswerCase> &refusedAnswerCases()
{
    static const QByteArray brokenChecksum = [] {
        QByteArray frame = rtuFrame("01 03 02 00 09");
        frame[6] = char(frame[6] ^ 0xFF);
        return frame;
    }();
    static const std::vector<RefusedAnswerCase> cases{
        {"another station's answer", rtuFrame("02 03 02 00 09"), 100, "Modbus RTU station/CRC mismatch",
         ModbusError::BadSlave},
        {"a broken checksum", brokenChecksum, 100, "Modbus RTU station/CRC mismatch", ModbusError::BadCrc},
        {"another function's answer", rtuFrame("01 04 02 00 09"), 100, "Modbus RTU answer to another request",
         ModbusError::BadData},
        {"another count's answer", rtuFrame("01 03 04 00 09 00 0A"), 100, "Modbus RTU answer to another request",
         ModbusError::BadData},
        {"an answer sent again right behind it", rtuFrame("01 03 02 00 09") + rtuFrame("01 03 02 00 09"), 100,
         "Modbus RTU answer followed by more bytes", ModbusError::BadData},
        {"no answer in time", QByteArray(), kRefusedAnswerTimeoutMs + 100, "serial read timed out",
         ModbusError::TimedOut},
    };
    return cases;
}
constexpr const char *kLateAnswerHex = "01 03 02 03 E7";
constexpr const char *kNextAnswerHex = "01 03 02 04 D2";

// A read of holding register 0 of station 1 at kUndecidedAnswerBaud answered with two frames that fit it within the
// line's own answer time, the slave's (1000) and a converter's copy of an earlier answer (1030), either first: which is
// the slave's cannot be told, and the reading is thrown away. The request crosses in 96 ms, the line's own answer ends
// 58 ms after.
struct UndecidedAnswerCase
{
    const char *name;
    std::vector<ScriptedFrame> frames;
};
constexpr int kUndecidedAnswerBaud = 1200;
inline const std::vector<UndecidedAnswerCase> &undecidedAnswerCases()
{
    static const QByteArray own = rtuFrame("01 03 02 03 E8");
    static const QByteArray copy = rtuFrame("01 03 02 04 06");
    static const std::vector<UndecidedAnswerCase> cases{
        {"a copy, then the slave's answer, both before the crossing", {{0, copy}, {30, own}}},
        {"the slave's answer, then a copy, both before the crossing", {{0, own}, {30, copy}}},
        {"a copy before the crossing, the slave's answer after it", {{0, copy}, {125, own}}},
    };
    return cases;
}

// What a master's read (read: one on the peer's line, its reading settled) came to against each case's peer, of the
// first of a few runs in which the peer wrote each frame in time; none for a case without such a run.
template <typename Outcome>
std::vector<std::pair<const UndecidedAnswerCase *, std::optional<Outcome>>>
readUndecidedAnswers(const std::function<Outcome(PtyPeer &)> &read)
{
    struct Run
    {
        Outcome outcome{};
        int late = 0;
    };
    std::vector<std::pair<const UndecidedAnswerCase *, std::optional<Outcome>>> outcomes;
    for (const UndecidedAnswerCase &c : undecidedAnswerCases()) {
        const std::optional<Run> run = runWithTimelyPeers<Run>(c.name, [&] {
            Run made;
            PtyPeer peer;
            bool onTime = false;
            std::thread slave([&] { onTime = answerOnTime(peer, {c.frames}); });
            made.outcome = read(peer);
            slave.join();
            made.late = onTime ? 0 : 1;
            return made;
        });
        outcomes.emplace_back(&c, run ? std::optional<Outcome>(run->outcome) : std::nullopt);
    }
    return outcomes;
}
