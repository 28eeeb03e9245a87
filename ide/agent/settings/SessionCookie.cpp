/*
 * Digs a positive user id out of a cookie: decodes it, decodes the field between its first two
 * bars, and reads the integer behind the last id marker, giving 0 when a step fails.
 */
#include "SessionCookie.h"

#include <QByteArray>

namespace {

QByteArray padded(QByteArray bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.append('=');
    return bytes;
}

} // namespace

int sessionCookieUserId(const QString &cookie)
{
    const QByteArray raw = cookie.trimmed().toLatin1();
    if (raw.isEmpty())
        return 0;
    const QByteArray decoded = QByteArray::fromBase64(padded(raw));
    if (decoded.isEmpty())
        return 0;
    const int first = decoded.indexOf('|');
    const int second = first < 0 ? -1 : decoded.indexOf('|', first + 1);
    if (second < 0)
        return 0;
    QByteArray field = decoded.mid(first + 1, second - first - 1);
    // The field uses the URL alphabet, which fromBase64 does not read by default.
    field.replace('-', '+').replace('_', '/');
    const QByteArray record = QByteArray::fromBase64(padded(field));
    if (record.isEmpty())
        return 0;
    static const QByteArray marker("\x02" "id" "\x03" "int", 7);
    const int at = record.lastIndexOf(marker);
    if (at < 0)
        return 0;
    int p = at + marker.size();
    const int end = record.size();
    if (p >= end)
        return 0;
    if (quint8(record.at(p)) == 0x04) {
        if (p + 1 >= end)
            return 0;
        p += 2;
    }
    if (p >= end)
        return 0;
    if (quint8(record.at(p)) == 0x00)
        ++p;
    if (p >= end)
        return 0;
    quint64 number = 0;
    const qint8 head = qint8(record.at(p));
    if (head >= 0) {
        number = quint64(head);
    } else {
        // A negative head counts the big-endian bytes that follow: 0xFE is -2, so 0x07 0xD0 gives
        // 2000.
        const int n = -head;
        if (n < 1 || n > 8 || p + n >= end)
            return 0;
        for (int i = 1; i <= n; ++i)
            number = (number << 8) | quint8(record.at(p + i));
    }
    // The lowest bit marks a negative number; 2000 is halved to the id 1000.
    if (number & 1)
        return 0;
    const quint64 id = number >> 1;
    return id >= 1 && id <= 2147483647u ? int(id) : 0;
}
