#pragma once

#include <QString>

#include <map>

// One device area of a PLC as its device description gives it: how many
// elements it has and where its parts start in the controller's memory.
struct DeviceArea
{
    QString name;      // the element's tag: X, Y, M, S, SM, T, C, D, SD, B ...
    QString typeText;  // attribute "type", kept as read
    int length = 0;    // number of elements, numbered from lowNumber
    int lowNumber = 0;
    std::map<QString, int> startAddresses;  // byte offsets by key ("StartAdd", "T_SET_StartAdd" ...)

    // The start address under the key; the lowest number when the area lacks it.
    int startAddress(const QString &key) const;
    bool holds(qint64 number) const { return number >= lowNumber && number < length; }
};
