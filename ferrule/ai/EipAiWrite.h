#pragma once

#include <ferrule/ai/EipAiDeviceEntry.h>

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class EipConfigWidget;
class QDomDocument;

// The assistant's one edit of the scanner configuration: checked, applied to a copy, validated, re-bound, committed
// into the widget field by field and verified; the live configuration changes only through that commit.
FieldbusAiResult eipAiWrite(EipConfigWidget *widget, const QString &request);

// The request with its operation chosen and its aliases resolved; false with the envelope's fault.
bool eipAiNormalizeWriteRequest(const QJsonObject &request, QJsonObject *normalized, QString *code, QString *message,
                                QString *hint);
// A key anywhere in the value that belongs to the plug-in's own dialogs; *key as written.
bool eipAiFindForeignField(const QJsonValue &value, QString *key);
QString eipAiClassifyError(const QString &text);
// The items of second that first also holds, in second's order, each once.
QStringList eipAiIntersectIds(const QStringList &first, const QStringList &second);
bool eipAiValidateConfig(const QDomDocument &document, const EipEdsLibraryIndex &library, QString *message);
EipEdsLibraryIndex eipAiIndexEdsLibrary(const QList<EipEdsLibraryEntry> &entries);
