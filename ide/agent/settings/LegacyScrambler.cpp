/*
 * Enciphers nothing: it XORs a text's bytes with the repeating pad of the current service settings
 * and writes them as Base64, and decode undoes both.
 */
#include "LegacyScrambler.h"

#include <agent/llm/AiServiceSettings.h>

namespace LegacyScrambler {

QByteArray scramble(const QByteArray &bytes)
{
    const QByteArray pad = AiServiceSettings::current().legacyScrambleLabel;
    QByteArray out = bytes;
    // XOR with the same pad undoes itself, so encode and decode share this loop; an empty pad
    // leaves the bytes unchanged.
    for (int i = 0; i < out.size() && !pad.isEmpty(); ++i)
        out[i] = char(out[i] ^ pad[i % pad.size()]);
    return out;
}

QString encode(const QString &text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return QString();
    return QString::fromLatin1(scramble(bytes).toBase64());
}

QString decode(const QString &text, bool *decoded)
{
    if (decoded)
        *decoded = false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QByteArray bytes = QByteArray::fromBase64(trimmed.toLatin1());
    if (bytes.isEmpty())
        return trimmed;
    const QString plain = QString::fromUtf8(scramble(bytes));
    // Empty output counts as not decoded.
    if (plain.isEmpty())
        return trimmed;
    if (decoded)
        *decoded = true;
    return plain;
}

} // namespace LegacyScrambler
