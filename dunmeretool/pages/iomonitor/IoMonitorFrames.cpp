#include "IoMonitorFrames.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/model/IoPoint.h>

namespace {

constexpr char kStart = char(0xA5);
constexpr char kEnd = char(0x5A);

} // namespace

const QList<IoDataType> &ioDataTypes()
{
    static const QList<IoDataType> types = {
        {"USINT", 1, 0, 255, false},          {"UINT", 2, 0, 65535, false},
        {"UDINT", 4, 0, 2147483647, false},   {"SINT", 1, -127, 127, true},
        {"INT", 2, -32767, 32767, true},      {"DINT", 4, -2147483647 - 1, 2147483647, true},
    };
    return types;
}

namespace IoMonitorFrames {

QByteArray request(const QList<IoPoint *> &points, int outputLength, bool write)
{
    QByteArray image;
    if (write) {
        for (const IoPoint *point : points) {
            if (point->direction != 1)
                continue;
            QByteArray bytes;
            for (int i = 0; i < point->size; ++i)
                bytes.append(char(quint32(point->writeValue) >> (8 * i)));
            if (point->swapBytes)
                std::reverse(bytes.begin(), bytes.end());
            image += bytes;
        }
        image = image.left(outputLength).leftJustified(outputLength, '\0');
    }
    QByteArray frame(1, kStart);
    frame.append(char(image.size() >> 8)).append(char(image.size() & 0xFF));
    return frame + image + kEnd;
}

void applyData(const QList<IoPoint *> &points, const QByteArray &data)
{
    int position = 0;
    for (IoPoint *point : points) {
        if (position >= data.size())
            return;
        QByteArray bytes = data.mid(position, point->size).leftJustified(point->size, '\0');
        position += point->size;
        if (point->swapBytes)
            std::reverse(bytes.begin(), bytes.end());
        quint32 value = 0;
        for (int i = 0; i < bytes.size(); ++i)
            value |= quint32(quint8(bytes.at(i))) << (8 * i);
        point->rawValue = value;
    }
}

int dataLength(const QList<IoPoint *> &points)
{
    int total = 0;
    for (const IoPoint *point : points)
        total += point->size;
    return total;
}

QString valueText(const IoPoint &point)
{
    const IoDataType type = ioDataTypes().value(point.dataType, ioDataTypes().first());
    const quint32 raw = point.rawValue;
    if (point.displayFormat == 2)
        return QStringLiteral("2#") + QString::number(raw, 2);
    if (point.displayFormat == 1) {
        if (type.isSigned && qint32(raw) < 0)
            return QStringLiteral("-") + QString::number(0u - raw, 16);
        return QString::number(raw, 16);
    }
    switch (type.size * (type.isSigned ? -1 : 1)) {
    case 1: return QString::number(raw & 0xFF);
    case 2: return QString::number(raw & 0xFFFF);
    case -1: return QString::number(qint8(raw & 0xFF));
    case -2: return QString::number(qint16(raw & 0xFFFF));
    case -4: return QString::number(qint32(raw));
    default: return QString::number(raw);
    }
}

} // namespace IoMonitorFrames

bool IoReplyReader::accept(const QByteArray &piece, QByteArray *data) const
{
    if (piece.size() < 3 || piece.at(0) != kStart)
        return false;
    QByteArray body = piece.mid(3);
    if (checked) {
        if (body.size() < 2)
            return false;
        const QByteArray covered = piece.left(piece.size() - 2);
        const quint16 check = quint16(quint8(piece.at(piece.size() - 2)) << 8 | quint8(piece.back()));
        if (byteSumComplement(covered) != check)
            return false;
        body.chop(2);
    }
    *data = body;
    return true;
}

void IoReplyReader::append(const QByteArray &bytes)
{
    buffer += bytes;
    // What exceeds the cap is older than any reply that can end in it.
    if (buffer.size() > kCap) {
        const int start = buffer.indexOf(kStart, buffer.size() - kCap);
        buffer.remove(0, start < 0 ? buffer.size() : start);
    }
}

bool IoReplyReader::takeReply(int dataLength, QByteArray *data)
{
    const int frameLength = 3 + dataLength + (checked ? 2 : 0) + 1;
    // Everything before position is consumed; it is removed once at the end.
    int position = 0;
    bool found = false;
    while (!found) {
        const int start = buffer.indexOf(kStart, position);
        if (start < 0) {
            position = buffer.size();
            break;
        }
        position = start;
        if (buffer.size() - start < frameLength)
            break;
        if (buffer.at(start + frameLength - 1) == kEnd && accept(buffer.mid(start, frameLength - 1), data)) {
            position = start + frameLength;
            found = true;
            break;
        }
        const int end = buffer.indexOf(kEnd, start);
        if (end < 0) {
            // No end anywhere: only a start too near the end for a whole reply may still become one.
            position = buffer.size() - frameLength + 1;
            continue;
        }
        // A reply of another length than expected: the first 5A ends it.
        found = accept(buffer.mid(start, end - start), data);
        position = end + 1;
    }
    buffer.remove(0, position);
    if (!found)
        return false;
    // Only the first reply counts; later complete ones are stale.
    const int lastEnd = buffer.lastIndexOf(kEnd);
    if (lastEnd >= 0)
        buffer.remove(0, lastEnd + 1);
    return true;
}
