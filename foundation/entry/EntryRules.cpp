/*
 * Judges typed integers, hexadecimal numbers, IPv4 addresses and D register addresses, and tells
 * whether the text is refused, unfinished or acceptable. Each function works from its arguments
 * alone and keeps nothing between calls, so they can run in any order, on every keystroke or once
 * on saved text.
 */
#include "EntryRules.h"

#include <QStringList>

namespace EntryRules {
namespace {
constexpr int kMaxHexDigits = 4;
constexpr int kMaxIpParts = 4;
constexpr int kMaxOctet = 255;
constexpr int kMaxDRegisterLength = 5;

// Only ASCII digits pass, unlike QChar::isDigit, which takes those of other scripts too. Text with
// nothing at or after from passes, so callers test for emptiness themselves.
bool isDigits(const QString &text, int from = 0)
{
    for (int i = from; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

EntryState intEntryState(const QString &input, int bottom, int top)
{
    // A sign that no number in the range can carry is refused at once: "-" with bottom 0, "+" with
    // top -1.
    if ((input.startsWith(QLatin1Char('-')) && bottom >= 0) || (input.startsWith(QLatin1Char('+')) && top < 0))
        return EntryState::Invalid;
    const bool signedText = input.startsWith(QLatin1Char('-')) || input.startsWith(QLatin1Char('+'));
    const QString digits = signedText ? input.mid(1) : input;
    // A group separator is refused: "1,000" would be read back as no number.
    if (!isDigits(digits))
        return EntryState::Invalid;
    if (digits.isEmpty())
        return EntryState::Intermediate;
    // A run of digits too long for 64 bits is past any int's range.
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    const qlonglong signedValue = input.startsWith(QLatin1Char('-')) ? -value : value;
    // A number out of range stays Intermediate, so it can still be edited: with 10 to 500, both
    // "5" and "900" do.
    return ok && signedValue >= bottom && signedValue <= top ? EntryState::Acceptable : EntryState::Intermediate;
}

// There is no Intermediate here: a lone "H" or a value below minimum is Invalid. "h1F" is read as
// 31.
EntryState hexEntryState(const QString &input, quint32 minimum, quint32 maximum)
{
    if (input.isEmpty())
        return EntryState::Acceptable;
    QString digits = input.toUpper();
    if (digits.startsWith(QLatin1Char('H')))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > kMaxHexDigits)
        return EntryState::Invalid;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok || value < minimum || value > maximum)
        return EntryState::Invalid;
    return EntryState::Acceptable;
}

EntryState ipEntryState(const QString &input)
{
    if (input.isEmpty())
        return EntryState::Intermediate;
    const QStringList parts = input.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() > kMaxIpParts)
        return EntryState::Invalid;
    // Empty parts are kept by the split, so "1.2.3." has four parts and stays Intermediate, while
    // "1.2.3.4." has five and is Invalid.
    bool complete = parts.size() == kMaxIpParts;
    for (const QString &part : parts) {
        complete = complete && !part.isEmpty();
        // A leading zero is read as another number by some readers: "01" is refused, not guessed.
        if (!isDigits(part) || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return EntryState::Invalid;
        // Long runs of digits overflow toInt and fail the range test too.
        bool ok = true;
        // toInt has to run before ok is read, which the order of the two tests ensures.
        if (!part.isEmpty() && (part.toInt(&ok) > kMaxOctet || !ok))
            return EntryState::Invalid;
    }
    return complete ? EntryState::Acceptable : EntryState::Intermediate;
}

EntryState dRegisterEntryState(const QString &input)
{
    if (input.isEmpty())
        return EntryState::Intermediate;
    // The length limit counts the "D": "D9999" passes, "D10000" does not.
    if (input.at(0) != QLatin1Char('D') || input.size() > kMaxDRegisterLength || !isDigits(input, 1))
        return EntryState::Invalid;
    return EntryState::Acceptable;
}

} // namespace EntryRules
