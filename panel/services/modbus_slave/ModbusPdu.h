#pragma once

#include "ModbusMapIndex.h"

#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QByteArray>
#include <QString>

namespace Hmi {

// status 0: send response; 1: send nothing; 2: failed (an exception PDU in
// response, or nothing when none can be formed).
struct [[nodiscard]] ModbusPduResult
{
    int status = 0;
    QByteArray response;
    QString error;
};

// Answers one request PDU (function code first) from the tags of the map, whose index is
// built from config.maps and reads them; writes go through the hooks. Stateless; reads and
// writes on the caller's thread.
ModbusPduResult modbusProcessPdu(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const QByteArray &pdu,
                                 const ServiceHooks &hooks, const QString &client, bool broadcast);
ModbusPduResult modbusException(quint8 function, quint8 code, const QString &error);

} // namespace Hmi
