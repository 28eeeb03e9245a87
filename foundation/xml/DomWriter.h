#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;
class QDomNode;
class QXmlStreamWriter;

// Writes DOM nodes with each element's attributes sorted by name, so one
// document always gives the same bytes.
void writeDomNode(QXmlStreamWriter &writer, const QDomNode &node, bool dropWhitespaceText);
// Some stored forms end with the root element, without the writer's closing line break.
enum class DomEnding { LineBreak, RootElement };
QByteArray serializeDomDocument(const QDomDocument &document, bool autoFormatting,
                                DomEnding ending = DomEnding::LineBreak);
// True only when every byte reached the file; the old file stays on failure.
[[nodiscard]] bool saveDomToFile(const QString &filePath, const QDomDocument &document, bool autoFormatting,
                                 DomEnding ending = DomEnding::LineBreak);
