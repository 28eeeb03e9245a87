#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace Hmi {

// A boolean is itself; a text is true for "1", "true" or "on" (trimmed, any
// case); anything else is true when its number is not 0 (NaN counts as true).
bool toBool(const QVariant &value);

// A text converted as a decimal number, anything else by its own numeric
// conversion; ok (may be null) tells whether the conversion succeeded.
double toNumber(const QVariant &value, bool *ok = nullptr);

// How a script shows a value: texts as they are, booleans as "true"/"false",
// anything else as a number with 15 significant digits.
QString scriptValueText(const QVariant &value);

// Script "==": textual when either side is text, boolean when either is boolean,
// else numbers compared fuzzily.
bool scriptLooseEquals(const QVariant &a, const QVariant &b);

// The script language's Math functions over argument values. False, with
// *result untouched, for a name outside the set or too few arguments (min and
// max take two or more, the others one or more; extra arguments are ignored).
bool scriptMathCall(const QString &name, const QVector<QVariant> &args, double *result);

} // namespace Hmi
