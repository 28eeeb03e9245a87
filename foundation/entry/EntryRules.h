#pragma once

#include <QString>
#include <QtGlobal>

// The rules a typed entry is held to, with no widget: the validators of the
// editors call them and a check of saved text with no window calls them alike.
namespace EntryRules {

// The same three states as QValidator's, in the same order.
enum class EntryState { Invalid, Intermediate, Acceptable };

// Decimal digits after an optional sign, in [bottom, top], no group separator: what QIntValidator accepts in the C
// locale with QLocale::RejectGroupSeparator.
EntryState intEntryState(const QString &input, int bottom, int top);

// Up to four hexadecimal digits with an optional leading 'H', in
// [minimum, maximum] compared as unsigned 32-bit numbers; empty is acceptable.
EntryState hexEntryState(const QString &input, quint32 minimum, quint32 maximum);

// A dotted IPv4 address; an incomplete one ("192.168.0", "1..2.3") is intermediate.
EntryState ipEntryState(const QString &input);

// A D register address: "D" followed by up to four decimal digits.
EntryState dRegisterEntryState(const QString &input);

} // namespace EntryRules
