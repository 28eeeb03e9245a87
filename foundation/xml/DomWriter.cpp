/*
 * Turns a DOM tree into bytes through QXmlStreamWriter. serializeDomDocument walks the top-level
 * nodes and hands each to writeDomNode, which calls itself for the children of an element;
 * saveDomToFile passes the finished bytes to writeFileBytes. Whether blank layout text is kept
 * follows from the formatting flag.
 */
#include "DomWriter.h"

#include <foundation/files/FileBytes.h>

#include <QDomDocument>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

bool hasElementChild(const QDomNode &node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            return true;
    }
    return false;
}

} // namespace

void writeDomNode(QXmlStreamWriter &writer, const QDomNode &node, bool dropWhitespaceText)
{
    // Kinds without a branch here, a document type among them, write nothing. A CDATA section also
    // answers true to isText, so its branch must come before the text branch or it would be
    // written as escaped characters.
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        const QDomNamedNodeMap attributes = element.attributes();
        QStringList names;
        for (int i = 0; i < attributes.count(); ++i)
            names.append(attributes.item(i).nodeName());
        // The order is by character code, so capitals come first: Z stands before y.
        std::sort(names.begin(), names.end());
        for (const QString &name : names)
            writer.writeAttribute(name, element.attribute(name));
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeDomNode(writer, child, dropWhitespaceText);
        writer.writeEndElement();
    } else if (node.isCDATASection()) {
        writer.writeCDATA(node.nodeValue());
    } else if (node.isText()) {
        const QString value = node.nodeValue();
        // Blank text counts as layout only beside an element: the blanks in <t>  </t> are content
        // and stay.
        if (dropWhitespaceText && value.trimmed().isEmpty() && node.parentNode().isElement()
            && hasElementChild(node.parentNode()))
            return;
        writer.writeCharacters(value);
    } else if (node.isComment()) {
        writer.writeComment(node.nodeValue());
    } else if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        writer.writeProcessingInstruction(pi.target(), pi.data());
    }
}

QByteArray serializeDomDocument(const QDomDocument &document, bool autoFormatting, DomEnding ending)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(autoFormatting);
    writer.writeStartDocument();
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // The declaration is written by writeStartDocument; a second one would
        // make the output unreadable.
        if (node.isProcessingInstruction()
            && node.toProcessingInstruction().target().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            continue;
        writeDomNode(writer, node, !autoFormatting);
    }
    writer.writeEndDocument();
    // writeEndDocument closes the output with one line break; only that byte is cut.
    if (ending == DomEnding::RootElement && bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

bool saveDomToFile(const QString &filePath, const QDomDocument &document, bool autoFormatting, DomEnding ending)
{
    return writeFileBytes(filePath, serializeDomDocument(document, autoFormatting, ending));
}
