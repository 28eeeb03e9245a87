#pragma once

#include <frames/AiFrameAccess.h>
#include <frames/AiFrameReadResult.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QJsonValue>
#include <QString>

class Framebase;
class ModbusConfig;
class ModbusSlaveConfig;
class ModebusCommamdTableView;
class IFieldbusMapService;
class PLC_Project;
class ProjectMag;

// A resolved trigger: the condition for the table and, for an address
// trigger, the BOOL variable that names the bit.
struct ModbusTriggerBinding
{
    QString condition;
    QString variableName;
    QString address;
    QJsonObject variableRow; // empty unless the variable is new in this write
};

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

AiFrameReadResult readMaster(const ModbusConfig *frame);
AiFrameReadResult readSlave(const ModbusSlaveConfig *frame);

AiFrameWriteResult writeError(const QString &code, const QString &message, const QString &hint = QString());
AiFrameWriteResult writeMaster(ProjectMag *project, ModbusConfig *frame, const QJsonObject &content, bool created);
AiFrameWriteResult writeSlave(ProjectMag *project, ModbusSlaveConfig *frame, const QJsonObject &content, bool created);
// The frames' write slot: JSON object text, a read envelope unwrapped.
AiFrameWriteResult writeContentText(Framebase *frame, const QString &content);
AiFrameDeleteResult deleteFrame(ProjectMag *project, Framebase *frame);
QJsonObject deleteCommand(ProjectMag *project, ModbusConfig *frame, int slot);
QJsonObject errorJson(const QString &code, const QString &message, const QString &hint = QString());

QString mapVariableType(int words);
QString requestedMapAddress(const QJsonObject &command);
QString allocateMapAddress(PLC_Project *plc, const ModebusCommamdTableView *table, int row, int words,
                           const QString &requested, QString *message);
QString allocateStatusAddress(PLC_Project *plc, const ModebusCommamdTableView *table, int row,
                              const QString &requested, QString *message);
void releaseBinding(IFieldbusMapService *service, const ModebusCommamdTableView *table, int row, const QString &key);
void releaseRowBindings(PLC_Project *plc, const ModebusCommamdTableView *table, int row);
void releaseAllBindings(PLC_Project *plc, const ModebusCommamdTableView *table);

bool isTriggerBitAddress(const QString &text);
QString defaultTriggerVariableName(const QString &address);
ModbusTriggerBinding resolveTrigger(int mode, const QString &condition, const QString &requestedName,
                                    const QString &leaf, QMap<QString, QString> &triggers);

bool isProjectSerialPort(const PLC_Project *plc, const QString &name);
QString serialPortHint(const PLC_Project *plc);
bool checkComPortConflict(const PLC_Project *plc, int kind, const QString &port, QString *message);
bool masterUsesComPort(const ModbusConfig *frame, const QString &port);

QJsonObject upsertUserVariables(PLC_Project *plc, const QJsonArray &rows, const QString &tab);
QJsonObject removeUserVariables(PLC_Project *plc, const QStringList &names, const QString &tab);
QStringList boundVariables(const ModebusCommamdTableView *table);
QJsonArray manifestVars(const QJsonObject &tabEntry);

} // namespace ModbusConfigOps
