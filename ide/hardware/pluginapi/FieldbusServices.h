#pragma once

#include <plcmodel/FieldbusMapType.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class PLC_DataType;

// The host services a fieldbus plug-in receives for a configuration widget:
// addresses of the PLC for bus variables, and transactions over the PLC's
// link. The records cross the boundary to separately built plug-ins, so
// their fields, order and widths stay fixed.

struct FieldbusMapRequest
{
    enum Operation : quint8 { Allocate = 0, Validate = 1, Query = 2, Release = 3 };

    quint16 protocolVersion = 1;
    quint8 operation = Allocate;
    QString reservedText;
    QString pluginId;
    QString instanceId;
    QString bindingKey;
    QString plcType;
    qint32 bitWidth = 0;
    quint8 region = FieldbusMapNone;
    qint32 spanUnits = 0;
    quint8 regionHint = 0;
    QString proposedAddress;
    qint32 reserved = 0;
};

struct FieldbusMapReply
{
    bool ok = false;
    qint32 status = 0;
    QString message;
    QString address;
    quint8 region = FieldbusMapNone;
    qint32 start = -1;
    qint32 end = -1;
    qint32 mMin = 0;
    qint32 mMax = 0;
    qint32 bMin = 0;
    qint32 bMax = 0;
    qint32 dMin = 0;
    qint32 dMax = 0;
    quint16 protocolVersion = 1;
};

class IFieldbusMapService
{
public:
    virtual ~IFieldbusMapService() = default;
    // True for every request; the outcome is in the reply.
    virtual bool handle(const FieldbusMapRequest &request, FieldbusMapReply &reply) = 0;
    // All or nothing: the first request that fails puts the table back.
    virtual bool handleBatch(const QVector<FieldbusMapRequest> &requests, QVector<FieldbusMapReply> &replies) = 0;

    // Validate of the proposed address, or Allocate when it is empty.
    bool bindForType(const QString &pluginId, const QString &instanceId, const QString &bindingKey,
                     const PLC_DataType &type, const QString &proposedAddress, FieldbusMapReply &reply);
    // True also when there was nothing to release.
    bool releaseBinding(const QString &pluginId, const QString &instanceId, const QString &bindingKey);
};

// The address as the holders store it: "%d100..d101" gives "D100".
QString normalizeFieldbusAddress(const QString &text);

// One exchange of the PLC link that a plug-in asks for.
struct PlcConnectRequest
{
    enum Operation : quint8 { Request = 0, Write = 1 };

    qint16 version = 1;
    quint8 operation = Request;
    quint8 command = 0;
    quint16 subCommand = 0;
    QByteArray payload;
    quint32 timeoutMs = 0;
};

struct PlcConnectReply
{
    bool ok = false;
    quint32 status = 0;
    QString message;
    QByteArray data;
    qint16 version = 1;
};

class IPlcConnectService
{
public:
    virtual ~IPlcConnectService() = default;
    // Blocks the calling thread for the exchange; returns the reply's ok.
    virtual bool execute(const PlcConnectRequest &request, PlcConnectReply &reply) = 0;
};
