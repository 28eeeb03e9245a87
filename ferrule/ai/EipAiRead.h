#pragma once

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <ferrule/ai/EipAiEdsLibrary.h>
#include <ferrule/model/EipDataSetRows.h>

#include <QDomDocument>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class EipConfigWidget;
class EipConnection;
class EipDeviceItem;
class QDomElement;

// The media type of the plug-in's AI document and the key of its element list.
extern const char kEipAiMediaType[];
extern const char kEipAiCollectionKey[];

// The widget's configuration in a fresh document under the root "EipConfig".
QDomDocument eipAiExportConfig(EipConfigWidget *widget);

// The snapshot document of the devices from start to end (ordinals from 1; end 0 or less: to the last),
// narrowed to the device whose element id is selector when one is given.
FieldbusAiReadResult eipAiRead(EipConfigWidget *widget, int start, int end, const QString &selector, bool detail);
QJsonObject eipAiDeviceToJson(const QDomElement &device, const QHash<QString, QString> &pathIndex,
                              const EipDeviceItem *item);
QJsonObject eipAiConnectionToJson(const QDomElement &device, const QDomElement &connection, int position,
                                  const EipDeviceItem *item);
QJsonObject eipAiTemplateConnectionToJson(const EipDeviceItem *item, const EipConnection &record);
QString eipAiDeviceElementId(const QDomElement &device);
QString eipAiConnectionElementId(const QDomElement &device, int position);
QJsonObject eipAiEditingRules();
// Library entries by cleaned, lower-cased file path.
QHash<QString, QString> eipAiEdsKeysByPath(const QList<EipEdsLibraryEntry> &entries);
bool eipAiInReadRange(int ordinal, int start, int end);
