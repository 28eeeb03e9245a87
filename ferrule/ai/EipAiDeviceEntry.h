#pragma once

#include <ferrule/ai/EipAiEdsLibrary.h>

#include <QHash>
#include <QJsonObject>
#include <QString>

class EipDeviceItem;
class QDomDocument;
class QDomElement;
struct EipConnectionTemplate;

using EipEdsLibraryIndex = QHash<QString, EipEdsLibraryEntry>;
using EipLiveDeviceMap = QHash<int, EipDeviceItem *>;

// Applies one device entry of the assistant's write to a Device element of the configuration copy. Full-entry mode
// resets what the entry leaves out; patch mode changes only what it names. False with the first fault's text (and,
// for keying and connection faults, error metadata); the copy may then be half edited.
bool eipAiApplyDeviceEntry(QDomDocument &document, QDomElement &device, const QJsonObject &entry, bool fullEntry,
                           const EipEdsLibraryIndex &library, const EipLiveDeviceMap &liveDevices, QString *error,
                           QJsonObject *errorMetadata);
// The library entry an entry names by eds_key, or by catalog name and version.
bool eipAiResolveEdsEntry(const QJsonObject &entry, const EipEdsLibraryIndex &library, EipEdsLibraryEntry *result,
                          QString *error);
// A device without connections gets its default template's; always true.
bool eipAiEnsureDefaultConnection(QDomDocument &document, QDomElement &device, const EipDeviceItem *edsContext);
// Drops the mapping entries of connections that are gone and marks the device for automatic mapping.
void eipAiRefreshDeviceMapping(QDomDocument &document, QDomElement &device);
void eipAiWriteTemplateConnection(QDomDocument &document, QDomElement &connection, const EipDeviceItem *edsContext,
                                  const EipConnectionTemplate &connectionTemplate);
// A template lookup's failure as one text: code, message and hint.
QString eipAiTemplateFailureText(const QString &code, const QString &message, const QString &hint);
