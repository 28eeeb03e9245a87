#pragma once

#include <QString>

// Number texts of the configuration tables: decimal, or hexadecimal behind
// a leading 'H' (either case).

// Exactly four non-empty decimal parts of at most 255 (leading zeros allowed).
bool isValidIpv4(const QString &text);
bool isIntegerText(const QString &text);
// Sets value to 0 first; false when the text is no number or does not fit 32 bits.
bool parseIntegerText(const QString &text, int &value);
// The signed decimal number at the start of the text, or 0.
int leadingInteger(const QString &text);
