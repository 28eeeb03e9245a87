/*
 * Walks JSON text once without building values and reports how much of a cut-off object can be
 * kept and what closes it. PlainReader moves a single position forward through the text, and its
 * methods pass Done, Cut or Stray up unchanged, so the first trouble ends the reading. closing()
 * drives the reader over the top-level members, noting the position after each complete one, and
 * treats an "elements" array specially. closedObject() turns that result into text, while
 * endsCut() is a separate, cruder scan that only tracks strings and bracket depth.
 */
#include <agent/util/PlainJsonPrefix.h>

namespace {

// Cut means the text ended while still valid so far and can be salvaged; Stray means it broke the
// accepted grammar, which makes closing() give up altogether.
enum class Read { Done, Cut, Stray };

// Deeper nesting is left to the tolerant scanner, which the strict parser's own limit would send it to anyway.
constexpr int kMaxDepth = 256;
// Integers up to 15 digits convert to the same number whichever parser reads them.
constexpr int kMaxIntegerDigits = 15;

bool isJsonSpace(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

bool isPlainStringChar(ushort c)
{
    // The mask matches 0xD800 to 0xDFFF, so both surrogate halves leave the fast run and get their
    // pairing checked in string().
    return c >= 0x20 && c != '"' && c != '\\' && (c & 0xf800) != 0xd800;
}

bool isHexDigit(ushort c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Strict JSON with the values read, never built. Cut is said only at the end of the text.
class PlainReader
{
public:
    // Keeps a reference to the text, which must outlive the reader and any key taken from it.
    PlainReader(const QString &text, int position) : m_text(text), m_pos(position) {}

    int position() const { return m_pos; }

    bool at(ushort c)
    {
        skipSpace();
        return !atEnd() && current() == c;
    }

    bool atEndAfterSpace()
    {
        skipSpace();
        return atEnd();
    }

    // From the opening character through the closing one; item reads one item.
    template <typename Item>
    Read items(ushort close, const Item &item)
    {
        ++m_pos;
        for (bool first = true;; first = false) {
            skipSpace();
            if (atEnd())
                return Read::Cut;
            // The closing character is looked for before the comma, and after a comma an item must
            // follow. So "[1,]" strays: value() meets "]" where a number should start.
            if (current() == close) {
                ++m_pos;
                return Read::Done;
            }
            if (!first) {
                if (current() != ',')
                    return Read::Stray;
                ++m_pos;
            }
            const Read read = item();
            if (read != Read::Done)
                return read;
        }
    }

    // A member's key and colon; key is the raw text between the quotes.
    Read key(QStringRef *key)
    {
        skipSpace();
        if (atEnd())
            return Read::Cut;
        if (current() != '"')
            return Read::Stray;
        const Read read = string(key);
        if (read != Read::Done)
            return read;
        skipSpace();
        if (atEnd())
            return Read::Cut;
        if (current() != ':')
            return Read::Stray;
        ++m_pos;
        return Read::Done;
    }

    Read value(int depth)
    {
        skipSpace();
        if (atEnd())
            return Read::Cut;
        switch (current()) {
        case '"': return string(nullptr);
        // The limit is tested before descending, which also bounds the recursion. closing() passes
        // depth 1 for member values because the outer object is already open.
        case '{': return depth < kMaxDepth ? object(depth + 1) : Read::Stray;
        case '[': return depth < kMaxDepth ? array(depth + 1) : Read::Stray;
        case 't': return literal(QLatin1String("true"));
        case 'f': return literal(QLatin1String("false"));
        case 'n': return literal(QLatin1String("null"));
        default: return number();
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    ushort current() const { return m_text.at(m_pos).unicode(); }

    void skipSpace()
    {
        while (!atEnd() && isJsonSpace(current()))
            ++m_pos;
    }

    Read object(int depth)
    {
        return items('}', [&] {
            const Read read = key(nullptr);
            return read == Read::Done ? value(depth) : read;
        });
    }

    Read array(int depth)
    {
        return items(']', [&] { return value(depth); });
    }

    Read string(QStringRef *raw)
    {
        const int start = ++m_pos;
        const QChar *const data = m_text.constData();
        const int size = m_text.size();
        for (; m_pos < size; ++m_pos) {
            // Most characters of a string need no look: past them in one run.
            while (m_pos < size && isPlainStringChar(data[m_pos].unicode()))
                ++m_pos;
            if (m_pos >= size)
                break;
            const QChar c = data[m_pos];
            if (c == QLatin1Char('"')) {
                // The key is a view into the text with its escapes left undecoded.
                if (raw)
                    *raw = m_text.midRef(start, m_pos - start);
                ++m_pos;
                return Read::Done;
            }
            if (c.unicode() < 0x20 || c.isLowSurrogate())
                return Read::Stray;
            if (c.isHighSurrogate()) {
                if (m_pos + 1 >= m_text.size())
                    return Read::Cut;
                if (!m_text.at(++m_pos).isLowSurrogate())
                    return Read::Stray;
            } else if (c == QLatin1Char('\\')) {
                // escape() stops on the last character of the escape; the loop's own increment
                // steps past it.
                const Read read = escape();
                if (read != Read::Done)
                    return read;
            }
        }
        return Read::Cut;
    }

    // At the backslash; leaves the position on the escape's last character.
    Read escape()
    {
        if (++m_pos >= m_text.size())
            return Read::Cut;
        switch (current()) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': return Read::Done;
        case 'u': break;
        default: return Read::Stray;
        }
        for (int k = 0; k < 4; ++k) {
            if (++m_pos >= m_text.size())
                return Read::Cut;
            if (!isHexDigit(current()))
                return Read::Stray;
        }
        return Read::Done;
    }

    Read number()
    {
        // A number that runs up to the end of the text counts as complete, except after a bare "-"
        // or ".". So {"a":12 is kept whole and closed as {"a":12}.
        if (current() == '-' && ++m_pos >= m_text.size())
            return Read::Cut;
        if (current() == '0') {
            // Digits after a leading zero are not consumed, so in "012" the caller meets "1" where
            // a comma or bracket belongs and strays.
            ++m_pos;
        } else {
            const int start = m_pos;
            while (!atEnd() && isDigit(current()))
                ++m_pos;
            if (m_pos == start || m_pos - start > kMaxIntegerDigits)
                return Read::Stray;
        }
        if (!atEnd() && current() == '.') {
            if (++m_pos >= m_text.size())
                return Read::Cut;
            const int start = m_pos;
            while (!atEnd() && isDigit(current()))
                ++m_pos;
            if (m_pos == start)
                return Read::Stray;
        }
        if (!atEnd() && (current() == 'e' || current() == 'E'))
            return Read::Stray;
        return Read::Done;
    }

    Read literal(QLatin1String word)
    {
        const int left = m_text.size() - m_pos;
        // Compares as many characters as are left, up to the whole word: "tr" at the end of the
        // text passes here and is Cut below, while "trx" is Stray.
        if (m_text.midRef(m_pos, word.size()) != word.left(qMin(left, word.size())))
            return Read::Stray;
        if (left < word.size()) {
            m_pos = m_text.size();
            return Read::Cut;
        }
        m_pos += word.size();
        return Read::Done;
    }

    const QString &m_text;
    int m_pos = 0;
};

} // namespace

namespace PlainJsonPrefix {

// Brackets inside strings don't count, and a backslash skips the character after it, so an escaped
// quote doesn't end the string. Kinds of bracket are not told apart: "{]" balances to zero.
bool endsCut(const QString &text)
{
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return inString || depth > 0;
}

Closing closing(const QString &text, int position, const ElementObserver *observer)
{
    Closing closing;
    if (position < 0 || position >= text.size() || text.at(position) != QLatin1Char('{'))
        return closing;
    ElementSpans found;
    PlainReader reader(text, position);
    // Starts just after the brace, so an object cut inside its first member closes as "{}". It
    // moves only after a complete member, which leaves a trailing comma out: {"a":1,"b":tr keeps 6
    // characters and becomes {"a":1}.
    int kept = position + 1;
    int keptInElements = -1;
    const Read read = reader.items('}', [&] {
        QStringRef key;
        Read member = reader.key(&key);
        if (member != Read::Done)
            return member;
        // Keys are compared raw, so an escaped spelling of "elements" would be missed; any key
        // with a backslash is left to the tolerant scanner.
        if (key.contains(QLatin1Char('\\')))
            return Read::Stray;
        if (key == QLatin1String("elements") && reader.at('[')) {
            // The tolerant scanner keeps the complete objects of a cut "elements" array.
            found = ElementSpans();
            found.open = reader.position();
            if (observer)
                observer->opened(found.open);
            // Starts just after the bracket, so an array cut before its first complete object
            // closes as an empty one.
            int lastElement = reader.position() + 1;
            member = reader.items(']', [&] {
                // Tested before the brace check, which would otherwise report a text that ends
                // here as Stray and lose the salvage.
                if (reader.atEndAfterSpace())
                    return Read::Cut;
                if (!reader.at('{'))
                    return Read::Stray;
                const int start = reader.position();
                const Read element = reader.value(1);
                if (element == Read::Done) {
                    lastElement = reader.position();
                    found.starts.append(start);
                    found.ends.append(lastElement);
                    // The observer hears of elements before the rest is read, so it may have been
                    // told of some even when the text strays later and kept stays -1.
                    if (observer)
                        observer->element(start, lastElement);
                }
                return element;
            });
            if (member == Read::Cut)
                keptInElements = lastElement;
        } else {
            member = reader.value(1);
        }
        if (member == Read::Done)
            kept = reader.position();
        return member;
    });
    switch (read) {
    case Read::Done: closing.kept = reader.position() - position; break;
    case Read::Cut:
        // For {"elements":[{"a":1},{"b" the first object spans 13 to 20, so 20 characters are kept
        // and "]}" gives {"elements":[{"a":1}]}. Spans are filled in this case alone.
        if (keptInElements >= 0) {
            closing.kept = keptInElements - position;
            closing.tail = QLatin1String("]}");
            closing.spans = found;
        } else {
            closing.kept = kept - position;
            closing.tail = QLatin1String("}");
        }
        break;
    case Read::Stray: break;
    }
    return closing;
}

QString closedObject(const QString &text, int position)
{
    // A negative kept becomes a null string; a complete object gets an empty tail and comes out
    // unchanged, without whatever follows it.
    const Closing closed = closing(text, position);
    return closed.kept < 0 ? QString() : text.mid(position, closed.kept) + closed.tail;
}

} // namespace PlainJsonPrefix
