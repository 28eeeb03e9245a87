#pragma once

#include <QString>

// One process data entry of a module type's catalogue.
struct DataItem
{
    int valueType = 0;  // 1 for an INT type, else 0
    int direction = 0;  // 0 input, 1 output
    QString name;
    int bitLen = 0;
};
