/*
 * Gives gtest readable forms of Qt byte arrays, strings and string lists, found through
 * argument-dependent lookup when an assertion fails.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure output for Qt values in gtest assertions.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    constexpr int kShown = 160;
    *os << '"' << bytes.left(kShown).toStdString() << '"';
    // A 200-byte array prints its first 160 bytes, then the full size of 200.
    if (bytes.size() > kShown)
        *os << "... (" << bytes.size() << " bytes)";
}
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
