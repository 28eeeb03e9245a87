#pragma once

#include <QSet>
#include <QString>

class QDomDocument;
class QDomElement;

// Small readers and finders over the configuration document the assistant's write edits as a copy.

// Number of data items of one direction of a Connection element (output: originator to target).
int eipAiDataSetCount(const QDomElement &connection, bool output);
// "connection:O|I:item" for every data item of the device's connections.
QSet<QString> eipAiConnectionBindingKeys(const QDomElement &device);
int eipAiCountDevices(const QDomElement &devices);
// Four dot-separated decimal numbers 0 to 255 written without leading zeros, signs or blanks.
bool eipAiIsCanonicalIpv4(const QString &text);
// Empty, an M address, a D address or a range of two D addresses.
bool eipAiIsMappingAddress(const QString &text);
QDomElement eipAiEnsureChild(QDomDocument &document, QDomElement &parent, const QString &tagName);
// The Device of "device:%1" as its uniqueId text is stored; null when none.
QDomElement eipAiFindDevice(const QDomDocument &document, const QString &elementId);
// The Connection whose elementId is the key, or one without elementId at that position; null when none.
QDomElement eipAiFindConnection(const QDomElement &device, const QString &connectionKey);
// The document parsed again from its text: a copy that shares nothing with it; null when the text does not parse.
QDomDocument eipAiCloneDocument(const QDomDocument &document);
