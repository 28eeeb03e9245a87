#pragma once

#include <hardware/pluginapi/FieldbusServices.h>

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <map>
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
    struct Resolved
    {
        quint8 region = FieldbusMapNone;
        int span = 0;
        QString error;
    };
    struct Range
    {
        quint8 region = FieldbusMapNone;
        int start = -1;
        int end = -1;
        QString error;
    };

    void process(const FieldbusMapRequest &request, FieldbusMapReply &reply);
    void allocate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply);
    void validate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply);
    void query(FieldbusMapReply &reply) const;
    void release(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply);

    static Resolved resolveType(const FieldbusMapTypeSpec &spec);
    static Range parseAddress(const QString &text);
    // The key of a binding other than `key` that overlaps the range; empty when none does.
    QString conflictingKey(const QString &key, quint8 region, int start, int end) const;
    // Who holds a binding, for a refusal to name: "D0100..D0109 of MB TCP Master row 1, Mapping Address".
    QString holderText(const QString &key) const;
    // The holder as the user knows it: "MB COM Master row 1, Mapping Address"; "ferrule cfg1 held" for others.
    static QString holderName(const FieldbusMapAllocatedBinding &holder);
    // The first free range of span units from first to the last unit below limit; -1 when none.
    int findFree(const QString &key, quint8 region, int first, int limit, int span) const;
    int lengthOf(quint8 region) const;
    void store(const QString &key, const FieldbusMapAllocatedBinding &binding, FieldbusMapReply *reply);
    bool take(const QString &key);
    static void answerWith(const FieldbusMapAllocatedBinding &binding, FieldbusMapReply &reply);

    // The bindings of each address space (M, B and D, X, Y) by start, so a
    // search walks them in order instead of sorting the table each time.
    struct Span
    {
        int end;
        QString key;
    };
    struct Spans
    {
        QHash<QString, FieldbusMapAllocatedBinding> table;
        std::array<std::multimap<int, Span>, 4> byStart;
    };

    PLC *m_plc;
    mutable std::mutex m_mutex;
    Spans m_spans;
};

QString fieldbusMapAddressText(quint8 region, int start, int end);
