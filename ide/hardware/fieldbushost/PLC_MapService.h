#pragma once

#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/pluginapi/FieldbusServices.h>

#include <QList>
#include <QString>

#include <mutex>

class ModuleFrame;
class PLC;

// A hardware address block for the I/O map of a rack; the module's own map is kept clear.
struct FieldbusHardwareRequest
{
    qint32 area = 0; // 0 X, 1 Y, 2 D
    qint32 width = 0;
    QString pluginId; // empty means "hardware"
    QString instanceId;
    QString bindingKey;
    const ModuleFrame *module = nullptr;
};

struct FieldbusHardwareReply
{
    bool ok = false;
    QString message;
    QString address;
    qint32 start = -1;
    qint32 end = -1;
};

// An I/O map operand: X or Y with an octal number, D with a decimal one.
bool parseHardwareOperand(const QString &text, int *area, int *number);
QString hardwareOperandText(int area, int number);

// The PLC's one table of addresses that do not come from the user's program:
// fieldbus process data, the hardware I/O map and peer-exchange variables.
// Each holder binds under pluginId|instanceId|bindingKey; ranges of different
// holders never overlap. The table lives in memory only; holders bind again
// when a project opens.
class PLC_MapService : public IFieldbusMapService
{
public:
    explicit PLC_MapService(PLC *plc) : m_plc(plc) {}

    bool handle(const FieldbusMapRequest &request, FieldbusMapReply &reply) override;
    bool handleBatch(const QVector<FieldbusMapRequest> &requests, QVector<FieldbusMapReply> &replies) override;

    // Sorted by region, start and binding key.
    QList<FieldbusMapAllocatedBinding> bindings() const;

    // Hardware I/O map: area 0 X, 1 Y, 2 D; an empty pluginId means "hardware".
    bool bindHardware(const QString &pluginId, const QString &instanceId, const QString &bindingKey, int area,
                      int start, int end, QString *error = nullptr);
    bool releaseHardware(const QString &pluginId, const QString &instanceId, const QString &bindingKey);
    // Every "hardware" binding, or only those of one module slot.
    void releaseHardwareBindings(const QString &instanceId);
    bool allocateHardware(const FieldbusHardwareRequest &request, FieldbusHardwareReply &reply);
    // After a configuration is read: the "hardware" bindings become exactly the rack's maps.
    void rebuildHardwareBindings(const ModuleFrame *module);

    PLC *plc() const { return m_plc; }

private:
    void process(const FieldbusMapRequest &request, FieldbusMapReply &reply);
    void allocate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply);
    void validate(const FieldbusMapRequest &request, FieldbusMapReply &reply);
    void query(FieldbusMapReply &reply) const;
    void release(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply);

    static void answerWith(const FieldbusMapAllocatedBinding &binding, FieldbusMapReply &reply);

    PLC *m_plc;
    mutable std::mutex m_mutex;
    FieldbusMapTable m_table;
};
