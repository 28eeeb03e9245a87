/*
 * Turns configuration text into numbers: one shared walker strips the quotes, splits at commas and
 * white space and emits each value, while the two public parsers add the limit and the element
 * type.
 */
#include "HexList.h"

#include <foundation/modbus/ModbusAscii.h>

#include <cctype>
#include <cstring>

int hexDigitValue(char c)
{
    return ModbusWire::asciiHexValue(c);
}

namespace {

bool isSeparator(char c)
{
    return c == ',' || std::isspace(static_cast<unsigned char>(c));
}

// Walks the numbers of the list; each must stay at or below `limit`.
template <typename Out>
bool parseList(const char *text, quint32 limit, Out emit)
{
    if (!text || !*text)
        return false;
    QByteArray s(text);
    if (s.startsWith('"'))
        s.remove(0, 1);
    if (s.endsWith('"'))
        s.chop(1);
    s = s.trimmed();
    // A single character is refused, so "5" fails while "05" and "5," both give the value 5.
    if (s.size() < 2)
        return false;
    int count = 0;
    int i = 0;
    while (i < s.size()) {
        if (isSeparator(s[i])) {
            ++i;
            continue;
        }
        if (hexDigitValue(s[i]) < 0)
            return false;
        quint32 value = 0;
        while (i < s.size() && hexDigitValue(s[i]) >= 0) {
            // Tested before the multiplication so that the result stays within the limit. With
            // 0xFF, "1FF" has reached 0x1F at its third digit, which is above 0xF, and is refused.
            if (value > (limit >> 4))
                return false;
            value = value * 16 + quint32(hexDigitValue(s[i]));
            ++i;
        }
        emit(value);
        ++count;
    }
    return count > 0;
}

} // namespace

bool parseHexWordList(const char *text, QVector<quint16> *out)
{
    if (!out)
        return false;
    // Collected apart so that the caller's list stays unchanged when a later number fails.
    QVector<quint16> values;
    if (!parseList(text, 0xFFFF, [&values](quint32 v) { values.append(quint16(v)); }))
        return false;
    *out = values;
    return true;
}

bool parseHexByteList(const char *text, QByteArray *out)
{
    if (!out)
        return false;
    QByteArray values;
    if (!parseList(text, 0xFF, [&values](quint32 v) { values.append(char(v)); }))
        return false;
    *out = values;
    return true;
}
