#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class QIODevice;

// Reads an Intel HEX file into one contiguous image: gaps between data
// records are zero bytes, the image starts at the first data record.
class IntelHexImage
{
    Q_DECLARE_TR_FUNCTIONS(IntelHexImage)

public:
    // No coupler's firmware comes near this size.
    static constexpr int kLargestImage = 64 << 20;

    // False, with the reason in error(), on a record whose check byte is wrong, that is cut short or of
    // no known type, on an image that would grow past the largest, on a file that ends before its end
    // record (a file cut at a line's end), on one without data, on one with records after its end record
    // (files joined), on one whose gaps are far larger than its data and on a record of a segment that passes
    // the segment's 64 KiB end (its bytes wrap to the segment's start); a refused file leaves no image.
    bool read(QIODevice &file, QByteArray &image);
    QString error() const { return m_error; }

private:
    bool readRecords(QIODevice &file, QByteArray &image);
    bool refuse(const QString &reason);

    quint32 segmentBase = 0;
    quint32 linearBase = 0;
    quint32 nextAddress = 0;
    bool segmented = false;  // the last address record was a segment's
    QString m_error;
};
