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
// The columns' titles, which the build's findings name.
QStringList modbusColumnTitles();
// Whether a master of that line kind has the column: TCP has no COM port nor format, COM no IP nor port.
bool isColumnOfKind(int column, bool tcp);

// An entry of a choice cell's list: its text and the code the row keeps.
struct ModbusChoice
{
    const char *text;
    int code;
};
// The function codes' texts translate in the context "FunctionCodeDelegate"; the other lists show as written.
inline constexpr ModbusChoice kFunctionCodeChoices[] = {
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Read Coil (01)"), 1},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Read Discrete Coil (02)"), 2},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Read Register (03)"), 3},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Read Input Register (04)"), 4},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Write Single Coil (05)"), 5},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Write Single Register (06)"), 6},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Write Coil (15)"), 15},
    {QT_TRANSLATE_NOOP("FunctionCodeDelegate", "Write Register (16)"), 16}};
inline constexpr ModbusChoice kTriggerModeChoices[] = {
    {"Loop Trigger(ms)", 0},        {"External Trigger", 1}, {"External Rising Trigger", 2},
    {"External Descending Trigger", 3}, {"Change Trigger", 4},   {"Start Trigger", 5},
    {"Stop Trigger", 6}};
inline constexpr ModbusChoice kSwapChoices[] = {{"False", 0}, {"True", 1}};
inline constexpr ModbusChoice kFormatChoices[] = {{"RTU", 0}, {"ASCII", 1}};
// The trigger modes by what their condition cell holds.
namespace ModbusTrigger {
constexpr int kLoop = 0;
constexpr int kLastExternal = 3;
constexpr int kChange = 4;
} // namespace ModbusTrigger
// The entry whose value reads as the kept text, in any letter case; the first entry when none does.
int choiceIndexOf(const QStringList &values, const QString &kept);
// The values of a list's entries as a choice cell keeps them.
template <size_t N>
QStringList choiceValues(const ModbusChoice (&choices)[N])
{
    QStringList values;
    for (const ModbusChoice &choice : choices)
        values << QString::number(choice.code);
    return values;
}
// The names of the PLC's serial ports, the entries of the COM port cell.
QStringList serialPortNames(const PLC *plc);
// A read function has no change trigger: its row runs in loop trigger.
int triggerModeFor(int functionCode, int triggerMode);

QStringList splitAddressRange(const QString &text);
bool isMappingAddressAcceptable(const QString &text);
bool isDRegisterText(const QString &text);
// "D" and a register of the PLC's D range.
bool isStatusRegisterValid(const PLC *plc, const QString &text);
// Four dotted parts of at most 255 each.
bool isCompleteIpAddress(const QString &text);
// Words a command moves: registers count one each, bits sixteen to a word.
int commandWords(int functionCode, int quantity);
// The bits a cell binds in the PLC's register table for that many words, at least one: a mapping binds the words
// its command moves, a status one.
int boundWordBits(int words);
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
// The tip a number cell shows of its range ("1-65535", in hex display "1-FFFF"); a range of one value shows it.
QString cellRangeTip(CellRange range, bool hex = false);
// A single coil or register function moves one item: its quantity cell holds "1".
bool isSingleItemFunction(int functionCode);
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
// A valid mapping written as the registers the command's words span from its first one: "D0100..D0109", or
// "D0100" for one word or none.
QString spannedMappingText(const QString &mapping, int words);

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
// The frame's build text of its findings, a line each; the build output counts a line by its head.
QString cellFindingsText(const QStringList &findings);
