#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ModbusConfig;
class ModbusSlaveConfig;
class ModebusCommamdTableView;
class ProjectMag;

// A parsed Modbus leaf path: "PLC name/MB TCP Master" and the other three.
struct ModbusLeafPath
{
    bool ok = false;
    int kind = 0;  // 1 TCP master, 2 COM master, 3 TCP slave, 4 COM slave
    QString plcName;
    QString leafName;
    QString fullPath;
    bool master = false;
    bool tcp = false;
};

// The operations through which the AI assistant reaches the Modbus frames.
namespace ModbusConfigOps {

int leafKind(const QString &leaf);
QString leafName(int kind);
ModbusLeafPath parseLeafPath(const QString &path);
bool isLeafPath(const QString &path);
QString pathHint();
bool isModbusQuery(const QString &keyword);
QString lookup(const ProjectMag *project, const QString &keyword);

int jsonToInt(const QJsonValue &value, bool *ok, int fallback);
int parseTriggerMode(const QJsonValue &value, bool *ok);
QString triggerModeName(int mode);
QString normalizeAddress(const QString &text);
bool isValidFunctionCode(int code);

bool isConfiguredRow(const ModebusCommamdTableView *table, int row);
int countConfiguredCommands(const ModbusConfig *frame);
QJsonObject commandJson(const ModebusCommamdTableView *table, int row);
// The content objects of a read: {mode, tab, commands} and the slave settings.
QJsonObject masterContent(const ModbusConfig *frame);
QJsonObject slaveContent(const ModbusSlaveConfig *frame);

} // namespace ModbusConfigOps
