#pragma once

#include <QByteArray>
#include <QVector>

// Hexadecimal number lists of the program configuration ("0001, 002A" or a
// quoted form): instance paths as 16-bit numbers, initial values as bytes.
// Value of a hexadecimal digit of either case, -1 for any other character.
int hexDigitValue(char c);

[[nodiscard]] bool parseHexWordList(const char *text, QVector<quint16> *out);
[[nodiscard]] bool parseHexByteList(const char *text, QByteArray *out);
