#pragma once

#include <QString>

// A protocol the device offers, and in which roles.
struct DeviceProtocol
{
    QString name;
    bool master = false;
    bool slave = false;
};
