#pragma once

#include <plcmodel/PLC_DataType.h>

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class menuparameter;

// A named value of a parameter's value table; both texts are the item's display text.
struct valueitemtarget
{
    QString text;
    QString textId;
};

// One I/O block of a module: its channels, their PLC addresses and parameters.
struct moduledata
{
    PLC_DataType dataType{1};
    int direction = 0; // 0 input, 1 output
    QString name;
    int byteLength = 0;
    int channelCount = 0;
    // Entry i is the address of channel i (one per bit of bit data, one per word of word data).
    QStringList mapList;
    QList<QSharedPointer<menuparameter>> parameters;
};

using ModuleDataPtr = QSharedPointer<moduledata>;
// The I/O map keeps the group of each row in the row.
Q_DECLARE_METATYPE(ModuleDataPtr)
using MenuParameterPtr = QSharedPointer<menuparameter>;
using ValueItemPtr = QSharedPointer<valueitemtarget>;
