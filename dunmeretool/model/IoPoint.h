#pragma once

#include <QString>
#include <QtGlobal>

class QTreeWidgetItem;

// One point of a coupler's process image: one, two or four bytes of the input
// or output image, as the I/O monitor shows and forces it.
struct IoPoint
{
    bool swapBytes = false;  // big-endian in the monitor frames
    int size = 1;
    int offset = 0;
    quint32 rawValue = 0;    // not sign-extended
    qint32 writeValue = 0;
    QString address;
    QString description;
    int direction = 0;       // 0 input, 1 output
    int dataType = 0;        // index into the monitor's type list
    int displayFormat = 0;   // 0 decimal, 1 hexadecimal, 2 binary
    QTreeWidgetItem *row = nullptr;

    // "%IB0", "%QW4", "%ID8": direction, width letter and offset.
    static QString addressFor(int direction, int size, int offset);
    // A one-byte USINT point.
    static IoPoint *byteAt(int direction, int offset);
};
