#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <memory>

class EipConnection;
class EipDeviceItem;
class QDomElement;

// The device whose EDS answers for a Device element of a configuration copy: the live one with that unique id
// and EDS file, else a temporary one loaded from the element, which holder keeps (replacing the one it held).
EipDeviceItem *eipAiEdsContext(const QDomElement &device, const QHash<int, EipDeviceItem *> &liveDevices,
                               std::unique_ptr<EipDeviceItem> &holder);

// The record a Connection element describes, started from the template it names.
EipConnection eipAiReadConnectionElement(const EipDeviceItem *device, const QDomElement &connection);
// Applies the element's readable attributes to the record; unreadable ones leave the record's values.
void eipAiReadConnectionAttributes(EipConnection &record, const QDomElement &connection);
// Rewrites the element's attributes from the record; keepIds keeps the element's and rows' ids.
void eipAiWriteConnectionElement(QDomElement &connection, const EipDeviceItem *device, const EipConnection &record,
                                 const QString &templateId, bool keepIds);

// Applies one connection entry of an AI write to its element; false with the message (and, for data sets,
// error metadata) of the first failure.
bool eipAiApplyConnectionEntry(QDomElement &connection, const QJsonObject &entry, const EipDeviceItem *device,
                               QString *message, QJsonObject *errorMetadata = nullptr);
bool eipAiRejectLockedConnectionKeys(const QJsonObject &entry, QString *message);
QJsonObject eipAiFilterKeys(const QJsonObject &object, const QSet<QString> &keys);
// Both RPIs must be equal; one given stands for both.
bool eipAiSyncRpiPair(QJsonObject &entry, QString *message);
bool eipAiCheckIntegerRange(const QJsonObject &entry, const QString &key, qint64 lower, qint64 upper,
                            QString *message);
