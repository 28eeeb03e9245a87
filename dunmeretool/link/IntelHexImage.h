#pragma once

#include <QByteArray>

class QIODevice;

// Reads an Intel HEX file into one contiguous image: gaps between data
// records are zero bytes, the image starts at the first data record.
class IntelHexImage
{
public:
    // No coupler's firmware comes near this size.
    static constexpr int kLargestImage = 64 << 20;

    // False on a record whose check byte is wrong, or that is cut short, and
    // on an image that would grow past the largest.
    // Reading stops at the first record that is neither data nor an address.
    bool read(QIODevice &file, QByteArray &image);

private:
    quint32 segmentBase = 0;
    quint32 linearBase = 0;
    quint32 nextAddress = 0;
};
