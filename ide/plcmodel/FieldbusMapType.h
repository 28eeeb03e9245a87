#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Address regions of the fieldbus address map. B and D share one index space.
enum FieldbusMapRegion : quint8 {
    FieldbusMapNone = 0,
    FieldbusMapM = 1,
    FieldbusMapB = 2,
    FieldbusMapD = 3,
    FieldbusMapX = 4,
    FieldbusMapY = 5,
};

// The type part of an address map request: a type name, a width in bits, or
// an explicit region and length, tried in the reverse order.
struct FieldbusMapTypeSpec
{
    QString plcType;
    qint32 bitWidth = 0;
    quint8 region = FieldbusMapNone;
    qint32 spanUnits = 0;
};

// One address binding the map service handed out.
struct FieldbusMapAllocatedBinding
{
    quint8 region = FieldbusMapNone;
    qint32 start = -1;
    qint32 end = -1;
    QString address;
    QString pluginId;
    QString instanceId;
    QString bindingKey;
};
Q_DECLARE_METATYPE(FieldbusMapAllocatedBinding)
