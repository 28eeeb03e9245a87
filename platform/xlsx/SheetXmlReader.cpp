#include "SheetXmlReader.h"

#include "Worksheet.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <cstring>
#include <vector>

namespace QXlsx {

namespace {

// "AB12" -> (12, 28); (0, 0) when the text is no cell reference.
QPair<int, int> parseCellRef(const QString &ref)
{
    int column = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const QChar c = ref[i].toUpper();
        if (c < 'A' || c > 'Z' || column > 16384)
            return {0, 0};
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    if (!ok || column == 0 || row < 1)
        return {0, 0};
    return {row, column};
}

// A value without a type of its own: a number when it reads as one.
QVariant numberOrText(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

// A cell outside the sheet, or empty and of the default look, is not kept.
void storeCell(Worksheet *sheet, int row, int column, const QVariant &value, int style, const QList<Format> &formats)
{
    const Format format = style >= 0 && style < formats.size() ? formats[style] : Format();
    if (row >= 1 && column >= 1 && (value.isValid() || !format.isDefault()))
        sheet->write(row, column, value, format);
}

// ---------------------------------------------------------------- the plain reader

// One attribute or text of the part, as bytes of the part.
struct Span
{
    const char *data = nullptr;
    int size = 0;
    bool is(const char *text) const
    {
        const int n = int(std::strlen(text));
        return size == n && std::memcmp(data, text, size_t(n)) == 0;
    }
    bool operator==(const Span &other) const
    {
        return size == other.size && std::memcmp(data, other.data, size_t(size)) == 0;
    }
};

Span localName(const Span &name)
{
    const char *colon = static_cast<const char *>(std::memchr(name.data, ':', size_t(name.size)));
    return colon ? Span{colon + 1, int(name.data + name.size - colon - 1)} : name;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// QString::toInt of the text, without building the string for plain digits.
int toInt(const Span &text, bool *ok)
{
    if (text.size >= 1 && text.size <= 9) {
        int value = 0;
        int i = 0;
        for (; i < text.size && text.data[i] >= '0' && text.data[i] <= '9'; ++i)
            value = value * 10 + (text.data[i] - '0');
        if (i == text.size) {
            *ok = true;
            return value;
        }
    }
    return QString::fromLatin1(text.data, text.size).toInt(ok);
}

QPair<int, int> parseCellRef(const Span &ref)
{
    int column = 0;
    int i = 0;
    for (; i < ref.size && isNameStart(ref.data[i]) && ref.data[i] != '_'; ++i) {
        const char c = ref.data[i] >= 'a' ? char(ref.data[i] - 'a' + 'A') : ref.data[i];
        if (column > 16384)
            return {0, 0};
        column = column * 26 + (c - 'A' + 1);
    }
    bool ok = false;
    const int row = toInt(Span{ref.data + i, ref.size - i}, &ok);
    if (!ok || column == 0 || row < 1)
        return {0, 0};
    return {row, column};
}

class PlainScanner
{
public:
    PlainScanner(const QByteArray &data) : p(data.constData()), end(data.constData() + data.size()) {}

    struct Cell
    {
        int row;
        int column;
        QVariant value;
        int style;
    };

    // False for anything outside the plain form; the cells are then incomplete.
    bool run(const QStringList &strings, std::vector<Cell> *cells);

private:
    struct Attribute
    {
        Span name;
        Span value;       // the raw text, or decoded when it held entities
        QByteArray decoded;
    };
    struct Element
    {
        Span name;
        int prefixes; // the count of declared prefixes when it opened
    };

    void skipBlanks()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    // Skips blanks; true when the character c follows them.
    bool skipBlanksTo(char c)
    {
        skipBlanks();
        return p < end && *p == c;
    }
    // After an attribute's name: blanks, '=', blanks and the opening quote, which is returned.
    bool valueStart(char *quote)
    {
        if (!skipBlanksTo('='))
            return false;
        ++p;
        skipBlanks();
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        *quote = *p++;
        return true;
    }
    bool text(QByteArray *out);
    bool entity(QByteArray *out);
    bool name(Span *out, bool prefixAllowed);
    bool startTag(Span *elementName, QVarLengthArray<Attribute, 8> *attributes, bool *empty);
    bool endTag(const Span &expected);
    bool declaration();
    bool prefixDeclared(const Span &prefix) const;
    static Span attribute(const QVarLengthArray<Attribute, 8> &attributes, const char *name);

    const char *p;
    const char *end;
    std::vector<Element> stack;
    std::vector<Span> declared;
};

// Character data up to the next '<', entities decoded.
bool PlainScanner::text(QByteArray *out)
{
    const char *start = p;
    while (p < end && *p != '<') {
        if (*p == '&') {
            if (out)
                out->append(start, int(p - start));
            if (!entity(out))
                return false;
            start = p;
            continue;
        }
        if (*p == '>' && p - start >= 2 && p[-1] == ']' && p[-2] == ']')
            return false;
        ++p;
    }
    if (out)
        out->append(start, int(p - start));
    return true;
}

bool PlainScanner::entity(QByteArray *out)
{
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(qMin<qint64>(end - p, 12))));
    if (!semicolon)
        return false;
    const Span body{p + 1, int(semicolon - p - 1)};
    char decoded = 0;
    if (body.is("lt")) {
        decoded = '<';
    } else if (body.is("gt")) {
        decoded = '>';
    } else if (body.is("amp")) {
        decoded = '&';
    } else if (body.is("quot")) {
        decoded = '"';
    } else if (body.is("apos")) {
        decoded = '\'';
    } else if (body.size >= 2 && body.data[0] == '#') {
        const bool hex = body.data[1] == 'x';
        uint code = 0;
        int digits = 0;
        for (int i = hex ? 2 : 1; i < body.size; ++i, ++digits) {
            const char c = body.data[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || code > 0xFFFF)
                return false;
            code = code * (hex ? 16 : 10) + uint(digit);
        }
        // Only the ASCII characters XML allows; others go to the general reader.
        if (digits == 0 || code >= 0x80 || (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD))
            return false;
        decoded = char(code);
    } else {
        return false;
    }
    if (out)
        out->append(decoded);
    p = semicolon + 1;
    return true;
}

bool PlainScanner::name(Span *out, bool prefixAllowed)
{
    const char *start = p;
    if (p >= end || !isNameStart(*p))
        return false;
    bool colon = false;
    while (p < end && (isNameChar(*p) || *p == ':')) {
        if (*p == ':') {
            if (!prefixAllowed || colon || p == start || p + 1 >= end || !isNameStart(p[1]))
                return false;
            colon = true;
        }
        ++p;
    }
    *out = Span{start, int(p - start)};
    return true;
}

bool PlainScanner::prefixDeclared(const Span &prefix) const
{
    if (prefix.is("xml") || prefix.is("xmlns"))
        return true;
    for (const Span &known : declared) {
        if (known == prefix)
            return true;
    }
    return false;
}

// After the '<': the element's name and attributes, and whether it closes itself.
bool PlainScanner::startTag(Span *elementName, QVarLengthArray<Attribute, 8> *attributes, bool *empty)
{
    if (!name(elementName, false))
        return false;
    attributes->clear();
    QVarLengthArray<Span, 8> prefixed;
    for (;;) {
        const char *before = p;
        skipBlanks();
        if (p >= end)
            return false;
        if (*p == '>' || (*p == '/' && p + 1 < end && p[1] == '>')) {
            *empty = *p == '/';
            p += *empty ? 2 : 1;
            break;
        }
        if (p == before)
            return false; // attributes are separated by blanks
        Attribute attribute;
        if (!name(&attribute.name, true))
            return false;
        char quote = 0;
        if (!valueStart(&quote))
            return false;
        const char *first = p;
        const char *start = p;
        bool decoded = false;
        while (p < end && *p != quote) {
            // A literal blank other than space is normalised by XML; leave that to the general reader.
            if (*p == '<' || *p == '\t' || *p == '\n' || *p == '\r')
                return false;
            if (*p == '&') {
                attribute.decoded.append(start, int(p - start));
                if (!entity(&attribute.decoded))
                    return false;
                decoded = true;
                start = p;
                continue;
            }
            ++p;
        }
        if (p >= end)
            return false;
        if (decoded) {
            attribute.decoded.append(start, int(p - start));
            attribute.value = Span{attribute.decoded.constData(), attribute.decoded.size()};
        } else {
            attribute.value = Span{first, int(p - first)};
        }
        ++p;
        const Span local = localName(attribute.name);
        for (const Attribute &other : *attributes) {
            // The same name, or the same local name under two prefixes (which may name one namespace).
            if (other.name == attribute.name
                || (local.size != attribute.name.size && localName(other.name).size != other.name.size
                    && localName(other.name) == local))
                return false;
        }
        const char *colon = static_cast<const char *>(std::memchr(attribute.name.data, ':', size_t(attribute.name.size)));
        if (colon) {
            const Span prefix{attribute.name.data, int(colon - attribute.name.data)};
            if (prefix.is("xmlns"))
                declared.push_back(Span{colon + 1, int(attribute.name.data + attribute.name.size - colon - 1)});
            else
                prefixed.append(prefix);
        }
        attributes->append(attribute);
    }
    for (const Span &prefix : prefixed) {
        if (!prefixDeclared(prefix))
            return false;
    }
    return true;
}

// After the "</".
bool PlainScanner::endTag(const Span &expected)
{
    Span closing;
    if (!name(&closing, false) || !(closing == expected) || !skipBlanksTo('>'))
        return false;
    ++p;
    return true;
}

// The XML declaration, when the part starts with one: version 1.0, no other encoding than UTF-8.
bool PlainScanner::declaration()
{
    if (end - p < 5 || std::memcmp(p, "<?xml", 5) != 0 || (end - p > 5 && !isSpace(p[5])))
        return true;
    p += 5;
    // version, then encoding and standalone when present, in this order.
    int next = 0;
    for (;;) {
        const char *before = p;
        skipBlanks();
        if (end - p >= 2 && p[0] == '?' && p[1] == '>') {
            p += 2;
            return next > 0;
        }
        Span key;
        char quote = 0;
        if (p == before || !name(&key, false) || !valueStart(&quote))
            return false;
        const char *start = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end)
            return false;
        const Span value{start, int(p - start)};
        ++p;
        const int index = key.is("version") ? 0 : key.is("encoding") ? 1 : key.is("standalone") ? 2 : -1;
        if (index < next || (next == 0 && index != 0))
            return false;
        next = index + 1;
        if ((index == 0 && !value.is("1.0"))
            || (index == 1 && QByteArray(value.data, value.size).toLower() != "utf-8")
            || (index == 2 && !value.is("yes") && !value.is("no")))
            return false;
    }
}

Span PlainScanner::attribute(const QVarLengthArray<Attribute, 8> &attributes, const char *name)
{
    for (const Attribute &a : attributes) {
        if (a.name.is(name))
            return a.value;
    }
    return Span{"", 0};
}

bool PlainScanner::run(const QStringList &strings, std::vector<Cell> *cells)
{
    for (const char *c = p; c < end; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        // A carriage return is turned into a line feed by XML; that too is left to the general reader.
        if (u >= 0x80 || (u < 0x20 && u != '\t' && u != '\n'))
            return false;
    }
    if (!declaration())
        return false;
    bool rootSeen = false;
    int row = 0;
    int column = 0;
    // The cell being read: the depth of its element, or -1 outside a cell.
    int cellDepth = -1;
    int cellStyle = 0;
    enum { Shared, Inline, Text, Flag, Other } cellType = Other;
    QByteArray valueText;
    bool hasValue = false;
    bool inValue = false;
    // An inline string: the depth of its <is>, of a phonetic run in it, and whether a <t> is open.
    int inlineDepth = -1;
    int phoneticDepth = -1;
    bool inInlineText = false;
    QByteArray inlineText;
    bool hasInline = false;
    QVarLengthArray<Attribute, 8> attributes;

    auto finishCell = [&] {
        QVariant value;
        if (cellType == Shared) {
            bool ok = false;
            const int index = toInt(Span{valueText.constData(), valueText.size()}, &ok);
            if (ok && index >= 0 && index < strings.size())
                value = strings[index];
        } else if (cellType == Inline) {
            if (hasInline)
                value = QString::fromLatin1(inlineText);
        } else if (cellType == Text) {
            if (hasValue)
                value = QString::fromLatin1(valueText);
        } else if (cellType == Flag) {
            if (hasValue)
                value = valueText.trimmed() == "1";
        } else if (hasValue) {
            value = numberOrText(QString::fromLatin1(valueText));
        }
        cells->push_back(Cell{row, column, value, cellStyle});
        cellDepth = -1;
    };

    while (p < end) {
        if (*p != '<') {
            QByteArray *target = inValue ? &valueText : inInlineText ? &inlineText : nullptr;
            const char *start = p;
            if (!text(target))
                return false;
            if (stack.empty()) {
                for (const char *c = start; c < p; ++c) {
                    if (!isSpace(*c))
                        return false;
                }
            }
            continue;
        }
        if (p + 1 >= end)
            return false;
        if (p[1] == '/') {
            if (stack.empty())
                return false;
            p += 2;
            if (!endTag(stack.back().name))
                return false;
            declared.resize(size_t(stack.back().prefixes));
            stack.pop_back();
            const int depth = int(stack.size());
            if (inValue && depth == cellDepth + 1)
                inValue = false;
            if (depth == phoneticDepth)
                phoneticDepth = -1;
            else if (inInlineText && phoneticDepth < 0)
                inInlineText = false;
            if (depth == inlineDepth) {
                inlineDepth = -1;
                hasInline = true;
            }
            if (cellDepth >= 0 && depth == cellDepth)
                finishCell();
            continue;
        }
        if (p[1] == '!' || p[1] == '?')
            return false; // comments, sections, declarations, instructions
        if (inValue || inInlineText)
            return false; // an element inside <v> or <t> is an error for the general reader
        if (stack.empty() && rootSeen)
            return false;
        ++p;
        Span elementName;
        bool empty = false;
        const int prefixesBefore = int(declared.size());
        if (!startTag(&elementName, &attributes, &empty))
            return false;
        rootSeen = true;
        const int depth = int(stack.size());
        if (inlineDepth >= 0) {
            // In an inline string the texts count, but not those of phonetic runs.
            if (phoneticDepth < 0 && elementName.is("t")) {
                inInlineText = !empty;
            } else if (phoneticDepth < 0 && elementName.is("rPh") && !empty) {
                phoneticDepth = depth;
            }
        } else if (cellDepth >= 0) {
            // Children of a cell: <v> and <is> count, others are skipped.
            if (depth == cellDepth + 1 && elementName.is("v")) {
                valueText.resize(0);
                hasValue = true;
                inValue = !empty;
            } else if (depth == cellDepth + 1 && elementName.is("is")) {
                inlineText.resize(0);
                if (empty)
                    hasInline = true;
                else
                    inlineDepth = depth;
            }
        } else if (elementName.is("row")) {
            bool ok = false;
            const int r = toInt(attribute(attributes, "r"), &ok);
            row = r > 0 ? r : row + 1;
            column = 0;
        } else if (elementName.is("c")) {
            const QPair<int, int> ref = parseCellRef(attribute(attributes, "r"));
            if (ref.first > 0) {
                row = ref.first;
                column = ref.second;
            } else {
                ++column;
            }
            const Span type = attribute(attributes, "t");
            cellType = type.is("s") ? Shared
                : type.is("inlineStr") ? Inline
                : type.is("str") || type.is("e") ? Text
                : type.is("b") ? Flag
                                 : Other;
            bool ok = false;
            cellStyle = toInt(attribute(attributes, "s"), &ok);
            valueText.resize(0);
            hasValue = false;
            inlineText.resize(0);
            hasInline = false;
            cellDepth = depth;
            if (empty)
                finishCell();
        }
        if (empty)
            declared.resize(size_t(prefixesBefore));
        else
            stack.push_back(Element{elementName, prefixesBefore});
    }
    return rootSeen && stack.empty();
}

} // namespace

bool SheetXmlReader::read(const QByteArray &data, const QStringList &strings, const QList<Format> &formats,
                          Worksheet *sheet)
{
    return readPlain(data, strings, formats, sheet) || readGeneral(data, strings, formats, sheet);
}

bool SheetXmlReader::readPlain(const QByteArray &data, const QStringList &strings, const QList<Format> &formats,
                               Worksheet *sheet)
{
    std::vector<PlainScanner::Cell> cells;
    cells.reserve(size_t(data.size() / 32));
    PlainScanner scanner(data);
    if (!scanner.run(strings, &cells))
        return false;
    for (const PlainScanner::Cell &cell : cells)
        storeCell(sheet, cell.row, cell.column, cell.value, cell.style, formats);
    return true;
}

bool SheetXmlReader::readGeneral(const QByteArray &data, const QStringList &strings, const QList<Format> &formats,
                                 Worksheet *sheet)
{
    QXmlStreamReader xml(data);
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value("r").toInt();
            row = r > 0 ? r : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QPair<int, int> ref = parseCellRef(attributes.value("r").toString());
        if (ref.first > 0) {
            row = ref.first;
            column = ref.second;
        } else {
            ++column;
        }
        const QString type = attributes.value("t").toString();
        const int style = attributes.value("s").toInt();
        QString valueText;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                valueText = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = readStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        QVariant value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = valueText.toInt(&ok);
            if (ok && index >= 0 && index < strings.size())
                value = strings[index];
        } else if (type == QLatin1String("inlineStr")) {
            if (hasInline)
                value = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            if (hasValue)
                value = valueText;
        } else if (type == QLatin1String("b")) {
            if (hasValue)
                value = valueText.trimmed() == QLatin1String("1");
        } else if (hasValue) {
            value = numberOrText(valueText);
        }
        storeCell(sheet, row, column, value, style, formats);
    }
    return !xml.hasError();
}

QString SheetXmlReader::readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

} // namespace QXlsx
