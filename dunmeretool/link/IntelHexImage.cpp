#include "IntelHexImage.h"

#include <QIODevice>

namespace {

constexpr quint32 kLargestGap = 16u << 20;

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
    bool started = false;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray record = recordBytes(file.readLine());
        if (record.isEmpty())
            continue;
        const int length = quint8(record[0]);
        if (record.size() < length + 5)
            return refuse(tr("第%1行的记录不完整").arg(lineNumber));
        quint8 sum = 0;
        for (int i = 0; i < length + 5; ++i)
            sum = quint8(sum + quint8(record[i]));
        if (sum != 0)
            return refuse(tr("第%1行的校验字节不对").arg(lineNumber));
        const QByteArray data = record.mid(4, length);
        switch (quint8(record[3])) {
        case DataRecord: {
            const quint32 offset = bigEndian16(record, 1);
            const quint32 address = segmentBase != 0 ? segmentBase + offset : (offset | linearBase);
            if (!started)
                nextAddress = address;
            started = true;
            // A record below the end of the image would overwrite it, and a gap this large is no
            // coupler's firmware: such a file is refused rather than guessed at.
            if (address < nextAddress || address - nextAddress > kLargestGap)
                return refuse(tr("第%1行的地址不接续前面的数据").arg(lineNumber));
            if (image.size() + qint64(address - nextAddress) + length > kLargestImage)
                return refuse(tr("映像超过%1字节").arg(kLargestImage));
            image.append(QByteArray(int(address - nextAddress), '\0'));
            image.append(data);
            nextAddress = address + quint32(length);
            break;
        }
        case SegmentAddress:
            if (length < 2)
                return refuse(tr("第%1行的记录不完整").arg(lineNumber));
            segmentBase = bigEndian16(data, 0) * 16;
            linearBase = 0;
            break;
        case LinearAddress:
            if (length < 2)
                return refuse(tr("第%1行的记录不完整").arg(lineNumber));
            linearBase = bigEndian16(data, 0) << 16;
            segmentBase = 0;
            break;
        // Where a program starts says nothing of the image.
        case StartSegment:
        case StartLinear:
            break;
        case EndRecord:
            return image.isEmpty() ? refuse(tr("文件没有数据")) : true;
        default:
            return refuse(tr("第%1行的记录类型未知").arg(lineNumber));
        }
    }
    // A file cut at the end of a line reads as whole records: only its end record tells it is whole.
    return refuse(tr("文件没有结束记录，可能不完整"));
}
