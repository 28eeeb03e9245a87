#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;
class QDomNode;
class QXmlStreamWriter;

// Writes DOM nodes with each element's attributes sorted by name, so one
// document always gives the same bytes.
void writeDomNode(QXmlStreamWriter &writer, const QDomNode &node, bool dropWhitespaceText);
QByteArray serializeDomDocument(const QDomDocument &document, bool autoFormatting);
// True only when every byte reached the file; the old file stays on failure.
bool saveDomToFile(const QString &filePath, const QDomDocument &document, bool autoFormatting);
