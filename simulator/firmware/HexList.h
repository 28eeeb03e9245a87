#pragma once

#include <QByteArray>
#include <QVector>

// Hexadecimal number lists of the program configuration ("0001, 002A" or a
// quoted form): instance paths as 16-bit numbers, initial values as bytes.
[[nodiscard]] bool parseHexWordList(const char *text, QVector<quint16> *out);
[[nodiscard]] bool parseHexByteList(const char *text, QByteArray *out);
