#include "DomReader.h"

#include <QDomDocument>
#include <QTextCodec>

namespace {

bool fail(const QString &text, qint64 atLine, qint64 atColumn, QString *error, int *line, int *column)
{
    if (error)
        *error = text;
    if (line)
        *line = int(atLine);
    if (column)
        *column = int(atColumn);
    return false;
}

// The encoding the DOM parser starts with: a byte order mark or the first
// character '<' in UTF-16 or UTF-32, else UTF-8.
int startingMib(const QByteArray &bytes)
{
    const auto at = [&bytes](int i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0x100; };
    if ((at(0) == 0 && at(1) == 0 && at(2) == 0xfe && at(3) == 0xff)
        || (at(0) == 0xff && at(1) == 0xfe && at(2) == 0 && at(3) == 0))
        return 1017; // UTF-32 with its mark
    if (at(0) == 0x3c && at(1) == 0 && at(2) == 0 && at(3) == 0)
        return 1019; // UTF-32LE
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == 0x3c)
        return 1018; // UTF-32BE
    if ((at(0) == 0xfe && at(1) == 0xff) || (at(0) == 0xff && at(1) == 0xfe))
        return 1015; // UTF-16 with its mark
    if (at(0) == 0x3c && at(1) == 0)
        return 1014; // UTF-16LE
    if (at(0) == 0 && at(1) == 0x3c)
        return 1013; // UTF-16BE
    return 106; // UTF-8
}

// The encoding an XML declaration names, as the DOM parser finds it.
QString declaredEncoding(const QString &text)
{
    if (!text.startsWith(QLatin1String("<?xml")))
        return QString();
    const int end = text.indexOf(QLatin1Char('>'));
    int at = text.indexOf(QLatin1String("encoding"));
    if (end < 0 || at < 0 || at >= end)
        return QString();
    while (at < end && text.at(at) != QLatin1Char('"') && text.at(at) != QLatin1Char('\''))
        ++at;
    const int from = at + 1;
    for (at = from; at < end && text.at(at) != QLatin1Char('"') && text.at(at) != QLatin1Char('\''); ++at) {
    }
    return from < end ? text.mid(from, at - from) : QString();
}

// The characters the DOM parser reads from bytes: the pass must count the
// elements of the same text, whatever encoding the file names.
QString decodedAsTheDomReadsIt(const QByteArray &bytes)
{
    const QTextCodec *starting = QTextCodec::codecForMib(startingMib(bytes));
    const QString text = starting->toUnicode(bytes);
    const QString named = declaredEncoding(text.left(256));
    const QTextCodec *declared = named.isEmpty() ? nullptr : QTextCodec::codecForName(named.toLatin1());
    if (!declared || declared->mibEnum() == starting->mibEnum())
        return text;
    return declared->toUnicode(bytes);
}

// Walks the markup of an XML text counting open elements; comments, CDATA,
// processing instructions, the document type and quoted attribute values
// open none. A file the DOM refuses may be counted too deep, never too shallow.
class MarkupDepth
{
public:
    explicit MarkupDepth(const QString &text) : m_text(text) {}

    // The position just after the first start tag past limit, or -1.
    int firstPast(int limit)
    {
        int depth = 0;
        while (m_at < m_text.size()) {
            if (m_text.at(m_at) != QLatin1Char('<')) {
                ++m_at;
            } else if (skipPast(QStringLiteral("<!--"), QStringLiteral("-->"))
                       || skipPast(QStringLiteral("<![CDATA["), QStringLiteral("]]>"))
                       || skipPast(QStringLiteral("<?"), QStringLiteral("?>"))) {
            } else if (startsWith(QStringLiteral("<!"))) {
                skipDeclaration();
            } else if (startsWith(QStringLiteral("</"))) {
                --depth;
                skipTag();
            } else if (!skipTag() && ++depth > limit) {
                return m_at;
            }
        }
        return -1;
    }

private:
    bool startsWith(const QString &opening) const { return QStringRef(&m_text, m_at, m_text.size() - m_at).startsWith(opening); }

    bool skipPast(const QString &opening, const QString &closing)
    {
        if (!startsWith(opening))
            return false;
        const int end = m_text.indexOf(closing, m_at + opening.size());
        m_at = end < 0 ? m_text.size() : end + closing.size();
        return true;
    }

    void skipQuoted()
    {
        const int end = m_text.indexOf(m_text.at(m_at), m_at + 1);
        m_at = end < 0 ? m_text.size() : end + 1;
    }

    // Moves past the tag's '>'; true when the tag closes itself.
    bool skipTag()
    {
        for (++m_at; m_at < m_text.size();) {
            const QChar c = m_text.at(m_at);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                skipQuoted();
            } else if (c == QLatin1Char('>')) {
                ++m_at;
                return m_text.at(m_at - 2) == QLatin1Char('/');
            } else {
                ++m_at;
            }
        }
        return false;
    }

    // A declaration such as the document type, with its internal subset.
    void skipDeclaration()
    {
        int brackets = 0;
        for (m_at += 2; m_at < m_text.size();) {
            const QChar c = m_text.at(m_at);
            if (skipPast(QStringLiteral("<!--"), QStringLiteral("-->")) || skipPast(QStringLiteral("<?"), QStringLiteral("?>")))
                continue;
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                skipQuoted();
                continue;
            }
            ++m_at;
            if (c == QLatin1Char('['))
                ++brackets;
            else if (c == QLatin1Char(']'))
                --brackets;
            else if (c == QLatin1Char('>') && brackets <= 0)
                return;
        }
    }

    const QString &m_text;
    int m_at = 0;
};

} // namespace

bool setBoundedDomContent(QDomDocument &document, const QByteArray &bytes, QString *error, int *line, int *column)
{
    const QString text = decodedAsTheDomReadsIt(bytes);
    const int past = MarkupDepth(text).firstPast(kMaxXmlDepth);
    if (past >= 0) {
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), past - 1) + 1;
        return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth),
                    QStringRef(&text, 0, past).count(QLatin1Char('\n')) + 1, past - lineStart, error, line, column);
    }
    if (document.setContent(text, false, error, line, column))
        return true;
    // What the parser built up to the error is no document.
    document = QDomDocument();
    return false;
}
