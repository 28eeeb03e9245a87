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

// Whether an entity's value, as its declaration leaves it, holds markup: a
// '<', or a character reference to '<' or to '&' (which makes the next
// reference of the replacement text). The DOM parser reads an entity's
// replacement text as content, so its elements, balanced or not, would open
// levels that no count of the file's own tags sees.
bool holdsMarkup(const QStringRef &value)
{
    if (value.contains(QLatin1Char('<')))
        return true;
    for (int at = value.indexOf(QLatin1String("&#")); at >= 0; at = value.indexOf(QLatin1String("&#"), at + 2)) {
        const bool hex = at + 2 < value.size() && value.at(at + 2).toLower() == QLatin1Char('x');
        const int from = at + (hex ? 3 : 2);
        int end = from;
        while (end < value.size() && value.at(end).isLetterOrNumber())
            ++end;
        bool ok = false;
        const uint code = value.mid(from, end - from).toUInt(&ok, hex ? 16 : 10);
        if (ok && (code == '<' || code == '&'))
            return true;
    }
    return false;
}

// Walks the markup of an XML text counting open elements; comments, CDATA,
// processing instructions, the document type and quoted attribute values
// open none. A file the DOM refuses may be counted too deep, never too shallow.
// An entity declared to hold markup is refused, as it opens elements at each
// reference.
class MarkupDepth
{
public:
    explicit MarkupDepth(const QString &text) : m_text(text) {}

    // The position of the first start tag past limit or of the first entity
    // declaration holding markup, or -1; reason() then says which.
    int firstRefused(int limit)
    {
        int depth = 0;
        while (m_at < m_text.size()) {
            if (m_text.at(m_at) != QLatin1Char('<')) {
                ++m_at;
            } else if (skipPast(QStringLiteral("<!--"), QStringLiteral("-->"))
                       || skipPast(QStringLiteral("<![CDATA["), QStringLiteral("]]>"))
                       || skipPast(QStringLiteral("<?"), QStringLiteral("?>"))) {
            } else if (startsWith(QStringLiteral("<!"))) {
                if (!skipDeclaration())
                    return m_at;
            } else if (startsWith(QStringLiteral("</"))) {
                --depth;
                skipTag();
            } else if (!skipTag() && ++depth > limit) {
                m_reason = QStringLiteral("elements nested deeper than %1 levels").arg(limit);
                return m_at;
            }
        }
        return -1;
    }

    QString reason() const { return m_reason; }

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

    // The name an entity declaration starting at m_at declares.
    QString declaredEntityName() const
    {
        int at = m_at + int(qstrlen("<!ENTITY"));
        while (at < m_text.size() && (m_text.at(at).isSpace() || m_text.at(at) == QLatin1Char('%')))
            ++at;
        const int from = at;
        while (at < m_text.size() && !m_text.at(at).isSpace() && m_text.at(at) != QLatin1Char('"')
               && m_text.at(at) != QLatin1Char('\'') && m_text.at(at) != QLatin1Char('>'))
            ++at;
        return m_text.mid(from, at - from);
    }

    // Moves past a declaration such as the document type, with its internal
    // subset; false, left at the entity declaration, when an entity it
    // declares holds markup.
    bool skipDeclaration()
    {
        const QString entityOpening = QStringLiteral("<!ENTITY");
        int brackets = 0;
        int entity = startsWith(entityOpening) ? m_at : -1; // where the entity declaration walked starts
        for (m_at += 2; m_at < m_text.size();) {
            if (startsWith(entityOpening)) {
                entity = m_at;
                m_at += entityOpening.size();
                continue;
            }
            if (skipPast(QStringLiteral("<!--"), QStringLiteral("-->")) || skipPast(QStringLiteral("<?"), QStringLiteral("?>")))
                continue;
            const QChar c = m_text.at(m_at);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const int from = m_at + 1;
                skipQuoted();
                if (entity >= 0 && holdsMarkup(QStringRef(&m_text, from, qMax(0, m_at - 1 - from)))) {
                    m_at = entity;
                    m_reason = QStringLiteral("the entity \"%1\" holds markup; only entities of text are read")
                                   .arg(declaredEntityName());
                    return false;
                }
                continue;
            }
            ++m_at;
            if (c == QLatin1Char('[')) {
                ++brackets;
            } else if (c == QLatin1Char(']')) {
                --brackets;
            } else if (c == QLatin1Char('>')) {
                entity = -1;
                if (brackets <= 0)
                    return true;
            }
        }
        return true;
    }

    const QString &m_text;
    int m_at = 0;
    QString m_reason;
};

} // namespace

bool setBoundedDomContent(QDomDocument &document, const QByteArray &bytes, QString *error, int *line, int *column)
{
    const QString text = decodedAsTheDomReadsIt(bytes);
    MarkupDepth markup(text);
    const int past = markup.firstRefused(kMaxXmlDepth);
    if (past >= 0) {
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), past - 1) + 1;
        return fail(markup.reason(), QStringRef(&text, 0, past).count(QLatin1Char('\n')) + 1, past - lineStart, error, line, column);
    }
    if (document.setContent(text, false, error, line, column))
        return true;
    // What the parser built up to the error is no document.
    document = QDomDocument();
    return false;
}
