#pragma once

#include <QString>
#include <QVariant>

// One byte (or word) of a coupler's process image, as the I/O page shows and forces it.
struct IoChannel
{
    int index = 0;
    int widthKind = 1;  // 1 byte, 2 word, other double word
    int value = 0;
    QString name;
    int direction = 0;  // 0 input, 1 output
    QString note;
    QVariant shown;
};
