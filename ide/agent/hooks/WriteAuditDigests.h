#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace AgentV2 {

// What the audit model sees of a configuration Write: the user's requirement
// texts and a digest of the Write reduced to the fields the audit judges.

QJsonObject buildChannelParamsAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                           const QString &distilledRequest, const QJsonObject &content,
                                           const QJsonArray &hardwareBindings);
QJsonObject buildModbusWriteAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                         const QString &distilledRequest, const QString &path, const QJsonObject &content);
// "tcp_master", "com_master", "tcp_slave", "com_slave" or "unknown".
QString modbusPathKind(const QString &path);
QJsonObject modbusWriteDigest(const QString &path, const QJsonObject &content);

// An incremental operation, or devices to write.
bool isEipAuditableContent(const QJsonObject &content);
// The "#device:N" references of a text as "device:N", once each, in order.
QStringList focusDeviceIds(const QString &text);
QJsonObject eipProposeDigest(const QJsonObject &content, const QStringList &focusIds);
QJsonObject eipDeviceDigest(const QJsonObject &device);
QJsonObject eipConnectionDigest(const QJsonObject &connection);
QJsonObject eipIoMappingDigest(const QJsonObject &mapping);
QJsonObject buildEipAuditPayload(const QString &userOriginal, const QString &askClarifications,
                                 const QString &distilledRequest, const QJsonObject &digest);

} // namespace AgentV2
