/*
 * Turns the command list under a frame's element into plain rows, up to the caller's limit, and
 * counts the rest. Nothing is judged here: texts pass through as written, and a number that does
 * not parse becomes 0.
 */
#include "ModbusSavedCommands.h"

#include <QDomNodeList>

namespace {

SavedModbusCommand readCommand(const QDomElement &config)
{
    auto text = [&config](const char *name) { return config.attribute(QString::fromLatin1(name)); };
    SavedModbusCommand command;
    command.ip = text("IP");
    command.port = text("PORT");
    command.comPort = text("COM_ID");
    command.status = text("STE");
    command.format = text("FORMAT");
    command.slaveId = text("ID");
    command.triggerMode = text("TRIG_MODE").toUInt();
    command.triggerCondition = text("TRIG_COND");
    command.functionCode = text("FUN_CODE").toUInt();
    command.slaveRegister = text("REG");
    command.quantity = text("QUANTITY");
    command.mapping = text("MAP");
    command.swapBytes = text("SWAP").toUInt();
    command.timeout = text("TIME_OUT");
    // These three stay unset when their attribute is missing, which keeps an absent value apart
    // from an empty text or a 0.
    if (config.hasAttribute(QStringLiteral("VARIABLE")))
        command.variable = text("VARIABLE");
    if (config.hasAttribute(QStringLiteral("STATUS_VAR")))
        command.statusVariable = text("STATUS_VAR");
    if (config.hasAttribute(QStringLiteral("WORD_COUNT")))
        command.wordCount = text("WORD_COUNT").toInt();
    return command;
}

} // namespace

SavedModbusCommands readSavedModbusCommands(const QDomElement &frameElement, int maxRows)
{
    SavedModbusCommands saved;
    const QDomNodeList lists = frameElement.elementsByTagName(QStringLiteral("modubus_command"));
    if (lists.isEmpty())
        return saved;
    const QDomNodeList configs = lists.at(0).toElement().elementsByTagName(QStringLiteral("config"));
    // With 3 configs and a limit of 2, two rows are read and leftOut is 1; qMax keeps it at 0
    // below the limit.
    saved.leftOut = qMax(0, configs.size() - maxRows);
    const int count = qMin(configs.size(), maxRows);
    for (int i = 0; i < count; ++i)
        saved.rows.push_back(readCommand(configs.at(i).toElement()));
    return saved;
}
