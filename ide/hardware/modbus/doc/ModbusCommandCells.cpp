#include "ModbusCommandCells.h"

#include "ModbusCommandRules.h"

namespace {

// What a line cell holds at most: a line editor's own limit, and the shorter limits of the mapping, the trigger
// address and the status.
constexpr int kLineCellLength = 32767;
constexpr int kAddressCellLength = 30;
constexpr int kStatusCellLength = 5;

QString cellText(const QString &text, int length = kLineCellLength)
{
    return text.left(length);
}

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

} // namespace

ModbusCommandCells commandCells(const SavedModbusCommand &saved, const QStringList &comPorts, bool hexRegisters)
{
    ModbusCommandCells cells;
    cells.ip = cellText(saved.ip);
    cells.port = cellText(saved.port);
    cells.comPort = choiceIndexOf(comPorts, saved.comPort);
    cells.slaveId = cellText(saved.slaveId);
    cells.functionCode = choiceIndexOf(choiceValues(kFunctionCodeChoices), QString::number(saved.functionCode));
    cells.slaveRegister = cellText(shownRegisterText(saved.slaveRegister, hexRegisters));
    cells.quantity = cellText(saved.quantity);
    cells.mapping = cellText(saved.mapping, kAddressCellLength);
    cells.timeout = cellText(saved.timeout);
    cells.status = cellText(saved.status, kStatusCellLength);
    cells.triggerMode = choiceIndexOf(choiceValues(kTriggerModeChoices), QString::number(saved.triggerMode));
    cells.triggerPeriod = cellText(saved.triggerCondition);
    cells.triggerAddress = cellText(saved.triggerCondition, kAddressCellLength);
    cells.swapBytes = choiceIndexOf(choiceValues(kSwapChoices), QString::number(saved.swapBytes));
    cells.format = choiceIndexOf(choiceValues(kFormatChoices), saved.format);
    return cells;
}

QStringList invalidSavedCommandCells(const std::vector<SavedModbusCommand> &rows, bool tcp, const PLC *plc)
{
    using namespace ModbusColumn;
    const QStringList titles = modbusColumnTitles();
    const QStringList comPorts = serialPortNames(plc);
    QStringList findings;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ModbusCommandCells cells = commandCells(rows[r], comPorts, false);
        if (cells.mapping.trimmed().isEmpty())
            continue;
        // The row's function settles its quantity and its trigger as the table's commits do after the load.
        const int function = kFunctionCodeChoices[cells.functionCode].code;
        const QString quantity = isSingleItemFunction(function) ? QStringLiteral("1") : cells.quantity;
        const CellRange quantityRange = ModbusCellRanges::quantity(function);
        const bool quantityValid = isNumberValue(quantity, quantityRange);
        const int trigger = triggerModeFor(function, kTriggerModeChoices[cells.triggerMode].code);
        // A valid mapping is written out as the registers it spans, which must lie in the PLC's range too.
        const bool mappingAccepted = ModbusMappingRules::isValidMappingAddress(plc, cells.mapping);
        const QString mapping =
            mappingAccepted
                ? spannedMappingText(cells.mapping, commandWords(function, quantityValid ? quantity.toInt() : 0))
                : cells.mapping;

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
        judge(Quantity, quantity, quantityValid, cellRangeTip(quantityRange));
        judge(Mapping, mapping, ModbusMappingRules::isValidMappingAddress(plc, mapping));
        judge(Timeout, cells.timeout, isNumberValue(cells.timeout, ModbusCellRanges::kTimeout));
        judge(Status, cells.status, isStatusRegisterValid(plc, cells.status));
        // The condition cell shows the period in loop trigger, the address in an external trigger and nothing
        // to check in the others.
        if (trigger == ModbusTrigger::kLoop)
            judge(TriggerCondition, cells.triggerPeriod,
                  isNumberValue(cells.triggerPeriod, ModbusCellRanges::kTriggerPeriod),
                  cellRangeTip(ModbusCellRanges::kTriggerPeriod));
        else if (trigger <= ModbusTrigger::kLastExternal)
            judge(TriggerCondition, cells.triggerAddress,
                  ModbusTriggerRules::isValidTriggerAddress(plc, cells.triggerAddress));
    }
    return findings;
}
