#pragma once

#include <QByteArray>

// The framed requests and replies of the serial function modules: 0xA5, the
// module's frame class, a command code, a 32-bit big-endian length, the payload
// and a 16-bit check that makes the byte sum 0; replies end in 'Z' after it.
namespace ServiceFrame {

constexpr char kStart = char(0xA5);
constexpr char kEnd = 'Z';
// The fixed part around a payload: start, class, command, length and check.
constexpr int kOverhead = 9;

QByteArray build(quint8 frameClass, quint8 command, const QByteArray &payload);
// Appends the 16-bit check, high byte first, that makes the byte sum of bytes 0.
void appendCheck(QByteArray &bytes);
// Whether the byte sum of data[0..size-3] plus the big-endian check in the last two bytes is 0.
bool intact(const char *data, int size);

} // namespace ServiceFrame

// The receive buffer of one module link. Bytes that can never begin a frame are
// dropped as they come, and the buffer never holds more than its cap, so a noisy
// line costs no more than its own length.
class FrameStream
{
public:
    enum Ending {
        // Each later 'Z' is a possible end; the first intact candidate is the frame.
        FirstIntactEnd,
        // The length field says where the 'Z' must stand.
        LengthField,
    };

    FrameStream(Ending ending, int maxFrameSize, int cap);

    void append(const QByteArray &bytes);
    // The next intact frame without its 'Z', or an empty array while none is complete.
    QByteArray takeFrame();
    void clear() { buffer.clear(); }
    int size() const { return buffer.size(); }
    int cap() const { return limit; }

private:
    // The frame length from start, 0 for none yet, -1 for a start that never becomes one.
    int frameAt(int start) const;
    int scanEnds(int start) const;
    int lengthEnd(int start) const;
    void dropUntilStart(int from);

    Ending ending;
    int maxFrame;
    int limit;
    QByteArray buffer;
};
