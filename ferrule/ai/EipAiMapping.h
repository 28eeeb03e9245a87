#pragma once

#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QString>

class EipConfigWidget;
class QDomDocument;

// The field-bus M area starts here; a device-state bit must lie at or above it.
constexpr int kEipFieldbusMapStart = 5000;

// The map service the widget's requests go to; null without a plug-in or a service.
IFieldbusMapService *eipAiMapService(EipConfigWidget *widget);

// Binds (Validate) or frees (Release) every address the document assigns; true at once without a map service.
bool eipAiSyncBindings(EipConfigWidget *widget, const QDomDocument &document, quint8 operation, QString *error);
// Gives the unmapped data items of every device that asks for it an address, from the service or numbered locally.
bool eipAiAutoMap(EipConfigWidget *widget, QDomDocument &document, QString *error);
// The actual document carries exactly the mappings and device-state bits of the expected one.
bool eipAiVerifyMappings(const QDomDocument &expected, const QDomDocument &actual, bool requireComplete,
                         QString *error);

FieldbusAiStatus eipAiSaveCheckpoint(EipConfigWidget *widget, FieldbusAiCheckpoint *out);
FieldbusAiStatus eipAiRestoreCheckpoint(EipConfigWidget *widget, const FieldbusAiCheckpoint &checkpoint);
FieldbusAiClearResult eipAiClear(EipConfigWidget *widget);
