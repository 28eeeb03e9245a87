#pragma once

#include <QString>
#include <QStringList>

// A kind of hardware channel of the device (analogue inputs, pulse outputs ...).
struct DeviceHardware
{
    QString kind;
    int channels = 0;
    QStringList ranges;
};
