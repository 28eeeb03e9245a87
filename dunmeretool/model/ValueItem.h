#pragma once

#include <QString>

// One named choice of a parameter: the text shown, the catalogue's own text and the value.
struct ValueItem
{
    QString text;
    QString textId;
    int value = 0;
};
