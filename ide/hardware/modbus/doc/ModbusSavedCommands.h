#pragma once

#include <QDomElement>
#include <QString>

#include <optional>
#include <vector>

// A Modbus master's command rows as the project file keeps them ("modubus_command" of the frame's element),
// read with no table: the command table loads these rows and a check with no window reads them alike.

// One saved row: each attribute as written, the trigger mode, function code and byte swap as numbers.
struct SavedModbusCommand
{
    QString ip;
    QString port;
    QString comPort;
    QString status;
    QString format;
    QString slaveId;
    uint triggerMode = 0;
    QString triggerCondition;
    uint functionCode = 0;
    QString slaveRegister;
    QString quantity;
    QString mapping;
    uint swapBytes = 0;
    QString timeout;
    std::optional<QString> variable;
    std::optional<QString> statusVariable;
    std::optional<int> wordCount;
};

// A Modbus command table accepts at most this many rows.
constexpr int kMaxModbusRows = 64;

struct SavedModbusCommands
{
    std::vector<SavedModbusCommand> rows;
    // The rows past the most a table holds, which are not read.
    int leftOut = 0;
};

SavedModbusCommands readSavedModbusCommands(const QDomElement &frameElement, int maxRows);
