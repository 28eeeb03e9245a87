#pragma once

#include <QString>
#include <QVector>

struct UserCallPin
{
    QString name;
    QString boundText;   // "<???>" while unbound
    int attribute = 0;   // 0 input, 1 output, 2 in-out, 7 return value
};

// What the compiler library reads of a user function call box; the box
// implements it beside Element.
class UserCallCell
{
public:
    virtual ~UserCallCell() = default;

    virtual QString callInstanceName() const = 0;
    virtual QString callBlockPath() const = 0;
    // Inputs, then in-outs, then outputs, in the order the box files them.
    virtual QVector<UserCallPin> callPins() const = 0;
};
