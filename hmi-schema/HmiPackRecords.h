#pragma once

// The records of a pack's connections and tags as connections.json and tags.json hold them, and their one
// reading: the designer shows and the runtime runs exactly what these give of a file. What each side keeps
// beyond the file (the runtime's link state, the designer's origin of an automatic tag) lies in its own type.

#include <hmi-schema/script/ScriptRecords.h>

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace Hmi {

// A tag's register on its connection.
struct ConnectionMapEntry
{
    QString tag;
    QString address;
    QString rw = QStringLiteral("rw");
};

// One connection of connections.json.
struct ConnectionRecord
{
    QString id;
    QString description;
    QString driver = QStringLiteral("implicit");
    QString driverVersion = QStringLiteral("1.0.0");
    QString link = QStringLiteral("inproc");
    QString interfaceName;
    QString host;
    int port = 502;
    QString serialPort;
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 1;
    QString parity = QStringLiteral("none");
    int station = 1;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    bool enabled = true;
    QJsonObject driverOptions;
    QVector<ConnectionMapEntry> maps;
};

// The bounds a connection's timing and serial frame are read within: a shorter wait or retry would keep a
// driver spinning on a dead link.
constexpr int kConnectionMinTimeoutMs = 50;
constexpr int kConnectionMinReconnectMs = 50;
// The shortest cycle a tag is read at.
constexpr int kTagMinCycleMs = 20;

// The link a driver runs over when the connection names none: in process for the local and implicit drivers,
// RS-485 for the serial protocols, else Ethernet.
QString defaultLinkForDriver(const QString &driver);

// One connection object as both sides read it; the older form's "params" (host, port, serialPort, unitId or
// station) is read where the member itself is absent. Maps without a tag are dropped.
ConnectionRecord readConnectionRecord(const QJsonObject &object);

// A device address split into its area (its first areaLength characters, or without a length its leading
// letters), offset and bit, the joiner (else one ':' or '.') after the area dropped: "D100.3" gives D, 100 and 3,
// "D:100" D and 100. False for an address without both letters and what follows them.
bool splitDeviceAddress(const QString &address, int areaLength, const QString &joiner, QString *area, QString *offset,
                        int *bit);
// An address of area, offset and bit, the area joined by joiner unless the offset begins with it: D, 100 and 3
// give "D100.3".
QString composeDeviceAddress(const QString &area, const QString &offset, int bit, const QString &joiner = QString());

// One tag object as both sides read it: its id ("name" of an older file where "id" is absent), its comment
// ("description"), its connection ("connection"), its cycle ("pollMs", at least 20 ms), its confirmation
// ("confirm"), its address with area, offset and bit following each other where the file gives only one form;
// limits, scaling, decimals and unit only for the numeric types. A tag without an id reads with an empty one.
TagDef readTagRecord(const QJsonObject &object);

// A numeric tag's limits as tags.json holds them: each where the tag has it and none where it has not, so that a
// tag without limits, bounded by its type alone on the panel, stays so through every save.
void writeTagLimits(QJsonObject *object, bool hasMin, double min, bool hasMax, double max);

} // namespace Hmi
