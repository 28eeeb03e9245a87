#pragma once

#include <ferrule/ai/EipAiDeviceEntry.h>

#include <QJsonObject>
#include <QString>

class QDomDocument;
class QDomElement;

// Carries out one normalised write request on the configuration copy; false with the failure text and, where the
// failure has facts for the assistant, error metadata.
bool eipAiApplyDeviceOperation(QDomDocument &document, const QJsonObject &request, const EipEdsLibraryIndex &library,
                               const EipLiveDeviceMap &liveDevices, QString *error, QJsonObject *errorMetadata);
// "connection:%1:%2" with a non-empty key: the device's element id and the connection key.
bool eipAiParseConnectionId(const QString &text, QString *deviceElementId, QString *connectionKey);
int eipAiNextDeviceUid(const QDomDocument &document);
void eipAiPatchNotFoundError(const QString &elementId, QString *error, QJsonObject *errorMetadata);
