/*
 * Checks and repairs hexadecimal text for an entry field: validate leaves the verdict on the typed
 * text to EntryRules, and fixup turns text into a number within the range.
 */
#include "HexValidator.h"

#include <foundation/entry/EntryRules.h>

namespace {
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
} // namespace

HexValidator::HexValidator(quint32 minimum, quint32 maximum, QObject *parent)
    : QValidator(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setProperty("acceptedText", tr("a hexadecimal number from %1 to %2")
                                    .arg(QString::number(minimum, 16).toUpper(), QString::number(maximum, 16).toUpper()));
}

QValidator::State HexValidator::validate(QString &input, int &) const
{
    // The cast holds only while hexEntryState numbers its results as QValidator::State does: 0
    // Invalid, 1 Intermediate, 2 Acceptable.
    return static_cast<State>(EntryRules::hexEntryState(input, m_minimum, m_maximum));
}

void HexValidator::fixup(QString &input) const
{
    if (input.isEmpty())
        return;
    QString text = input.toUpper();
    if (text == QLatin1String("H")) {
        input.clear();
        return;
    }
    const bool hadH = text.startsWith(QLatin1Char('H'));
    if (hadH)
        text.remove(0, 1);
    int end = 0;
    while (end < text.size() && isHexDigit(text.at(end)))
        ++end;
    QString digits = text.left(end);

    // A run too long for 64 bits is certainly above any 32-bit maximum.
    bool ok = true;
    const quint64 value = digits.isEmpty() ? 0 : digits.toULongLong(&ok, 16);
    // No digits count as 0, so the minimum replaces them unless it is 0 too; then they stay empty.
    // With a range of 10 to FF, 5 becomes 10 and 1FF becomes FF.
    if (ok && value < m_minimum)
        digits = QString::number(m_minimum, 16).toUpper();
    else if (!ok || value > m_maximum)
        digits = QString::number(m_maximum, 16).toUpper();
    input = hadH ? digits + QLatin1Char('H') : digits;
}
