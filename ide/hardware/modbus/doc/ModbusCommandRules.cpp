/*
 * Holds the rules for the cells of a Modbus command row as functions over plain text, with no
 * widget involved. Range texts are taken apart by splitAddressRange, which both the loose check
 * for partly typed mappings and the strict check for finished ones use. commandWords turns a
 * quantity into registers, and spannedMappingText writes those out as a range. Where a PLC is
 * passed, it supplies the device's limits and variables; without one, addresses are checked by
 * form alone and "$" variables cannot be resolved.
 */
#include "ModbusCommandRules.h"

#include <foundation/entry/EntryRules.h>
#include <plcmodel/PLC.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

// The order must follow ModbusColumn, because callers index the result by column number.
QStringList modbusColumnTitles()
{
    static const char *const titles[] = {
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "No."),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Ip Address"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Port"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Com Port"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Slave ID"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Function Code"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Slave Register"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Quantity"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Mapping Address"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Timeout(ms)"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Status"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Trigger Mode"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Trigger Condition"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Swap Bytes"),
        QT_TRANSLATE_NOOP("ModebusCommamdTableView", "Format")};
    // Catches a missing or extra title, but not two titles that changed places.
    static_assert(std::size(titles) == ModbusColumn::Count, "a title for each column");
    QStringList texts;
    // Translated at each call, so the texts follow the translators installed at that time. The
    // context string must equal the one in the markers above, or the lookup finds nothing.
    for (const char *title : titles)
        texts << QCoreApplication::translate("ModebusCommamdTableView", title);
    return texts;
}

// Ip and Port belong to TCP, ComPort and Format to serial, and the other columns to both. A number
// outside the table belongs to neither.
bool isColumnOfKind(int column, bool tcp)
{
    if (column == ModbusColumn::Ip || column == ModbusColumn::Port)
        return tcp;
    if (column == ModbusColumn::ComPort || column == ModbusColumn::Format)
        return !tcp;
    return column >= 0 && column < ModbusColumn::Count;
}

// Ignores case. The result 0 can mean a match on the first entry, no match, or an empty list, so
// it does not prove that an entry exists.
int choiceIndexOf(const QStringList &values, const QString &kept)
{
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).compare(kept, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QStringList serialPortNames(const PLC *plc)
{
    QStringList names;
    if (plc)
        for (const SerialPortSpec &port : plc->serialPorts())
            names << port.name;
    return names;
}

// A change trigger is kept only for write functions: function 6 keeps kChange, while function 3
// falls back to kLoop. Other modes pass through.
int triggerModeFor(int functionCode, int triggerMode)
{
    return triggerMode == ModbusTrigger::kChange && !isWriteFunction(functionCode) ? ModbusTrigger::kLoop
                                                                                   : triggerMode;
}

// Returns at least one part, possibly empty, so callers may take first() unchecked. " d100 .. d109
// " gives "D100" and "D109", "D100:" gives "D100" and an empty part, and two separators give three
// parts, which the mapping checks refuse.
QStringList splitAddressRange(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    QStringList parts;
    if (t.contains(QLatin1String("..")))
        parts = t.split(QStringLiteral(".."));
    else if (t.contains(QLatin1Char(':')))
        parts = t.split(QLatin1Char(':'));
    else
        parts << t;
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

namespace {

// A lone "D" passes, since the digits may still be to come. Only a capital D matches, so callers
// that want to accept lower case must convert first.
bool isShortDText(const QString &part)
{
    static const QRegularExpression pattern(QStringLiteral("^D[0-9]{0,4}$"));
    return pattern.match(part).hasMatch();
}

} // namespace

// Accepts the beginnings of an address as well as whole ones: "D", "D100.", "D100.." and
// "D100..D1" all pass. Use isValidMappingAddress for a finished value.
bool isMappingAddressAcceptable(const QString &text)
{
    QString t = text.trimmed().toUpper();
    // A single final dot is the first half of ".."; without dropping it, the second dot could
    // never be reached by typing.
    if (t.endsWith(QLatin1Char('.')) && !t.contains(QLatin1String("..")))
        t.chop(1);
    const QStringList parts = splitAddressRange(t);
    if (parts.size() > 2 || !isShortDText(parts.first()))
        return false;
    return parts.size() == 1 || parts.at(1).isEmpty() || isShortDText(parts.at(1));
}

bool isDRegisterText(const QString &text)
{
    return text.isEmpty() || (text.size() <= 5 && isShortDText(text));
}

bool isStatusRegisterValid(const PLC *plc, const QString &text)
{
    // A bare "D" names no register: the PLC would take some other word for it.
    if (text.size() < 2 || !isDRegisterText(text))
        return false;
    // Without a PLC the form alone decides.
    return !plc || plc->operandInRange(text);
}

int commandWords(int functionCode, int quantity)
{
    switch (functionCode) {
    case 3: case 4: case 6: case 16:
        return quantity;
    default:
        // Coils and discrete inputs are packed 16 to a word, rounded up: 16 items need 31 / 16 = 1
        // word, 17 need 32 / 16 = 2, and 0 need none.
        return (quantity + 15) / 16;
    }
}

// At least one word is bound, in line with spannedMappingText, which shows one register even for 0
// words.
int boundWordBits(int words)
{
    return 16 * std::max(1, words);
}

bool isWriteFunction(int functionCode)
{
    return functionCode == 5 || functionCode == 6 || functionCode == 15 || functionCode == 16;
}

bool isCompleteIpAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool complete = parts.size() == 4;
    for (const QString &part : parts) {
        bool ok = false;
        complete = complete && !part.isEmpty() && part.toUInt(&ok) <= 255 && ok;
    }
    return complete;
}

int commandQuantityMaximum(int functionCode)
{
    return functionCode == 5 || functionCode == 6 ? 1 : 200;
}

CellRange ModbusCellRanges::quantity(int functionCode)
{
    return {1, commandQuantityMaximum(functionCode)};
}

// Gives "1-200" for a range and just "1" when both ends are equal. Hex numbers carry no H prefix
// here.
QString cellRangeTip(CellRange range, bool hex)
{
    auto number = [hex](int value) { return hex ? QString::number(value, 16).toUpper() : QString::number(value); };
    if (range.bottom == range.top)
        return number(range.bottom);
    return number(range.bottom) + QLatin1Char('-') + number(range.top);
}

// Derived from the maximum, so the fixed quantity "1" and the permitted range cannot disagree.
bool isSingleItemFunction(int functionCode)
{
    return commandQuantityMaximum(functionCode) == 1;
}

// The C locale keeps parsing independent of the user's regional settings, and "1,000" is refused
// instead of being read as 1000.
QLocale numberCellLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

bool isAcceptableNumberText(const QString &text, CellRange range)
{
    return EntryRules::intEntryState(text, range.bottom, range.top) == EntryRules::EntryState::Acceptable;
}

// The text must be in the form named by hexRegisters; the flag selects the parser and converts
// nothing.
bool isAcceptableSlaveRegisterText(const QString &text, bool hexRegisters)
{
    const CellRange range = ModbusCellRanges::kSlaveRegister;
    if (!hexRegisters)
        return isAcceptableNumberText(text, range);
    return EntryRules::hexEntryState(text, quint32(range.bottom), quint32(range.top))
           == EntryRules::EntryState::Acceptable;
}

// Turns "31" into "H1F" and back. A text it cannot read is returned unchanged, so no input is
// lost.
QString convertRegisterText(const QString &text, bool toHex)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    if (toHex) {
        const uint value = t.toUInt(&ok, 10);
        return ok ? QStringLiteral("H") + QString::number(value, 16).toUpper() : text;
    }
    // Without an H the digits are still read as hex, so "10" becomes "16"; do not pass a text that
    // is already decimal.
    QString digits = t.toUpper();
    if (digits.startsWith(QLatin1Char('H')))
        digits.remove(0, 1);
    const uint value = digits.toUInt(&ok, 16);
    return ok ? QString::number(value) : text;
}

// Each part needs a D, a number and, given a PLC, a place in its range. The empty second part of
// "D100.." is refused here.
bool ModbusMappingRules::isValidMappingAddress(const PLC *plc, const QString &text)
{
    const QStringList parts = splitAddressRange(text);
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    for (const QString &part : parts) {
        if (part.size() < 2 || !part.startsWith(QLatin1Char('D')))
            return false;
        bool ok = false;
        part.mid(1).toUInt(&ok);
        if (!ok || (plc && !plc->operandInRange(part)))
            return false;
    }
    return true;
}

// Needs an address that passed isValidMappingAddress. Only its start counts: "D100..D300" with 10
// words becomes "D0100..D0109". With 0 or 1 word the start stands alone.
QString spannedMappingText(const QString &mapping, int words)
{
    const int start = splitAddressRange(mapping).first().mid(1).toInt();
    const int end = start + words - 1;
    auto registerText = [](int number) { return QStringLiteral("D%1").arg(number, 4, 10, QLatin1Char('0')); };
    return start < end ? registerText(start) + QStringLiteral("..") + registerText(end) : registerText(start);
}

bool ModbusTriggerRules::isValidTriggerAddress(const PLC *plc, const QString &text)
{
    const QString t = text.trimmed().toUpper();
    auto bitArea = [plc](const QString &address) {
        // SM has to be accepted here, before the S test below, which would otherwise subject it to
        // the range check for S addresses.
        if (address.startsWith(QLatin1Char('Y')) || address.startsWith(QLatin1Char('M'))
            || address.startsWith(QLatin1String("SM")) || address.startsWith(QLatin1String("D.")))
            return true;
        return address.startsWith(QLatin1Char('S')) && (!plc || plc->operandInRange(address));
    };
    // A "$" name is judged by the address of its variable, so it is refused when there is no PLC
    // or no such variable.
    if (t.startsWith(QLatin1Char('$'))) {
        const PLC_VAR_PTR var = plc ? plc->findVar(t.mid(1), false) : nullptr;
        return var && bitArea(var->address().toUpper());
    }
    return !t.isEmpty() && bitArea(t);
}

// Resolves a "$" name to its address. Anything that cannot be resolved, including a variable with
// no address, comes back as the text given.
QString ModbusTriggerRules::triggerAddress(const PLC *plc, const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('$')) || !plc)
        return text;
    const PLC_VAR_PTR var = plc->findVar(t.mid(1), false);
    return var && !var->address().isEmpty() ? var->address() : text;
}

QStringList ModbusTriggerRules::triggerCompletions(const PLC *plc)
{
    QStringList names;
    if (!plc)
        return names;
    // Filtered by the same check the cell uses, so each name offered is one it accepts.
    for (const PLC_VAR_PTR &var : plc->globalVars)
        if (var && var->typeKind() == 1 && isValidTriggerAddress(plc, QStringLiteral("$") + var->name()))
            names << QStringLiteral("$") + var->name();
    return names;
}

// Optional means that the cell may be empty; a text in it must still be valid.
bool isOptionalCell(int column)
{
    return column == ModbusColumn::Status || column == ModbusColumn::SlaveRegister;
}

QString invalidCellText(int row, const QString &columnTitle, const QString &text, const QString &refusal)
{
    // Rows count from 0 in code and from 1 in the message. Title and text are filled in by one arg
    // call, so a "%" sequence inside them is not replaced in turn.
    const QString problem = QCoreApplication::translate("ModebusCommamdTableView", "row %1, %2: \"%3\" is not valid")
                                .arg(row + 1)
                                .arg(columnTitle, text);
    // The map service's refusal names what already holds the registers.
    return refusal.isEmpty() ? problem : problem + QStringLiteral(": ") + refusal;
}

// No findings give an empty string.
QString cellFindingsText(const QStringList &findings)
{
    QStringList lines;
    for (const QString &finding : findings)
        lines << QStringLiteral("Error:") + finding;
    return lines.join(QLatin1Char('\n'));
}
