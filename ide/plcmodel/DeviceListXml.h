#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringRef>

#include <memory>
#include <vector>

class DeviceListXmlDocument;
class QByteArray;
class QDomDocument;

// Null, with the reason in *error when given, when the file cannot be opened or is not well-formed.
std::unique_ptr<QDomDocument> loadXmlDocument(const QString &path, QString *error = nullptr);

// An element of a device list file, with what QDomElement gives the readers of those files.
class DeviceListXmlElement
{
public:
    DeviceListXmlElement() = default;

    bool isNull() const { return !m_document; }
    QString tagName() const;
    bool hasTagName(QLatin1String tag) const;
    // The attribute's value, or defaultValue when the element has no such attribute.
    QString attribute(QLatin1String name, const QString &defaultValue = QString()) const;
    QString attribute(const QString &name) const;
    // The value without a copy; null when absent.
    QStringRef attributeRef(QLatin1String name) const;
    // Every descendant text, whitespace-only text left out: what QDomElement::text() gives.
    QString text() const;
    // Whether the element's first child node (comments included) is an element.
    bool firstChildIsElement() const;

    DeviceListXmlElement firstChildElement() const;
    DeviceListXmlElement firstChildElement(QLatin1String tag) const;
    DeviceListXmlElement nextSiblingElement() const;
    DeviceListXmlElement nextSiblingElement(QLatin1String tag) const;
    // The descendants with the tag, in document order, and the first of them.
    std::vector<DeviceListXmlElement> descendantsNamed(QLatin1String tag) const;
    DeviceListXmlElement firstDescendantNamed(QLatin1String tag) const;

    // The same tag, attributes (in any order), child nodes and texts: how the tests compare readers.
    bool sameTree(const DeviceListXmlElement &other, QString *difference) const;

private:
    friend class DeviceListXmlDocument;
    DeviceListXmlElement(const DeviceListXmlDocument *document, int node) : m_document(document), m_node(node) {}

    const DeviceListXmlDocument *m_document = nullptr;
    int m_node = -1;
};

// One file of the device list folder (the instruction catalogue, a device description) read into a
// compact tree. Plain files are read by a reader of its own; files with anything else (a document
// type, character or other entity references, CDATA, processing instructions, another encoding,
// tabs or carriage returns) and files that are not well-formed go through the DOM parser, so what is
// read and every error text are the DOM parser's.
class DeviceListXmlDocument
{
public:
    // Null, with the reason in *error when given, when the file cannot be opened or is not
    // well-formed.
    static std::unique_ptr<DeviceListXmlDocument> load(const QString &path, QString *error = nullptr);
    // The plain reader alone: null for bytes it leaves to the DOM parser.
    static std::unique_ptr<DeviceListXmlDocument> readPlain(const QByteArray &bytes);
    static std::unique_ptr<DeviceListXmlDocument> fromDom(const QDomDocument &document);

    DeviceListXmlElement documentElement() const;
    // The first element with the tag in document order, the document element included.
    DeviceListXmlElement firstElementNamed(QLatin1String tag) const;

private:
    friend class DeviceListXmlElement;
    friend class PlainXmlReader;

    enum class Kind : quint8 { Element, Text, Other };
    // A piece of m_text.
    struct Span
    {
        int start = 0;
        int length = 0;
    };
    struct Node
    {
        Kind kind = Kind::Other;
        int firstChild = -1;
        int nextSibling = -1;
        int end = 0;  // one past the last node of an element's subtree
        Span value;   // an element's tag, a text's text
        int firstAttribute = 0;
        int attributeCount = 0;
    };
    struct Attribute
    {
        Span name;
        Span value;
    };

    QStringView view(Span span) const { return QStringView(m_text).mid(span.start, span.length); }
    QString string(Span span) const { return m_text.mid(span.start, span.length); }
    template<typename Name>
    const Attribute *findAttribute(int node, Name name) const;
    int nextElement(int node, QLatin1String tag) const;
    int addNode(Kind kind, Span value, int parent, std::vector<int> &lastChild);

    QString m_text;
    std::vector<Node> m_nodes;
    std::vector<Attribute> m_attributes;
    int m_root = -1;
};
