/*
 * Copies a message one UTF-16 unit at a time, escaping what could break a log line.
 */
#include "LogText.h"

QString logText(const QString &message)
{
    QString text;
    text.reserve(message.size());
    for (const QChar c : message) {
        const ushort code = c.unicode();
        // A carriage return is no break here: it falls to the last branch and becomes \x0D.
        if (code == '\n')
            text += QLatin1Char('\n') + QLatin1String(kLogContinuation);
        else if (code == '\t' || (code >= 0x20 && code < 0x7F) || (code > 0x9F && code != 0x2028 && code != 0x2029))
            text += c;
        else
            text += (code < 0x100 ? QLatin1String("\\x") : QLatin1String("\\u"))
                + QString::number(code, 16).toUpper().rightJustified(code < 0x100 ? 2 : 4, QLatin1Char('0'));
    }
    return text;
}
