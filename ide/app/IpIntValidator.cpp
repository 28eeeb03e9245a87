#include "IpIntValidator.h"

namespace {
constexpr int kMaxParts = 4;
constexpr int kMaxPartLength = 3;
constexpr int kMaxOctet = 255;

bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

IpIntValidator::IpIntValidator(QObject *parent)
    : QValidator(parent)
{
    setProperty("acceptedText", tr("an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10"));
}

QValidator::State IpIntValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    const QStringList parts = input.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() > kMaxParts)
        return Invalid;
    bool complete = parts.size() == kMaxParts;
    for (const QString &part : parts) {
        complete = complete && !part.isEmpty();
        // A leading zero is read as another number by some readers: "01" is refused, not guessed.
        if (!isDigits(part) || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return Invalid;
        // Long runs of digits overflow toInt and fail the range test too.
        bool ok = true;
        if (!part.isEmpty() && (part.toInt(&ok) > kMaxOctet || !ok))
            return Invalid;
    }
    // "192.168.0" and "1..2.3" may still become an address, but are none.
    return complete ? Acceptable : Intermediate;
}

void IpIntValidator::fixup(QString &input) const
{
    if (input.isEmpty())
        return;
    QStringList parts = input.split(QLatin1Char('.'), Qt::KeepEmptyParts).mid(0, kMaxParts);

    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > kMaxPartLength) {
            parts[i].truncate(kMaxPartLength);
            parts = parts.mid(0, i + 1);
            break;
        }
    }
    for (QString &part : parts) {
        int end = 0;
        while (end < part.size() && part.at(end) >= QLatin1Char('0') && part.at(end) <= QLatin1Char('9'))
            ++end;
        part.truncate(end);
    }
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].toInt() > kMaxOctet) {
            while (parts[i].toInt() > kMaxOctet)
                parts[i].chop(1);
            parts = parts.mid(0, i + 1);
            break;
        }
    }
    const int firstEmpty = parts.indexOf(QString());
    if (firstEmpty >= 0)
        parts = parts.mid(0, firstEmpty + 1);
    input = parts.join(QLatin1Char('.'));
}
