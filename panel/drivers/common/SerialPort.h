#pragma once

#include <foundation/modbus/ModbusLine.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct termios;

namespace hmi {

struct SerialSettings
{
    std::string path;
    int baudRate = 9600;
    int dataBits = 8; // 7 selects 7, anything else 8
    int stopBits = 1; // 2 selects two
    char parity = 'N'; // 'E', 'O', anything else none
    int timeoutMs = 1000;
};

// Blocking raw tty of the serial drivers. Any failed read or write closes it,
// so the driver's next open starts clean; a read that times out first waits
// for the line to fall quiet, so a late answer is not read by the next request.
class SerialPort
{
public:
    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    bool isOpen() const { return m_fd != -1; }
    int close();
    bool open(const SerialSettings &settings, std::string *error);
    bool writeAll(const uint8_t *data, unsigned size, std::string *error);
    bool readExact(uint8_t *buffer, unsigned size, std::string *error);
    bool readByte(uint8_t *byte, std::string *error) { return readExact(byte, 1, error); }
    // Drops what the line holds, a frame still coming to its end: called before each request.
    void discardInput();
    // After a whole RTU answer: more comes within a frame gap, and the answer is to be refused.
    bool moreWithinFrameGap();
    // After an RTU request frame whose write began at sent, within the answer's bound (boundAnswer): the request's
    // echo is passed over, and what comes before it can have crossed the line at the rate is kept for the reads
    // when it fits the request, else dropped (ModbusWire::takeAnswerStart).
    void awaitRequestCrossed(std::chrono::steady_clock::time_point sent, const uint8_t *request, unsigned size);
    // The reads of an answer end within ms from now, however its bytes are spread, until the next discardInput.
    void boundAnswer(int ms);
    // After an answer refused or none in time: drops what comes until the line falls quiet.
    void awaitSilence();
    // The RTU answer (answerBytes, CRC last) to the request of requestBytes sent at sent was taken: its reading waits
    // for the line's verdict, which settleReadings gives (ModbusWire::ReadingHold). Bytes the port drops, a failed
    // answer and a close spoil what is held.
    void holdReading(std::chrono::steady_clock::time_point sent, int requestBytes, const uint8_t *answer,
                     int answerBytes);
    ModbusWire::ReadingHold::Verdict settleReadings(bool wait);
    const ModbusWire::ReadingHold &readings() const { return m_hold; }
    int baudRate() const { return m_baudRate; }
    int bitsPerCharacter() const { return m_bitsPerCharacter; }

    // Tenths of a second a read waits for its first byte.
    static int vtimeFor(int timeoutMs);
    // The raw line of the settings written into the attributes; false for a
    // baud rate the port does not offer.
    static bool configureLine(const SerialSettings &settings, termios *attributes);
    int descriptor() const { return m_fd; }

private:
    // Waits for input within the answer's bound; false once it is past.
    bool inputWithinBound();
    // A read that timed out: an answer still on its way is dropped before the port closes.
    void timedOut(std::string *error);

    int m_fd = -1;
    int m_timeoutMs = 1000;
    int m_baudRate = 9600;
    int m_bitsPerCharacter = 10;
    bool m_bounded = false;
    int m_boundMs = 0;
    std::chrono::steady_clock::time_point m_answerDeadline;
    // The answer's first bytes, read before what the line brings, whether they came before the request could
    // have crossed the line, and whether another whole answer came as early.
    std::vector<uint8_t> m_early;
    bool m_answerEarly = false;
    bool m_answerUndecided = false;
    ModbusWire::ReadingHold m_hold;
    // What the line's exchanges showed; a line of another path starts unknown.
    ModbusWire::LineEcho m_echo;
    std::string m_path;
};

} // namespace hmi
