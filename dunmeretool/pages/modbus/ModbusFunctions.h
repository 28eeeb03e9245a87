#pragma once

#include <QList>
#include <QString>

// The Modbus functions of the gateway tables, in their combo order.
struct ModbusFunction
{
    int code;
    const char *text;     // the tool's own text
    const char *english;  // the English interface text
    bool output;
    bool bits;            // a length in bits, else in 16-bit registers
};
const QList<ModbusFunction> &modbusFunctions();

// The combo index of a function code, -1 for a code not in the list.
int modbusFunctionIndex(int code);
// The code of a function text in either interface language, -1 for none.
int modbusFunctionCode(const QString &text);
// The item text of a function in the interface language of the pages.
QString modbusFunctionText(const ModbusFunction &function);
// "3" for one byte, else "3...10".
QString byteRangeText(int first, int count);
