/*
 * Loads saved command rows into the texts and list choices of a table's cells, then binds and
 * checks them without a widget. commandCells does the plain load, and settledRow adds the changes
 * that follow from the function code, quantity and trigger. Both bindSavedCommands and
 * invalidSavedCommandCells start from settledRow, so they judge the same texts. Binding comes
 * first when register conflicts are to be reported, because its refusals are an input of the
 * check; with an empty map only the cells' own rules count.
 */
#include "ModbusCommandCells.h"

#include "ModbusCommandRules.h"

#include <hardware/doc/FieldbusMapTable.h>

#include <tuple>

namespace {

// What a line cell holds at most: a line editor's own limit, and the shorter limits of the mapping, the trigger
// address and the status.
constexpr int kLineCellLength = 32767;
constexpr int kAddressCellLength = 30;
constexpr int kStatusCellLength = 5;

// The cut happens before any check, so a text that is too long is judged by what remains of it.
QString cellText(const QString &text, int length = kLineCellLength)
{
    return text.left(length);
}

// Goes through decimal whichever display is wanted, so both saved forms end up alike: "H1F"
// becomes "31", and in hex display "H1F" again. Only a leading H marks a saved text as hex;
// without it the text is taken as decimal. A text that cannot be converted is kept as it is.
QString shownRegisterText(const QString &saved, bool hexRegisters)
{
    const QString kept = saved.trimmed();
    const QString decimal = kept.toUpper().startsWith(QLatin1Char('H')) ? convertRegisterText(kept, false) : kept;
    return hexRegisters ? convertRegisterText(decimal, true) : decimal;
}

// A number cell's text counts as a value when it is not empty and its editor accepts it.
bool isNumberValue(const QString &text, CellRange range)
{
    return !text.isEmpty() && isAcceptableNumberText(text, range);
}

// A row as the table's commits leave it after the load: a single coil or register function's quantity "1", the
// trigger a read function runs in, a valid mapping written out as the registers its words span.
struct SettledRow
{
    ModbusCommandCells cells;
    int function = 0;
    QString quantity;
    CellRange quantityRange{0, 0};
    bool quantityValid = false;
    int trigger = 0;
    int words = 0;
    QString mapping;
};

// The steps build on each other: the function fixes the quantity, the quantity gives the words,
// and the words give the mapping's end. Function 3 with quantity "10" and mapping "D100" moves 10
// words and settles as "D0100..D0109"; function 1 with quantity "20" needs 2 words, so
// "D0100..D0101".
SettledRow settledRow(const SavedModbusCommand &saved, const QStringList &comPorts, const PLC *plc)
{
    SettledRow row;
    // Decimal display is fixed here because invalidSavedCommandCells checks the slave register as
    // decimal text.
    row.cells = commandCells(saved, comPorts, false);
    // The cell holds an index into the choice list, not the code itself. A saved code the list
    // lacks has become index 0, so the row is judged by the first function.
    row.function = kFunctionCodeChoices[row.cells.functionCode].code;
    row.quantity = isSingleItemFunction(row.function) ? QStringLiteral("1") : row.cells.quantity;
    row.quantityRange = ModbusCellRanges::quantity(row.function);
    row.quantityValid = isNumberValue(row.quantity, row.quantityRange);
    row.trigger = triggerModeFor(row.function, kTriggerModeChoices[row.cells.triggerMode].code);
    // An invalid quantity counts as 0 words, which leaves a valid mapping at its start register
    // alone.
    row.words = commandWords(row.function, row.quantityValid ? row.quantity.toInt() : 0);
    // spannedMappingText reads the start number without checking it, so only a valid address may
    // reach it.
    row.mapping = ModbusMappingRules::isValidMappingAddress(plc, row.cells.mapping)
                      ? spannedMappingText(row.cells.mapping, row.words)
                      : row.cells.mapping;
    return row;
}

} // namespace

ModbusCommandCells commandCells(const SavedModbusCommand &saved, const QStringList &comPorts, bool hexRegisters)
{
    ModbusCommandCells cells;
    cells.ip = cellText(saved.ip);
    cells.port = cellText(saved.port);
    // An unknown port name gives index 0, and so does an empty port list, where no entry 0 exists.
    cells.comPort = choiceIndexOf(comPorts, saved.comPort);
    cells.slaveId = cellText(saved.slaveId);
    cells.functionCode = choiceIndexOf(choiceValues(kFunctionCodeChoices), QString::number(saved.functionCode));
    cells.slaveRegister = cellText(shownRegisterText(saved.slaveRegister, hexRegisters));
    cells.quantity = cellText(saved.quantity);
    cells.mapping = cellText(saved.mapping, kAddressCellLength);
    cells.timeout = cellText(saved.timeout);
    cells.status = cellText(saved.status, kStatusCellLength);
    cells.triggerMode = choiceIndexOf(choiceValues(kTriggerModeChoices), QString::number(saved.triggerMode));
    // One saved condition fills both the period and the address cell; the trigger mode later
    // decides which of them is checked.
    cells.triggerPeriod = cellText(saved.triggerCondition);
    cells.triggerAddress = cellText(saved.triggerCondition, kAddressCellLength);
    cells.swapBytes = choiceIndexOf(choiceValues(kSwapChoices), QString::number(saved.swapBytes));
    cells.format = choiceIndexOf(choiceValues(kFormatChoices), saved.format);
    return cells;
}

ModbusCellRefusals bindSavedCommands(FieldbusMapTable &registers, const std::vector<SavedModbusCommand> &rows, bool tcp,
                                     const PLC *plc)
{
    using namespace ModbusColumn;
    const QString holder = modbusMasterHolderId(tcp);
    // Releases up to the row limit rather than rows.size(), so bindings of rows that no longer
    // exist go too. This must finish before the first row is bound, or new rows would meet the
    // master's own old entries.
    for (int r = 0; r < kMaxModbusRows; ++r)
        for (const char *key : {kModbusMappingKey, kModbusStatusKey})
            registers.take(fieldbusMapKey(holder, QString::number(r), QLatin1String(key)));
    const QStringList comPorts = serialPortNames(plc);
    ModbusCellRefusals refusals;
    for (size_t r = 0; r < rows.size(); ++r) {
        const SettledRow row = settledRow(rows[r], comPorts, plc);
        // The mapping is validated again after being written out, since its last register can lie
        // beyond the PLC's range even when the start does not. Ten words ask for 160 bits, a
        // status for 16.
        const std::tuple<int, const char *, QString, bool, int> cells[] = {
            {Mapping, kModbusMappingKey, row.mapping, ModbusMappingRules::isValidMappingAddress(plc, row.mapping),
             boundWordBits(row.words)},
            {Status, kModbusStatusKey, row.cells.status, isStatusRegisterValid(plc, row.cells.status), boundWordBits(1)}};
        for (const auto &[column, key, text, valid, bits] : cells) {
            // Invalid cells are passed over without a refusal; invalidSavedCommandCells finds them
            // by the same rules.
            if (text.trimmed().isEmpty() || !valid)
                continue;
            FieldbusMapProposal proposal{holder, QString::number(r), QLatin1String(key), {}, text.trimmed()};
            proposal.type.bitWidth = bits;
            const FieldbusMapVerdict verdict = registers.validate(proposal, plc);
            if (!verdict.ok())
                refusals.emplace(std::pair<int, int>(int(r), column), verdict.message);
        }
    }
    return refusals;
}

// The refusals must come from the same rows in the same order, as they are looked up by row index.
QStringList invalidSavedCommandCells(const std::vector<SavedModbusCommand> &rows, bool tcp, const PLC *plc,
                                     const ModbusCellRefusals &refusals)
{
    using namespace ModbusColumn;
    const QStringList titles = modbusColumnTitles();
    const QStringList comPorts = serialPortNames(plc);
    QStringList findings;
    for (size_t r = 0; r < rows.size(); ++r) {
        const SettledRow row = settledRow(rows[r], comPorts, plc);
        const ModbusCommandCells &cells = row.cells;
        // A row without a mapping is left out entirely, whatever its other cells hold.
        if (cells.mapping.trimmed().isEmpty())
            continue;
        auto refusalOf = [&](int column) {
            const auto found = refusals.find({int(r), column});
            return found == refusals.end() ? QString() : found->second;
        };
        // Reports a cell only if the master's kind has the column, the value failed, and it is not
        // an optional cell left empty.
        auto judge = [&](int column, const QString &text, bool valid, const QString &tip = QString()) {
            if (!isColumnOfKind(column, tcp) || valid || (text.isEmpty() && isOptionalCell(column)))
                return;
            findings << invalidCellText(int(r), titles.at(column), text, tip);
        };
        judge(Ip, cells.ip, !cells.ip.isEmpty() && isCompleteIpAddress(cells.ip));
        judge(Port, cells.port, isNumberValue(cells.port, ModbusCellRanges::kPort));
        judge(SlaveId, cells.slaveId,
              isNumberValue(cells.slaveId, tcp ? ModbusCellRanges::kTcpSlaveId : ModbusCellRanges::kSerialSlaveId));
        judge(SlaveRegister, cells.slaveRegister,
              !cells.slaveRegister.isEmpty() && isAcceptableSlaveRegisterText(cells.slaveRegister, false),
              cellRangeTip(ModbusCellRanges::kSlaveRegister));
        judge(Quantity, row.quantity, row.quantityValid, cellRangeTip(row.quantityRange));
        const QString mappingRefusal = refusalOf(Mapping);
        // Fails on the address rule or on a refusal. The tip is filled only for a refusal, so a
        // malformed address is reported without a reason.
        judge(Mapping, row.mapping, ModbusMappingRules::isValidMappingAddress(plc, row.mapping) && mappingRefusal.isEmpty(),
              mappingRefusal);
        judge(Timeout, cells.timeout, isNumberValue(cells.timeout, ModbusCellRanges::kTimeout));
        const QString statusRefusal = refusalOf(Status);
        judge(Status, cells.status, isStatusRegisterValid(plc, cells.status) && statusRefusal.isEmpty(), statusRefusal);
        // The condition cell shows the period in loop trigger, the address in an external trigger and nothing
        // to check in the others.
        if (row.trigger == ModbusTrigger::kLoop)
            judge(TriggerCondition, cells.triggerPeriod,
                  isNumberValue(cells.triggerPeriod, ModbusCellRanges::kTriggerPeriod),
                  cellRangeTip(ModbusCellRanges::kTriggerPeriod));
        else if (row.trigger <= ModbusTrigger::kLastExternal)
            judge(TriggerCondition, cells.triggerAddress,
                  ModbusTriggerRules::isValidTriggerAddress(plc, cells.triggerAddress));
    }
    return findings;
}
