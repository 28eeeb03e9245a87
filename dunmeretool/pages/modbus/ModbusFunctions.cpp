#include "ModbusFunctions.h"

#include <QCoreApplication>

const QList<ModbusFunction> &modbusFunctions()
{
    static const QList<ModbusFunction> functions = {
        {1, QT_TRANSLATE_NOOP("modbusconfig", "01 读线圈"), "01 Read Coid", false, true},
        {2, QT_TRANSLATE_NOOP("modbusconfig", "02 读离散输入"), "02 Read Discrete inputs", false, true},
        {3, QT_TRANSLATE_NOOP("modbusconfig", "03 读保持寄存器"), "03 Read holding Reg", false, false},
        {4, QT_TRANSLATE_NOOP("modbusconfig", "04 读输入寄存器"), "04 Read Input Reg", false, false},
        {5, QT_TRANSLATE_NOOP("modbusconfig", "05 写单个线圈"), "05 Write Single Coil", true, true},
        {6, QT_TRANSLATE_NOOP("modbusconfig", "06 写单个寄存器"), "06 Wirte Single Reg", true, false},
        {15, QT_TRANSLATE_NOOP("modbusconfig", "15 写多个线圈"), "15 Write Multiple Coils", true, true},
        {16, QT_TRANSLATE_NOOP("modbusconfig", "16 写多个寄存器"), "16 Write Multipe Regs", true, false},
    };
    return functions;
}

int modbusFunctionIndex(int code)
{
    const QList<ModbusFunction> &functions = modbusFunctions();
    for (int i = 0; i < functions.size(); ++i)
        if (functions.at(i).code == code)
            return i;
    return -1;
}

int modbusFunctionCode(const QString &text)
{
    const QString wanted = text.trimmed();
    for (const ModbusFunction &function : modbusFunctions())
        if (wanted == QString::fromUtf8(function.text) || wanted == QLatin1String(function.english) ||
            wanted == modbusFunctionText(function))
            return function.code;
    return -1;
}

QString modbusFunctionText(const ModbusFunction &function)
{
    return QCoreApplication::translate("modbusconfig", function.text);
}

QString byteRangeText(int first, int count)
{
    if (count == 1)
        return QString::number(first);
    return QStringLiteral("%1...%2").arg(first).arg(first + count - 1);
}
