#pragma once

#include "PLC_DataType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ValueDisplayFormat {
enum : qint32 {
    Dec = 0,
    UDec = 1,
    Hex = 2,
    Float = 3,
    EFloat = 4,
    Bin = 5,
    Ascii = 6,
    Time = 7,
    Bcd = 8,
};
}

// Whether a REAL the code words and the PLC's memory hold: 0 or a value that rounds to nearest to a finite
// normal single, as the largest REAL's nine digits 3.40282347E+38 do though they lie a little past it.
bool realConstantFits(double value);

// Literal texts to value bytes (little-endian, laid out by the type).
bool parseIntegerLiteral(const QString &text, qint64 *value);
double parseRealLiteral(const QString &text, bool *ok);
double parseLrealLiteral(const QString &text, bool *ok);
qint32 parseDecimalDigits(const QString &text, bool *ok);
QByteArray parseValueLiteral(const QString &text, const PLC_DataType &type, bool *ok);

// BCd words hold four packed decimal digits (1234 is the word 0x1234).
bool decimalToBcdWord(qint64 value, quint16 *word);
bool bcdWordToDecimal(quint16 word, quint32 *value);

QStringList displayFormatNames();
QList<qint32> displayFormatsForKind(qint32 kind);
