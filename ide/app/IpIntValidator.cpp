/*
 * Judges IPv4 text through EntryRules while it is typed, and cuts malformed text back to its
 * usable beginning in fixup.
 */
#include "IpIntValidator.h"

#include <foundation/entry/EntryRules.h>

namespace {
constexpr int kMaxParts = 4;
constexpr int kMaxPartLength = 3;
constexpr int kMaxOctet = 255;
} // namespace

IpIntValidator::IpIntValidator(QObject *parent)
    : QValidator(parent)
{
    setProperty("acceptedText", tr("an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10"));
}

QValidator::State IpIntValidator::validate(QString &input, int &) const
{
    // The cast needs ipEntryState to number its results in the order of QValidator::State.
    return static_cast<State>(EntryRules::ipEntryState(input));
}

void IpIntValidator::fixup(QString &input) const
{
    if (input.isEmpty())
        return;
    QStringList parts = input.split(QLatin1Char('.'), Qt::KeepEmptyParts).mid(0, kMaxParts);

    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > kMaxPartLength) {
            parts[i].truncate(kMaxPartLength);
            // What follows an overlong part is dropped: 1234.5 becomes 123.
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
            // Digits are taken off the end until the part fits, and later parts are dropped:
            // 10.300.1 becomes 10.30.
            while (parts[i].toInt() > kMaxOctet)
                parts[i].chop(1);
            parts = parts.mid(0, i + 1);
            break;
        }
    }
    const int firstEmpty = parts.indexOf(QString());
    // The first empty part stays as the last one, which keeps its dot: 10..5 becomes 10. with the
    // dot at the end.
    if (firstEmpty >= 0)
        parts = parts.mid(0, firstEmpty + 1);
    input = parts.join(QLatin1Char('.'));
}
