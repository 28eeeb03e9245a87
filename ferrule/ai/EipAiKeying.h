#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

class EipDeviceItem;
class QDomElement;
struct EipElectronicKeying;

// The five check members of a keying object and, at the same places, the values they compare.
extern const char *const kEipAiKeyingChecks[5];
extern const char *const kEipAiKeyingValues[5];

// A written "general.electronic_keying": all eleven members or nothing; false with the first fault's text.
bool eipAiValidateKeying(const QJsonObject &keying, QString *error);
// What a keying error hands the assistant: the hint and a complete object to copy, the device's own when known.
QJsonObject eipAiKeyingTemplate(const QDomElement &device, const QHash<int, EipDeviceItem *> &liveDevices);
QJsonObject eipAiKeyingToJson(const EipElectronicKeying &keying);
