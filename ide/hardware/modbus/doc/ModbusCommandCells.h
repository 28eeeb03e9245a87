#pragma once

#include "ModbusSavedCommands.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

class FieldbusMapTable;
class PLC;

// A saved command row as the command table's cells hold it once loaded, and the build's check of the rows so
// loaded, with no table.

// The cells of one row: each text as its line cell takes it, each choice as the entry its cell shows.
struct ModbusCommandCells
{
    QString ip;
    QString port;
    QString slaveId;
    QString slaveRegister;
    QString quantity;
    QString mapping;
    QString timeout;
    QString status;
    QString triggerPeriod;
    QString triggerAddress;
    int comPort = 0; // of the PLC's serial ports
    int functionCode = 0;
    int triggerMode = 0;
    int swapBytes = 0;
    int format = 0;
};

// The cells a saved row fills: a choice its list does not hold shows the list's first entry, the slave register
// shows in decimal or in hex display in hex, a text longer than its cell holds is cut.
ModbusCommandCells commandCells(const SavedModbusCommand &saved, const QStringList &comPorts, bool hexRegisters);

// What the PLC's register table refused of a master's cells, by row (counted from 0) and column.
using ModbusCellRefusals = std::map<std::pair<int, int>, QString>;

// A master's saved rows bound in the PLC's register table as its command table binds them once loaded: the
// master's earlier bindings released, then row by row the mapping over the words its command moves and the
// status, each a cell its own rules accept; a cell whose registers another holder holds is refused.
ModbusCellRefusals bindSavedCommands(FieldbusMapTable &registers, const std::vector<SavedModbusCommand> &rows, bool tcp,
                                     const PLC *plc);

// The build's findings of a master's saved rows as its frame, opened in decimal display, loads them and its
// command table's check reports them: each row with a mapping, each line cell of the master's kind its rules
// refuse, and each mapping and status the register table refused, with the refusal.
QStringList invalidSavedCommandCells(const std::vector<SavedModbusCommand> &rows, bool tcp, const PLC *plc,
                                     const ModbusCellRefusals &refusals = {});
