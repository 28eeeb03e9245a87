#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class PLC;

// The rules of a Modbus master's command rows that need no cell editor: what a cell's text must be, the words
// a command moves and the finding that names a refused cell. The command table's editors decide with them.

// Columns of the command table.
namespace ModbusColumn {
enum : int {
    No = 0, Ip, Port, ComPort, SlaveId, FunctionCode, SlaveRegister, Quantity, Mapping, Timeout, Status,
    TriggerMode, TriggerCondition, SwapBytes, Format, Count
};
}

QStringList splitAddressRange(const QString &text);
bool isMappingAddressAcceptable(const QString &text);
bool isDRegisterText(const QString &text);
// "D" and a register of the PLC's D range.
bool isStatusRegisterValid(const PLC *plc, const QString &text);
// Four dotted parts of at most 255 each.
bool isCompleteIpAddress(const QString &text);
// Words a command moves: registers count one each, bits sixteen to a word.
int commandWords(int functionCode, int quantity);
bool isWriteFunction(int functionCode);
// The most items a command of that function moves: one for a single coil or register.
int commandQuantityMaximum(int functionCode);
// The bounds a number cell's entry must lie in.
struct CellRange
{
    int bottom;
    int top;
};
namespace ModbusCellRanges {
// A TCP port has 16 bits.
constexpr CellRange kPort{1, 65535};
// The unit identifier is one byte; a serial line addresses 1 to 247.
constexpr CellRange kTcpSlaveId{0, 255};
constexpr CellRange kSerialSlaveId{1, 247};
constexpr CellRange kTimeout{0, 99999};
// The slave register in decimal; in hex display it is 1 to FFFF alike.
constexpr CellRange kSlaveRegister{1, 0xFFFF};
constexpr CellRange kTriggerPeriod{0, 65535};
// The quantity of a command of that function.
CellRange quantity(int functionCode);
} // namespace ModbusCellRanges
// The locale of a number cell's editor: plain digits only, as the saved text is read back as a number.
QLocale numberCellLocale();
// Whether the editor of a number cell accepts its text: decimal within the range, or in hex display a slave
// register of up to four hexadecimal digits.
bool isAcceptableNumberText(const QString &text, CellRange range);
bool isAcceptableSlaveRegisterText(const QString &text, bool hexRegisters);
// "H" and upper-case hexadecimal digits, or decimal text; an empty text stays empty.
QString convertRegisterText(const QString &text, bool toHex);

// A mapping: one D register of the PLC or a range of two.
struct ModbusMappingRules
{
    static bool isValidMappingAddress(const PLC *plc, const QString &text);
};

// A trigger condition's address: a bit of Y, M, SM, S or D.bit, or a "$" variable at one.
struct ModbusTriggerRules
{
    static bool isValidTriggerAddress(const PLC *plc, const QString &text);
    // The address a trigger text stands for: a "$" variable's address, else the text.
    static QString triggerAddress(const PLC *plc, const QString &text);
    // The PLC's BOOL variables that pass the trigger check.
    static QStringList triggerCompletions(const PLC *plc);
};

// Whether an empty cell of that column carries no value by design, and so is no finding.
bool isOptionalCell(int column);
// The build's finding for a refused cell of a row (counted from 0) under its column's title; refusal is what
// the PLC's map service said of the cell, empty when it did not refuse it.
QString invalidCellText(int row, const QString &columnTitle, const QString &text, const QString &refusal);
