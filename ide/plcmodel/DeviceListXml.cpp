/*
 * Loads a device list file into flat arrays of text, nodes and attributes and gives read access to
 * them through light element handles. load first tries the strict plain reader, which checks the
 * bytes and then parses in one pass; if that gives up, the DOM parser reads the file and fromDom
 * copies its tree into the same arrays. Both paths add nodes in document order and record where
 * each subtree ends, so a search below an element is a scan over a range of indexes. A handle is a
 * document and a node index, so it must not outlive the document.
 */
#include "DeviceListXml.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <cstring>

namespace {

// A colon is not accepted, though XML allows it in names; such files go to the DOM parser.
bool isAsciiNameStart(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(ushort c)
{
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Bytes the plain reader takes: UTF-8 of characters XML allows, no control character but the line
// feed (a tab or carriage return would need XML's normalisation), and no U+FEFF anywhere: the DOM
// parser takes one for a byte order mark where its pieces of the file meet, and drops it there.
bool plainBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const auto *end = p + bytes.size();
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 high = 0x8080808080808080ULL;
    const uchar *bytewise = p;  // below it, one byte at a time
    while (p < end) {
        // Eight plain ASCII bytes at a time: no high bit, no byte below 0x20, none 0x7F.
        if (p >= bytewise && end - p >= 8) {
            quint64 word;
            // Copied because p may stand at any address, while a quint64 read in place would need
            // alignment.
            memcpy(&word, p, 8);
            // Subtracting 0x20 sets the high bit of a byte below 0x20: 0x0A becomes 0xEA, while
            // 0x41 becomes 0x21. A borrow can mark a neighbour wrongly, but only when some byte
            // really is too low, so the test for zero is exact.
            const quint64 low = (word - ones * 0x20) & ~word & high;
            // The XOR turns a 0x7F byte into 0, and taking one from 0 sets its high bit.
            const quint64 del = ((word ^ (ones * 0x7F)) - ones) & ~(word ^ (ones * 0x7F)) & high;
            if (!(word & high) && !low && !del) {
                p += 8;
                continue;
            }
            // The word holds a line feed, a character outside ASCII or a forbidden byte. Its eight
            // bytes are looked at singly before words are tried again.
            bytewise = p + 8;
        }
        const uchar c = *p;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n') || c == 0x7F)
                return false;
            ++p;
            continue;
        }
        int more = 0;
        uint code = 0;
        // 0xC0 and 0xC1 could only start overlong forms and bytes above 0xF4 only codes beyond
        // U+10FFFF, so they fall through to the rejection.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence takes more + 1 bytes; without this check the loop would read past the end.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 gives 0x03 shifted by six plus 0x29, which
            // is 0xE9.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // The smallest code that needs this many following bytes. E0 80 80 decodes to 0, below
        // 0x800, and is refused as overlong. Surrogates, U+FFFE and U+FFFF are no XML characters.
        const uint least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF
            || code == 0xFFFE || code == 0xFFFF)
            return false;
        p += more + 1;
    }
    return true;
}

// An empty text counts as space too.
bool allSpace(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

// Returns null on failure and then fills *error if one is given; on success *error is left as it
// was.
std::unique_ptr<QDomDocument> loadXmlDocument(const QString &path, QString *error)
{
    // The texts belong to the catalogue, whose translations hold them.
    const auto tr = [](const char *text) { return QCoreApplication::translate("InstructionCatalogue", text); };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("%1 cannot be opened: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return nullptr;
    }
    auto document = std::make_unique<QDomDocument>();
    QString message;
    int line = 0;
    int column = 0;
    if (!document->setContent(&file, &message, &line, &column)) {
        if (error)
            *error = tr("%1 is not well-formed XML: %2 (line %3, column %4)")
                         .arg(QDir::toNativeSeparators(path), message)
                         .arg(line)
                         .arg(column);
        return nullptr;
    }
    return document;
}

// A strict reader of the plain form of XML the device list files have. It gives up (and the DOM parser
// reads the file) on anything outside that form, so it never accepts a file the DOM parser rejects
// and never reads one differently.
class PlainXmlReader
{
public:
    // Reads from the buffer of source, which must outlive the reader. m_text begins with the same
    // characters, so offsets from m_begin hold there too, but its own buffer may move when decoded
    // texts are appended.
    explicit PlainXmlReader(DeviceListXmlDocument &document, const QString &source)
        : m_document(document), m_p(reinterpret_cast<const ushort *>(source.constData())), m_begin(m_p),
          m_end(m_p + source.size())
    {
    }

    // A false result leaves the document half filled, so the caller has to discard it. The order
    // is fixed: declaration, white space and comments, one element, then only white space and
    // comments up to the end.
    bool read()
    {
        // The declaration may be missing, but it can only stand at the very first character.
        if (startsWith("<?xml") && !declaration())
            return false;
        if (!misc())
            return false;
        // A document type or a processing instruction before the root fails here, since no name
        // follows its '<'.
        if (m_p == m_end || *m_p != '<' || m_p + 1 == m_end || !isAsciiNameStart(m_p[1]))
            return false;
        if (!content())
            return false;
        return misc() && m_p == m_end;
    }

private:
    using Kind = DeviceListXmlDocument::Kind;
    using Span = DeviceListXmlDocument::Span;

    bool startsWith(const char *text) const
    {
        const ushort *p = m_p;
        for (; *text; ++text, ++p) {
            if (p == m_end || *p != ushort(uchar(*text)))
                return false;
        }
        return true;
    }
    // Moves only on a full match, so callers can try one text after another from the same place.
    bool skip(const char *text)
    {
        if (!startsWith(text))
            return false;
        m_p += qstrlen(text);
        return true;
    }
    // Returns the number skipped because some callers need at least one. Tabs and carriage returns
    // do not occur: plainBytes has refused them.
    int spaces()
    {
        const ushort *from = m_p;
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n'))
            ++m_p;
        return int(m_p - from);
    }
    // Spans hold offsets, not pointers, so they stay good when m_text grows and moves.
    Span span(const ushort *from, const ushort *to) const { return {int(from - m_begin), int(to - from)}; }
    bool name(Span *out)
    {
        const ushort *from = m_p;
        if (m_p == m_end || !isAsciiNameStart(*m_p))
            return false;
        while (m_p < m_end && isAsciiNameChar(*m_p))
            ++m_p;
        // A name going on with characters of other kinds (a colon, a letter outside ASCII) is left
        // to the DOM parser.
        if (m_p < m_end && *m_p != ' ' && *m_p != '\n' && *m_p != '=' && *m_p != '>' && *m_p != '/'
            && *m_p != '?')
            return false;
        *out = span(from, m_p);
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the last two optional.
    bool declaration()
    {
        // Steps over "<?xml", which read() has already seen.
        m_p += 5;
        if (!spaces() || !pseudoAttribute("version") || !(quotedEquals("1.0")))
            return false;
        // Each further pseudo attribute needs white space before it. Without it the branch is
        // skipped and the final "?>" does not match.
        bool space = spaces() > 0;
        if (space && startsWith("encoding")) {
            // Other encodings are left to the DOM parser, because readPlain has decoded the bytes
            // as UTF-8.
            if (!pseudoAttribute("encoding") || !(quotedEqualsNoCase("UTF-8")))
                return false;
            space = spaces() > 0;
        }
        if (space && startsWith("standalone")) {
            if (!pseudoAttribute("standalone") || !(quotedEquals("yes") || quotedEquals("no")))
                return false;
            spaces();
        }
        return skip("?>");
    }
    bool pseudoAttribute(const char *key)
    {
        if (!skip(key))
            return false;
        spaces();
        if (!skip("="))
            return false;
        spaces();
        return true;
    }
    // Gives the range between the quotes and moves past the closing one. Either kind of quote may
    // open, and the same kind must close.
    bool quoted(const ushort **from, const ushort **to)
    {
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const ushort quote = *m_p++;
        *from = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        if (m_p == m_end)
            return false;
        *to = m_p++;
        return true;
    }
    bool quotedEquals(const char *value)
    {
        // The place is restored on a mismatch, so that declaration() can try "yes" and then "no"
        // on the same value.
        const ushort *save = m_p;
        const ushort *from = nullptr;
        const ushort *to = nullptr;
        if (quoted(&from, &to) && QStringView(from, to) == QLatin1String(value))
            return true;
        m_p = save;
        return false;
    }
    bool quotedEqualsNoCase(const char *value)
    {
        const ushort *from = nullptr;
        const ushort *to = nullptr;
        return quoted(&from, &to) && QStringView(from, to).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
    }

    // White space and comments before or after the document element.
    bool misc()
    {
        for (;;) {
            spaces();
            if (m_p == m_end || !startsWith("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }
    bool comment()
    {
        // Steps over "<!--", which the callers have checked.
        m_p += 4;
        for (; m_p + 1 < m_end; ++m_p) {
            if (m_p[0] == '-' && m_p[1] == '-') {
                if (m_p + 2 < m_end && m_p[2] == '>') {
                    m_p += 3;
                    return true;
                }
                return false;  // "--" inside a comment
            }
        }
        return false;
    }

    // The five predefined entities, appended to *decoded.
    bool reference(QString *decoded)
    {
        // Numeric references such as "&#10;" and entities not listed here make the reader give up.
        // Each text ends in a semicolon, so none is the beginning of another and their order does
        // not matter.
        static const struct
        {
            const char *text;
            char character;
        } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        for (const auto &entity : entities) {
            if (skip(entity.text)) {
                decoded->append(QLatin1Char(entity.character));
                return true;
            }
        }
        return false;
    }
    // A run of characters up to the stop character ('<' for text, the quote for an attribute
    // value), with its references resolved.
    bool characters(ushort stop, Span *out)
    {
        const bool text = stop == '<';
        const ushort *from = m_p;
        // Plain characters are copied in runs, and only once a reference has been met. Text
        // without references never goes through decoded.
        const ushort *run = m_p;  // start of what is not yet in decoded
        QString decoded;
        bool references = false;
        for (;;) {
            // Up to the next character that needs a look: a reference; in text a '>' (of "]]>"); in a
            // value '<' (an error) or a line feed (which XML would normalise).
            if (text) {
                while (m_p < m_end && *m_p != '<' && *m_p != '&' && *m_p != '>')
                    ++m_p;
            } else {
                while (m_p < m_end && *m_p != stop && *m_p != '&' && *m_p != '<' && *m_p != '\n')
                    ++m_p;
            }
            // Stops in front of the stop character or at the end of the file without an error; the
            // callers tell the two apart.
            if (m_p == m_end || *m_p == stop)
                break;
            if (*m_p == '&') {
                decoded.append(reinterpret_cast<const QChar *>(run), int(m_p - run));
                references = true;
                if (!reference(&decoded))
                    return false;
                run = m_p;
                continue;
            }
            // In a value this is '<' or a line feed, in text the end of "]]>", which XML forbids
            // there. The length check keeps the look back inside this run.
            if (!text || (m_p - from >= 2 && m_p[-1] == ']' && m_p[-2] == ']'))
                return false;
            ++m_p;  // a '>' in text
        }
        // The span points straight into the file's own text, so nothing is copied.
        if (!references) {
            *out = span(from, m_p);
            return true;
        }
        decoded.append(reinterpret_cast<const QChar *>(run), int(m_p - run));
        // Decoded texts go after the file's own text.
        QString &all = m_document.m_text;
        *out = {all.size(), decoded.size()};
        // Appended after the span was taken, so that it starts at the old end: with 1000
        // characters in m_text, "a&lt;b" becomes the span 1000, 3.
        all.append(decoded);
        return true;
    }

    // Adds the element and its attributes. parent is -1 for the root; open is the stack of
    // elements whose end tag is still to come.
    bool startTag(int parent, std::vector<int> &open, std::vector<int> &lastChild)
    {
        ++m_p;
        Span tag;
        if (!name(&tag))
            return false;
        auto &nodes = m_document.m_nodes;
        auto &attributes = m_document.m_attributes;
        const int node = m_document.addNode(Kind::Element, tag, parent, lastChild);
        // An element's attributes lie side by side, because no other tag is read before this one
        // is complete. A first index and a count therefore describe them.
        nodes[size_t(node)].firstAttribute = int(attributes.size());
        for (;;) {
            // White space is required before an attribute but not before ">" or "/>", so the gap
            // is only judged further down.
            const int gap = spaces();
            if (m_p == m_end)
                return false;
            const bool empty = skip("/>");
            if (empty || skip(">")) {
                nodes[size_t(node)].attributeCount = int(attributes.size()) - nodes[size_t(node)].firstAttribute;
                // An empty element ends right behind itself. Any other goes on the stack and gets
                // its end from endTag.
                if (empty)
                    nodes[size_t(node)].end = int(nodes.size());
                else
                    open.push_back(node);
                return true;
            }
            DeviceListXmlDocument::Attribute attribute;
            if (!gap || !name(&attribute.name))
                return false;
            spaces();
            if (!skip("="))
                return false;
            spaces();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const ushort quote = *m_p++;
            if (!characters(quote, &attribute.value) || m_p == m_end)
                return false;
            ++m_p;
            // XML forbids the same name twice in one element, so the new name is compared with
            // those already stored for this node.
            const QStringView key = m_document.view(attribute.name);
            for (size_t i = size_t(nodes[size_t(node)].firstAttribute); i < attributes.size(); ++i) {
                if (m_document.view(attributes[i].name) == key)
                    return false;  // twice in one element
            }
            attributes.push_back(attribute);
        }
    }
    bool endTag(std::vector<int> &open)
    {
        m_p += 2;
        Span tag;
        if (!name(&tag))
            return false;
        spaces();
        if (!skip(">"))
            return false;
        auto &nodes = m_document.m_nodes;
        // The end tag must name the innermost open element. The stack is not empty here, since
        // content() only loops while something is open.
        if (m_document.view(tag) != m_document.view(nodes[size_t(open.back())].value))
            return false;
        // Every node added since the start tag lies inside this element. If it is node 3 and holds
        // nodes 4 and 5, its end becomes 6.
        nodes[size_t(open.back())].end = int(nodes.size());
        open.pop_back();
        return true;
    }

    // The document element and everything in it.
    bool content()
    {
        std::vector<int> open;
        std::vector<int> &lastChild = m_lastChild;
        if (!startTag(-1, open, lastChild))
            return false;
        // The root is the first node added, hence index 0. If it is an empty element, nothing is
        // open and the loop does not run.
        m_document.m_root = 0;
        while (!open.empty()) {
            // The file ended with elements still open. Text that runs to the end of the file is
            // caught here on the next round.
            if (m_p == m_end)
                return false;
            if (*m_p != '<') {
                Span text;
                if (!characters('<', &text))
                    return false;
                // White space between tags gets no node, so it does not count as a child.
                if (!allSpace(m_document.view(text)))
                    m_document.addNode(Kind::Text, text, open.back(), lastChild);
                continue;
            }
            if (startsWith("</")) {
                if (!endTag(open))
                    return false;
            } else if (startsWith("<!--")) {
                if (!comment())
                    return false;
                // A comment keeps a place among the children without any text. Text on its two
                // sides stays two nodes, and firstChildIsElement sees the comment.
                m_document.addNode(Kind::Other, Span(), open.back(), lastChild);
            } else if (!startTag(open.back(), open, lastChild)) {
                return false;  // CDATA, a processing instruction or a bad tag
            }
        }
        return true;
    }

    DeviceListXmlDocument &m_document;
    const ushort *m_p;
    const ushort *const m_begin;
    const ushort *const m_end;
    // Runs parallel to the nodes: the index of each one's last child so far, or -1. It lets
    // addNode link a new sibling without walking the list.
    std::vector<int> m_lastChild;
};

int DeviceListXmlDocument::addNode(Kind kind, Span value, int parent, std::vector<int> &lastChild)
{
    const int node = int(m_nodes.size());
    Node added;
    added.kind = kind;
    added.value = value;
    // Right for a node without children; elements get their final end when they are closed.
    added.end = node + 1;
    m_nodes.push_back(added);
    // Must grow with m_nodes, and before the reference below is taken, because growing may move
    // the vector.
    lastChild.push_back(-1);
    if (parent >= 0) {
        int &last = lastChild[size_t(parent)];
        // The first child hangs on its parent, each later one on the sibling before it. If node 0
        // gets 1 and then 4, its firstChild is 1 and the nextSibling of 1 is 4.
        if (last < 0)
            m_nodes[size_t(parent)].firstChild = node;
        else
            m_nodes[size_t(last)].nextSibling = node;
        last = node;
    }
    return node;
}

// Null means that the file is not in the plain form, not that it is broken; load() then turns to
// the DOM parser.
std::unique_ptr<DeviceListXmlDocument> DeviceListXmlDocument::readPlain(const QByteArray &bytes)
{
    if (!plainBytes(bytes))
        return nullptr;
    auto document = std::unique_ptr<DeviceListXmlDocument>(new DeviceListXmlDocument);
    // plainBytes has accepted the bytes, so the conversion meets no bad sequence that it would
    // have to replace.
    const QString source = QString::fromUtf8(bytes);
    document->m_text = source;
    // About one node per 40 bytes in the device list files.
    document->m_nodes.reserve(size_t(bytes.size() / 40));
    // Only a first guess at the size; the vectors grow when a file holds more.
    document->m_attributes.reserve(size_t(bytes.size() / 30));
    PlainXmlReader reader(*document, source);
    if (!reader.read())
        return nullptr;
    return document;
}

std::unique_ptr<DeviceListXmlDocument> DeviceListXmlDocument::fromDom(const QDomDocument &dom)
{
    auto document = std::unique_ptr<DeviceListXmlDocument>(new DeviceListXmlDocument);
    std::vector<int> lastChild;
    // Copies a text to the end of m_text and returns its span, taking the start before the text
    // grows.
    auto append = [&document](const QString &text) {
        const Span added{document->m_text.size(), text.size()};
        document->m_text.append(text);
        return added;
    };
    // Depth first in document order, as the plain reader adds its nodes; only elements have
    // children here, as only they give text to QDomElement::text().
    std::vector<std::pair<QDomNode, int>> stack;
    const QDomElement root = dom.documentElement();
    // A DOM without a root gives a document without nodes.
    if (root.isNull())
        return document;
    stack.emplace_back(root, -1);
    std::vector<int> open;  // elements whose subtree is still being added, with their stack depth
    while (!stack.empty()) {
        const QDomNode node = stack.back().first;
        const int parent = stack.back().second;
        stack.pop_back();
        // A node whose parent is not the innermost open element shows that this element's subtree
        // is complete. Its end is the node count before the new node is added, and several
        // elements may close at once.
        while (!open.empty() && parent != open.back()) {
            document->m_nodes[size_t(open.back())].end = int(document->m_nodes.size());
            open.pop_back();
        }
        if (node.isElement()) {
            const QDomElement element = node.toElement();
            const int added = document->addNode(Kind::Element, append(element.tagName()), parent, lastChild);
            Node &entry = document->m_nodes[size_t(added)];
            entry.firstAttribute = int(document->m_attributes.size());
            const QDomNamedNodeMap attributes = element.attributes();
            for (int i = 0; i < attributes.size(); ++i) {
                const QDomAttr attribute = attributes.item(i).toAttr();
                // Both texts are copied into m_text, so the result no longer needs the DOM tree.
                document->m_attributes.push_back({append(attribute.name()), append(attribute.value())});
            }
            document->m_nodes[size_t(added)].attributeCount = attributes.size();
            open.push_back(added);
            std::vector<QDomNode> children;
            for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
                children.push_back(child);
            // The stack gives back the last node pushed, so the children go on in reverse: a, b, c
            // are pushed as c, b, a and come off in document order.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.emplace_back(*child, added);
        } else if (node.isText() || node.isCDATASection()) {
            document->addNode(Kind::Text, append(node.nodeValue()), parent, lastChild);
        } else {
            // Comments and other nodes only keep their place among the siblings, as in the plain
            // reader.
            document->addNode(Kind::Other, Span(), parent, lastChild);
        }
    }
    // No later node closes the last open elements, so their subtrees reach to the end of the
    // array.
    while (!open.empty()) {
        document->m_nodes[size_t(open.back())].end = int(document->m_nodes.size());
        open.pop_back();
    }
    document->m_root = 0;
    return document;
}

// Null means that both ways failed, with *error filled by loadXmlDocument if given. A file that
// cannot be opened here is tried again there, which is where the message comes from.
std::unique_ptr<DeviceListXmlDocument> DeviceListXmlDocument::load(const QString &path, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto document = readPlain(file.readAll()))
            return document;
    }
    const std::unique_ptr<QDomDocument> dom = loadXmlDocument(path, error);
    return dom ? fromDom(*dom) : nullptr;
}

DeviceListXmlElement DeviceListXmlDocument::documentElement() const
{
    return m_root < 0 ? DeviceListXmlElement() : DeviceListXmlElement(this, m_root);
}

// Nodes lie in document order, so the first hit is the first element in the file; the root itself
// can match.
DeviceListXmlElement DeviceListXmlDocument::firstElementNamed(QLatin1String tag) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].kind == Kind::Element && view(m_nodes[i].value) == tag)
            return DeviceListXmlElement(this, int(i));
    }
    return DeviceListXmlElement();
}

// A template so that Latin-1 and UTF-16 names are compared as they are, without building a
// QString.
template<typename Name>
const DeviceListXmlDocument::Attribute *DeviceListXmlDocument::findAttribute(int node, Name name) const
{
    const Node &entry = m_nodes[size_t(node)];
    for (int i = entry.firstAttribute; i < entry.firstAttribute + entry.attributeCount; ++i) {
        if (view(m_attributes[size_t(i)].name) == name)
            return &m_attributes[size_t(i)];
    }
    return nullptr;
}

// The element at or after node among its siblings, with the tag unless the tag is empty.
int DeviceListXmlDocument::nextElement(int node, QLatin1String tag) const
{
    // Begins with the node passed in, so callers hand over a firstChild or nextSibling. An index
    // of -1 skips the loop and gives -1 back.
    for (; node >= 0; node = m_nodes[size_t(node)].nextSibling) {
        const Node &entry = m_nodes[size_t(node)];
        if (entry.kind == Kind::Element && (tag.isEmpty() || view(entry.value) == tag))
            return node;
    }
    return -1;
}

QString DeviceListXmlElement::tagName() const
{
    return m_document ? m_document->string(m_document->m_nodes[size_t(m_node)].value) : QString();
}

bool DeviceListXmlElement::hasTagName(QLatin1String tag) const
{
    return m_document && m_document->view(m_document->m_nodes[size_t(m_node)].value) == tag;
}

// The default stands in only for a missing attribute; one that is present but empty gives its
// empty value.
QString DeviceListXmlElement::attribute(QLatin1String name, const QString &defaultValue) const
{
    if (!m_document)
        return defaultValue;
    const DeviceListXmlDocument::Attribute *found = m_document->findAttribute(m_node, name);
    return found ? m_document->string(found->value) : defaultValue;
}

QString DeviceListXmlElement::attribute(const QString &name) const
{
    if (!m_document)
        return QString();
    const DeviceListXmlDocument::Attribute *found = m_document->findAttribute(m_node, QStringView(name));
    return found ? m_document->string(found->value) : QString();
}

// The reference points into the document's own text, so nothing is copied and it must not outlive
// the document.
QStringRef DeviceListXmlElement::attributeRef(QLatin1String name) const
{
    if (!m_document)
        return QStringRef();
    const DeviceListXmlDocument::Attribute *found = m_document->findAttribute(m_node, name);
    return found ? QStringRef(&m_document->m_text, found->value.start, found->value.length) : QStringRef();
}

QString DeviceListXmlElement::text() const
{
    if (!m_document)
        return QString();
    // Text nodes are only ever children of elements, so the subtree's text nodes in order are the
    // element's text.
    QString text;
    const auto &nodes = m_document->m_nodes;
    // Starts behind the element and stops at its end, so text at any depth is taken and text of
    // later siblings is not.
    for (int i = m_node + 1; i < nodes[size_t(m_node)].end; ++i) {
        if (nodes[size_t(i)].kind == DeviceListXmlDocument::Kind::Text)
            text.append(m_document->view(nodes[size_t(i)].value));
    }
    return text;
}

// Looks at the very first child node, so text or a comment before the first element gives false.
bool DeviceListXmlElement::firstChildIsElement() const
{
    if (!m_document)
        return false;
    const int child = m_document->m_nodes[size_t(m_node)].firstChild;
    return child >= 0 && m_document->m_nodes[size_t(child)].kind == DeviceListXmlDocument::Kind::Element;
}

DeviceListXmlElement DeviceListXmlElement::firstChildElement() const
{
    // An empty tag matches every element in nextElement.
    return firstChildElement(QLatin1String());
}

DeviceListXmlElement DeviceListXmlElement::firstChildElement(QLatin1String tag) const
{
    if (!m_document)
        return DeviceListXmlElement();
    const int found = m_document->nextElement(m_document->m_nodes[size_t(m_node)].firstChild, tag);
    return found < 0 ? DeviceListXmlElement() : DeviceListXmlElement(m_document, found);
}

DeviceListXmlElement DeviceListXmlElement::nextSiblingElement() const
{
    return nextSiblingElement(QLatin1String());
}

DeviceListXmlElement DeviceListXmlElement::nextSiblingElement(QLatin1String tag) const
{
    if (!m_document)
        return DeviceListXmlElement();
    const int found = m_document->nextElement(m_document->m_nodes[size_t(m_node)].nextSibling, tag);
    return found < 0 ? DeviceListXmlElement() : DeviceListXmlElement(m_document, found);
}

// The element itself is not in the result, but matches nested in other matches are, in document
// order.
std::vector<DeviceListXmlElement> DeviceListXmlElement::descendantsNamed(QLatin1String tag) const
{
    std::vector<DeviceListXmlElement> found;
    if (!m_document)
        return found;
    const auto &nodes = m_document->m_nodes;
    for (int i = m_node + 1; i < nodes[size_t(m_node)].end; ++i) {
        if (nodes[size_t(i)].kind == DeviceListXmlDocument::Kind::Element && m_document->view(nodes[size_t(i)].value) == tag)
            found.push_back(DeviceListXmlElement(m_document, i));
    }
    return found;
}

// Like descendantsNamed but stops at the first match; a null element means there is none.
DeviceListXmlElement DeviceListXmlElement::firstDescendantNamed(QLatin1String tag) const
{
    if (!m_document)
        return DeviceListXmlElement();
    const auto &nodes = m_document->m_nodes;
    for (int i = m_node + 1; i < nodes[size_t(m_node)].end; ++i) {
        if (nodes[size_t(i)].kind == DeviceListXmlDocument::Kind::Element && m_document->view(nodes[size_t(i)].value) == tag)
            return DeviceListXmlElement(m_document, i);
    }
    return DeviceListXmlElement();
}

// Compares two elements and everything below them, and puts the first difference found into
// *difference if given. The two may belong to different documents, so each index is only used with
// its own arrays.
bool DeviceListXmlElement::sameTree(const DeviceListXmlElement &other, QString *difference) const
{
    auto differ = [difference](const QString &what) {
        if (difference)
            *difference = what;
        return false;
    };
    if (isNull() || other.isNull())
        return isNull() == other.isNull() || differ(QStringLiteral("one element is null"));
    const auto &a = *m_document;
    const auto &b = *other.m_document;
    const auto &nodeA = a.m_nodes[size_t(m_node)];
    const auto &nodeB = b.m_nodes[size_t(other.m_node)];
    const QString where = tagName();
    if (tagName() != other.tagName())
        return differ(QStringLiteral("tag %1 against %2").arg(where, other.tagName()));
    // With equal counts and no name twice in an element, looking up this side's attributes in the
    // other is enough. Their order does not matter.
    if (nodeA.attributeCount != nodeB.attributeCount)
        return differ(QStringLiteral("%1: attribute count").arg(where));
    for (int i = 0; i < nodeA.attributeCount; ++i) {
        const auto &attribute = a.m_attributes[size_t(nodeA.firstAttribute + i)];
        const auto *match = b.findAttribute<QStringView>(other.m_node, a.view(attribute.name));
        if (!match || b.view(match->value) != a.view(attribute.value))
            return differ(QStringLiteral("%1: attribute %2").arg(where, a.string(attribute.name)));
    }
    int childA = nodeA.firstChild;
    int childB = nodeB.firstChild;
    // Walks both child lists in step. Children that are neither text nor element are compared by
    // kind alone.
    for (; childA >= 0 && childB >= 0;
         childA = a.m_nodes[size_t(childA)].nextSibling, childB = b.m_nodes[size_t(childB)].nextSibling) {
        const auto &entryA = a.m_nodes[size_t(childA)];
        const auto &entryB = b.m_nodes[size_t(childB)];
        if (entryA.kind != entryB.kind)
            return differ(QStringLiteral("%1: kind of a child node").arg(where));
        if (entryA.kind == DeviceListXmlDocument::Kind::Text && a.view(entryA.value) != b.view(entryB.value))
            return differ(QStringLiteral("%1: text \"%2\" against \"%3\"")
                              .arg(where, a.string(entryA.value), b.string(entryB.value)));
        // The inner call has already filled *difference, so its message is kept.
        if (entryA.kind == DeviceListXmlDocument::Kind::Element
            && !DeviceListXmlElement(&a, childA).sameTree(DeviceListXmlElement(&b, childB), difference))
            return false;
    }
    // One list ran out before the other.
    if (childA >= 0 || childB >= 0)
        return differ(QStringLiteral("%1: number of child nodes").arg(where));
    return true;
}
