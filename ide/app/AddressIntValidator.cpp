/*
 * Judges and repairs typed D register addresses: validate() leaves the verdict to EntryRules,
 * fixup() cuts the text itself.
 */
#include "AddressIntValidator.h"

#include <foundation/entry/EntryRules.h>

namespace {
constexpr int kMaxLength = 5;
}

AddressIntValidator::AddressIntValidator(QObject *parent)
    : QValidator(parent)
{
    setProperty("acceptedText", tr("a D register: \"D\" and up to four digits, such as D100"));
}

QValidator::State AddressIntValidator::validate(QString &input, int &) const
{
    // The cast needs the rule's results numbered as QValidator::State: 0 invalid, 1 intermediate,
    // 2 acceptable.
    return static_cast<State>(EntryRules::dRegisterEntryState(input));
}

void AddressIntValidator::fixup(QString &input) const
{
    if (input.isEmpty())
        return;
    if (input.at(0) != QLatin1Char('D')) {
        input.clear();
        return;
    }
    if (input.size() > kMaxLength) {
        input.truncate(kMaxLength);
        return;
    }
    // Starts behind the "D": "D1x" becomes "D1".
    int end = 1;
    while (end < input.size() && input.at(end) >= QLatin1Char('0') && input.at(end) <= QLatin1Char('9'))
        ++end;
    input.truncate(end);
}
