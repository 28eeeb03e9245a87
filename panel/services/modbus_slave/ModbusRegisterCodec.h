#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Hmi {

// A tag value as its run of 16-bit registers in the wire's byte order, and back.
QByteArray modbusEncodeRegisters(const QString &type, const QVariant &value, const QString &wordOrder);
QVariant modbusDecodeRegisters(const QString &type, const QByteArray &image, const QString &wordOrder);

QByteArray modbusApplyWordOrder(const QByteArray &image, const QString &wordOrder);
qint64 saturatedInt64(const QVariant &value);
quint64 saturatedUInt64(const QVariant &value);

} // namespace Hmi
