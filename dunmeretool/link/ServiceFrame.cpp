#include "ServiceFrame.h"

#include "ModuleLink.h"

namespace ServiceFrame {

QByteArray build(quint8 frameClass, quint8 command, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + kOverhead);
    frame.append(kStart);
    frame.append(char(frameClass));
    frame.append(char(command));
    const quint32 length = quint32(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((length >> shift) & 0xFF));
    frame.append(payload);
    appendCheck(frame);
    return frame;
}

void appendCheck(QByteArray &bytes)
{
    const quint16 check = byteSumComplement(bytes);
    bytes.append(char(check >> 8));
    bytes.append(char(check & 0xFF));
}

bool intact(const char *data, int size)
{
    if (size < 2)
        return false;
    quint16 sum = 0;
    for (int i = 0; i < size - 2; ++i)
        sum = quint16(sum + quint8(data[i]));
    const quint16 check = quint16((quint8(data[size - 2]) << 8) | quint8(data[size - 1]));
    return quint16(sum + check) == 0;
}

} // namespace ServiceFrame

FrameStream::FrameStream(Ending ending_, int maxFrameSize, int cap) : ending(ending_), maxFrame(maxFrameSize), limit(cap)
{
}

void FrameStream::append(const QByteArray &bytes)
{
    buffer.append(bytes);
    dropUntilStart(0);
    // What still exceeds the cap is older than any frame that can end in it.
    if (buffer.size() > limit)
        dropUntilStart(buffer.size() - limit);
}

void FrameStream::dropUntilStart(int from)
{
    const int start = buffer.indexOf(ServiceFrame::kStart, from);
    buffer.remove(0, start < 0 ? buffer.size() : start);
}

QByteArray FrameStream::takeFrame()
{
    for (int start = buffer.indexOf(ServiceFrame::kStart); start >= 0;
         start = buffer.indexOf(ServiceFrame::kStart, start + 1)) {
        const int length = frameAt(start);
        if (length > 0) {
            const QByteArray frame = buffer.mid(start, length);
            buffer.remove(0, start + length + 1);
            dropUntilStart(0);
            return frame;
        }
        // A start that cannot become a frame any more holds nothing up.
        if (length < 0 && start == 0)
            dropUntilStart(1), start = -1;
    }
    return {};
}

int FrameStream::frameAt(int start) const
{
    return ending == FirstIntactEnd ? scanEnds(start) : lengthEnd(start);
}

int FrameStream::scanEnds(int start) const
{
    const char *data = buffer.constData() + start;
    const int available = buffer.size() - start;
    // A frame is at least start, class and check long; no frame is longer than maxFrame.
    const int last = qMin(available - 1, maxFrame);
    quint16 sum = 0;
    for (int end = 1; end <= last; ++end) {
        if (end >= 3)
            sum = quint16(sum + quint8(data[end - 3]));
        if (end < 3 || data[end] != ServiceFrame::kEnd)
            continue;
        const quint16 check = quint16((quint8(data[end - 2]) << 8) | quint8(data[end - 1]));
        if (quint16(sum + check) == 0)
            return end;
    }
    return available > maxFrame ? -1 : 0;
}

int FrameStream::lengthEnd(int start) const
{
    const int available = buffer.size() - start;
    if (available < 7)
        return 0;
    const uchar *data = reinterpret_cast<const uchar *>(buffer.constData()) + start;
    const quint32 body = (quint32(data[3]) << 24) | (quint32(data[4]) << 16) | (quint32(data[5]) << 8) | data[6];
    if (body > quint32(maxFrame - ServiceFrame::kOverhead))
        return -1;
    const int length = int(body) + ServiceFrame::kOverhead;
    if (available < length + 1)
        return 0;
    if (char(data[length]) != ServiceFrame::kEnd || !ServiceFrame::intact(buffer.constData() + start, length))
        return -1;
    return length;
}
