/*
 * Reads JSON that may be cut short or loosely punctuated, by recursive descent, and turns raw
 * string text into its characters. parseValue picks a parser by the first character; objects and
 * arrays call back into it for their contents, use nextItem to step from one to the next, and
 * count their depth with enter and Leave. All of them share one position that only moves forward
 * and is not put back after a failure inside a value.
 */
#include <agent/util/TolerantJsonScanner.h>

#include <agent/AgentV2Util.h>

#include <QLocale>

void TolerantJsonScanner::skipSpace()
{
    // isSpace follows Unicode, so blanks that strict JSON would reject, such as a no-break space,
    // are skipped as well.
    while (!atEnd() && current().isSpace())
        ++m_pos;
}

// Commas are passed over like blanks, so "[1,,2,]" and "[1 2]" both read as 1 and 2. On Item the
// position is at the first character of the item, on Closed it is already behind the bracket.
TolerantJsonScanner::Next TolerantJsonScanner::nextItem(QChar close)
{
    for (;;) {
        skipSpace();
        if (atEnd())
            return Next::TextEnded;
        if (current() == close) {
            ++m_pos;
            return Next::Closed;
        }
        if (current() != QLatin1Char(','))
            return Next::Item;
        ++m_pos;
    }
}

bool TolerantJsonScanner::enter()
{
    if (m_depth >= kMaxDepth)
        return false;
    ++m_depth;
    return true;
}

// On failure neither the position nor raw changes.
bool TolerantJsonScanner::readRawString(QString *raw)
{
    // Found first and copied once: screen texts run to megabytes.
    for (int end = m_pos; end < m_text.size(); ++end) {
        const QChar c = m_text.at(end);
        if (c == QLatin1Char('\\')) {
            if (end + 1 >= m_text.size())
                return false;
            // Steps over the escaped character, so a quote after a backslash does not end the
            // string, while the quote after a double backslash does.
            ++end;
        } else if (c == QLatin1Char('"')) {
            *raw = m_text.mid(m_pos, end - m_pos);
            m_pos = end + 1;
            return true;
        }
    }
    return false;
}

// Without out the value is only checked and passed over. A nested object that fails is not handed
// out, not even in part: in {"a":1,"b":{"c":2 the outer object keeps only "a".
bool TolerantJsonScanner::parseValue(QJsonValue *out)
{
    skipSpace();
    if (atEnd())
        return false;
    const QChar c = current();
    if (c == QLatin1Char('"')) {
        QString text;
        if (!parseString(&text))
            return false;
        if (out)
            *out = text;
        return true;
    }
    if (c == QLatin1Char('{')) {
        QJsonObject object;
        if (!parseObject(&object))
            return false;
        if (out)
            *out = object;
        return true;
    }
    if (c == QLatin1Char('[')) {
        QJsonArray array;
        if (!parseArray(&array))
            return false;
        if (out)
            *out = array;
        return true;
    }
    // The order works because a literal that does not match leaves the position at the start of
    // the value for parseNumber.
    return parseLiteral(out) || parseNumber(out);
}

// Without an opening brace, or with the nesting too deep, out is left untouched. If a key occurs
// twice, the later value replaces the earlier one.
bool TolerantJsonScanner::parseObject(QJsonObject *out, bool lenientElements)
{
    skipSpace();
    if (atEnd() || current() != QLatin1Char('{') || !enter())
        return false;
    // Created only after enter() has succeeded, so each way out lowers the depth once. Otherwise
    // objects side by side would add up to the limit.
    const Leave leave{m_depth};
    ++m_pos;
    QJsonObject built;
    const auto finish = [&](bool complete) {
        if (out)
            *out = built;
        return complete;
    };
    for (;;) {
        const Next next = nextItem(QLatin1Char('}'));
        if (next != Next::Item)
            return finish(next == Next::Closed);
        if (current() != QLatin1Char('"'))
            return finish(false);
        ++m_pos;
        QString rawKey;
        if (!readRawString(&rawKey))
            return finish(false);
        const QString key = AgentV2Util::unescapeJsonString(rawKey);
        skipSpace();
        if (atEnd() || current() != QLatin1Char(':'))
            return finish(false);
        ++m_pos;
        skipSpace();
        // The result of parseElementArray is ignored on purpose of keeping its elements:
        // {"elements":[{"id":1},{"id": still stores the first object, and the next round of the
        // loop finds the end of the text and reports the object as incomplete. The flag is not
        // passed down, so it applies to this object's own key only.
        if (lenientElements && key == QLatin1String("elements") && !atEnd() && current() == QLatin1Char('[')) {
            QJsonArray elements;
            parseElementArray(&elements);
            built.insert(key, elements);
            continue;
        }
        QJsonValue value;
        if (!parseValue(&value))
            return finish(false);
        built.insert(key, value);
    }
}

// An entry that is not an object ends the reading with false, like a cut; the objects before it
// are still handed out.
bool TolerantJsonScanner::parseElementArray(QJsonArray *out)
{
    skipSpace();
    if (atEnd() || current() != QLatin1Char('[') || !enter())
        return false;
    const Leave leave{m_depth};
    ++m_pos;
    QJsonArray built;
    const auto finish = [&](bool complete) {
        if (out)
            *out = built;
        return complete;
    };
    for (;;) {
        const Next next = nextItem(QLatin1Char(']'));
        if (next != Next::Item)
            return finish(next == Next::Closed);
        if (current() != QLatin1Char('{'))
            return finish(false);
        QJsonObject element;
        if (!parseObject(&element))
            return finish(false);
        built.append(element);
    }
}

// All or nothing, in contrast to parseElementArray: "[1,2" fails and leaves out untouched.
bool TolerantJsonScanner::parseArray(QJsonArray *out)
{
    skipSpace();
    if (atEnd() || current() != QLatin1Char('[') || !enter())
        return false;
    const Leave leave{m_depth};
    ++m_pos;
    QJsonArray built;
    for (;;) {
        const Next next = nextItem(QLatin1Char(']'));
        if (next == Next::TextEnded)
            return false;
        if (next == Next::Closed) {
            if (out)
                *out = built;
            return true;
        }
        QJsonValue value;
        if (!parseValue(&value))
            return false;
        built.append(value);
    }
}

bool TolerantJsonScanner::parseString(QString *out)
{
    skipSpace();
    if (atEnd() || current() != QLatin1Char('"'))
        return false;
    ++m_pos;
    QString raw;
    if (!readRawString(&raw))
        return false;
    if (out)
        *out = AgentV2Util::unescapeJsonString(raw);
    return true;
}

bool TolerantJsonScanner::parseLiteral(QJsonValue *out)
{
    skipSpace();
    // Near the end of the text midRef gives a shorter piece, which then simply does not match.
    const auto literal = [&](const char *word, const QJsonValue &value) {
        const QLatin1String text(word);
        if (m_text.midRef(m_pos, text.size()) != text)
            return false;
        m_pos += text.size();
        if (out)
            *out = value;
        return true;
    };
    return literal("true", true) || literal("false", false) || literal("null", QJsonValue::Null);
}

bool TolerantJsonScanner::parseNumber(QJsonValue *out)
{
    skipSpace();
    if (atEnd())
        return false;
    const int start = m_pos;
    if (current() == QLatin1Char('-')) {
        ++m_pos;
        if (atEnd())
            return false;
    }
    bool digitSeen = false;
    while (!atEnd()) {
        const QChar c = current();
        // A minus inside a number is accepted only directly after the exponent letter: "1e-5" is
        // one number, but "1-5" stops after the 1.
        const bool exponentSign = c == QLatin1Char('-') && m_pos > start
                                  && (m_text.at(m_pos - 1) == QLatin1Char('e') || m_text.at(m_pos - 1) == QLatin1Char('E'));
        if (c.isDigit() && c.unicode() < 128)
            digitSeen = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char('e') && c != QLatin1Char('E') && c != QLatin1Char('+')
                 && !exponentSign)
            break;
        ++m_pos;
    }
    if (!digitSeen)
        return false;
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the system language is.
    const double number = QLocale::c().toDouble(m_text.midRef(start, m_pos - start), &ok);
    if (!ok)
        return false;
    if (out)
        *out = number;
    return true;
}

namespace AgentV2Util {

namespace {

int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Lenient: an escape it does not know gives the character itself, so \q becomes q. Text without a
// backslash is returned as it is.
QString unescapeJsonString(const QString &raw)
{
    if (!raw.contains(QLatin1Char('\\')))
        return raw;
    QString text;
    text.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            text += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 'b': text += QChar(8); break;
        case 'f': text += QChar(12); break;
        case 'n': text += QChar(10); break;
        case 'r': text += QChar(13); break;
        case 't': text += QChar(9); break;
        case 'u': {
            int unit = 0;
            for (int k = 1; k <= 4 && unit >= 0; ++k) {
                const int digit = i + k < raw.size() ? hexDigitValue(raw.at(i + k)) : -1;
                unit = digit < 0 ? -1 : unit * 16 + digit;
            }
            if (unit >= 0) {
                text += QChar(ushort(unit));
                i += 4;
            } else {
                text += next;
            }
            break;
        }
        default: text += next; break;
        }
    }
    return text;
}

} // namespace AgentV2Util
