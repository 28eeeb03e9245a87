#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct IoPoint;

// The monitor's data types, in list order.
struct IoDataType
{
    const char *name;
    int size;
    int minimum;
    int maximum;
    bool isSigned;
};
const QList<IoDataType> &ioDataTypes();

namespace IoMonitorFrames {

// A poll, or with write the output image of the output points cut or padded to outputLength.
QByteArray request(const QList<IoPoint *> &points, int outputLength, bool write);
// Gives each point in list order the next bytes of data; missing bytes read as 0
// and the points past the end keep their values.
void applyData(const QList<IoPoint *> &points, const QByteArray &data);
// The number of data bytes a reply carries for these points.
int dataLength(const QList<IoPoint *> &points);
// The value as the monitor's value column shows it.
QString valueText(const IoPoint &point);

} // namespace IoMonitorFrames

// Cuts replies out of the received bytes. A reply is A5, two bytes, the data and
// 5A; the data length is known, so a 5A inside the data does not end the reply.
// With a serial check the data are followed by the check, high byte first.
class IoReplyReader
{
public:
    explicit IoReplyReader(bool serialCheck) : checked(serialCheck) {}

    // Beyond the cap the oldest bytes are dropped, up to the next A5.
    void append(const QByteArray &bytes);
    // The data of the first complete reply in the buffer, if any; drops every
    // complete reply after it. False while no reply is complete.
    bool takeReply(int dataLength, QByteArray *data);
    void clear() { buffer.clear(); }
    int size() const { return buffer.size(); }

    // Twice the longest reply that its two length bytes can announce.
    static constexpr int kCap = 2 * (3 + 0xFFFF + 2 + 1);

private:
    bool accept(const QByteArray &piece, QByteArray *data) const;

    bool checked;
    QByteArray buffer;
};
