#pragma once

#include <QString>
#include <QStringList>

// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal characters.
QString md5Hex(const QString &text);
// MD5 of a file's bytes in the same form; empty when it cannot be read.
QString fileMd5Hex(const QString &path);
// The IEEE-754 single-precision pattern of a value rounded to float.
quint32 floatBits(double value);
double floatFromBits(quint32 bits);
// The base when no name equals it (ignoring case); otherwise the first free
// one of base_00 .. base_100, base_00_00 .. base_00_100, and so on.
QString uniqueName(const QStringList &names, const QString &base);
