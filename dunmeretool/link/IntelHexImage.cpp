#include "IntelHexImage.h"

#include <QIODevice>
#include <QPair>
#include <QVector>

namespace {

constexpr quint32 kLargestGap = 16u << 20;
// The gaps a file may hold whatever its data, and how many padding bytes it may hold for each data byte past them.
constexpr qint64 kPaddingFloor = 256 << 10;
constexpr qint64 kPaddingPerDataByte = 16;

enum RecordType {
    DataRecord = 0,
    EndRecord = 1,
    SegmentAddress = 2,
    StartSegment = 3,
    LinearAddress = 4,
    StartLinear = 5
};

// The line's hexadecimal digits as bytes; every other character is skipped.
QByteArray recordBytes(const QByteArray &line)
{
    QByteArray digits;
    for (char c : line)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.append(c);
    return QByteArray::fromHex(digits);
}

quint32 bigEndian16(const QByteArray &bytes, int at) { return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]); }

} // namespace

bool IntelHexImage::refuse(const QString &reason)
{
    m_error = reason;
    return false;
}

bool IntelHexImage::read(QIODevice &file, QByteArray &image)
{
    const bool whole = readRecords(file, image);
    if (!whole)
        image.clear();
    return whole;
}

bool IntelHexImage::readRecords(QIODevice &file, QByteArray &image)
{
    image.clear();
    m_error.clear();
    segmentBase = linearBase = nextAddress = 0;
    segmented = false;
    // The data alone, with where each gap lies in it: the padding is laid out only once the file is taken,
    // so that a sparse file costs no image of zeros.
    QByteArray data;
    QVector<QPair<int, quint32>> gaps;
    qint64 padding = 0;
    bool started = false;
    bool ended = false;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray record = recordBytes(file.readLine());
        if (record.isEmpty())
            continue;
        // Two files joined read as one: what follows the first end record would never be sent.
        if (ended)
            return refuse(tr("第%1行在结束记录之后").arg(lineNumber));
        const int length = quint8(record[0]);
        if (record.size() < length + 5)
            return refuse(tr("第%1行的记录不完整").arg(lineNumber));
        quint8 sum = 0;
        for (int i = 0; i < length + 5; ++i)
            sum = quint8(sum + quint8(record[i]));
        if (sum != 0)
            return refuse(tr("第%1行的校验字节不对").arg(lineNumber));
        const QByteArray bytes = record.mid(4, length);
        switch (quint8(record[3])) {
        case DataRecord: {
            const quint32 offset = bigEndian16(record, 1);
            // A segment's offset wraps at 64 KiB: what a record holds past the segment's end belongs at its start,
            // below the data read, which the image never overwrites.
            if (segmented && offset + quint32(length) > 0x10000)
                return refuse(tr("第%1行的数据越过段的64 KiB末尾，会回绕到段首").arg(lineNumber));
            const quint32 address = segmented ? segmentBase + offset : (offset | linearBase);
            if (!started)
                nextAddress = address;
            started = true;
            // A record below the end of the image would overwrite it, and a gap this large is no
            // coupler's firmware: such a file is refused rather than guessed at.
            if (address < nextAddress || address - nextAddress > kLargestGap)
                return refuse(tr("第%1行的地址不接续前面的数据").arg(lineNumber));
            const quint32 gap = address - nextAddress;
            if (data.size() + padding + gap + length > kLargestImage)
                return refuse(tr("映像超过%1字节").arg(kLargestImage));
            if (gap > 0)
                gaps.append({int(data.size()), gap});
            padding += gap;
            data.append(bytes);
            nextAddress = address + quint32(length);
            break;
        }
        case SegmentAddress:
            if (length < 2)
                return refuse(tr("第%1行的记录不完整").arg(lineNumber));
            segmentBase = bigEndian16(bytes, 0) * 16;
            linearBase = 0;
            segmented = true;
            break;
        case LinearAddress:
            if (length < 2)
                return refuse(tr("第%1行的记录不完整").arg(lineNumber));
            linearBase = bigEndian16(bytes, 0) << 16;
            segmentBase = 0;
            segmented = false;
            break;
        // Where a program starts says nothing of the image.
        case StartSegment:
        case StartLinear:
            break;
        case EndRecord:
            if (data.isEmpty())
                return refuse(tr("文件没有数据"));
            ended = true;
            break;
        default:
            return refuse(tr("第%1行的记录类型未知").arg(lineNumber));
        }
    }
    // A file cut at the end of a line reads as whole records: only its end record tells it is whole.
    if (!ended)
        return refuse(tr("文件没有结束记录，可能不完整"));
    // Every padding byte is sent as slowly as a data byte: a file that is mostly gaps would keep the module
    // busy for many minutes with zeros.
    if (padding > kPaddingFloor && padding > kPaddingPerDataByte * data.size())
        return refuse(tr("文件的空隙（%1字节）远大于它的数据（%2字节）").arg(padding).arg(data.size()));
    image.reserve(int(data.size() + padding));
    int at = 0;
    for (const auto &gap : qAsConst(gaps)) {
        image.append(data.constData() + at, gap.first - at);
        image.append(QByteArray(int(gap.second), '\0'));
        at = gap.first;
    }
    image.append(data.constData() + at, data.size() - at);
    return true;
}
