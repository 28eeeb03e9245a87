#pragma once

#include <QString>
#include <QStringList>

// A serial port of the device with the settings it offers, as texts.
struct SerialPortSpec
{
    QString name;
    QStringList baudRates;
    QStringList dataBits;
    QStringList stopBits;
    QStringList parities;
};
