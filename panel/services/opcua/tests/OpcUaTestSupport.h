#pragma once

// The host, configurations and the node-opcua client runs of the OPC UA tests.

#include <services/opcua/OpcUaServer.h>

#include <drivers/tests/NodePeer.h>

#include <LoopbackPorts.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <MissingPeer.h>


namespace OpcUaTest {

inline QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

inline QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

// The service's log callback: "level message" lines.
inline void collectLog(int level, const QString &message)
{
    QMutexLocker lock(&logMutex());
    logLines().append(QString::number(level) + QLatin1Char(' ') + message);
}

inline QStringList loggedLines()
{
    QMutexLocker lock(&logMutex());
    return logLines();
}

inline void clearLog()
{
    QMutexLocker lock(&logMutex());
    logLines().clear();
}

// Below the kernel's ephemeral range: no other program's listen on port 0 takes it before the server listens.
inline int freePort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The host side: tag values to read and the writes asked for.
struct FakeHost
{
    QMutex mutex;
    QMap<QString, Hmi::ServiceTagValue> values;
    QList<Hmi::ExternalWriteRequest> writes;
    int answer = 0;
    QString answerText;

    Hmi::ServiceHooks hooks()
    {
        Hmi::ServiceHooks h;
        h.readTag = [this](const QString &tag) {
            QMutexLocker lock(&mutex);
            return values.value(tag);
        };
        h.requestWrite = [this](const Hmi::ExternalWriteRequest &request, QString *error) {
            QMutexLocker lock(&mutex);
            writes.append(request);
            if (error)
                *error = answerText;
            return answer;
        };
        return h;
    }
    void set(const QString &tag, const QVariant &value, const QString &quality = QString(), qint64 ts = 0)
    {
        QMutexLocker lock(&mutex);
        values[tag] = {true, value, quality, ts};
    }
    int writeCount()
    {
        QMutexLocker lock(&mutex);
        return writes.size();
    }
};

inline Hmi::OpcUaNode node(const QString &tag, const QString &path, const QString &type, const QString &access = "r",
                           const QString &comment = QString(), const QString &unit = QString())
{
    Hmi::OpcUaNode n;
    n.tag = tag;
    n.path = path;
    n.type = type;
    n.access = access;
    n.comment = comment;
    n.unit = unit;
    return n;
}

inline Hmi::OpcUaServerConfig serverConfig(int port)
{
    Hmi::OpcUaServerConfig c;
    c.enabled = c.active = true;
    c.listenPort = port;
    c.applicationName = "Panel Test";
    c.applicationUri = "urn:quorvantis:test:panel";
    c.minSamplingMs = 200;
    c.nodes = {node("Level", "Line1/Tank/Level", "REAL", "rw", "Level sensor", "m"),
               node("Temp", "Line1/Tank/Temp", "LINT", "r"), node("T1", "", "INT16", "rw")};
    return c;
}

// Waits for the set-up to end; true when the server serves.
inline bool serving(const Hmi::OpcUaServer &server)
{
    return ::waitFor([&] {
               const QJsonObject s = server.statusJson();
               return s.value("running").toBool() || !s.value("error").toString().isEmpty();
           }, 30000)
           && server.statusJson().value("running").toBool();
}

inline QString url(const Hmi::OpcUaServer &server)
{
    return server.statusJson().value("listen").toString();
}

inline QString clientScript()
{
    return QStringLiteral(OPCUA_TEST_DATA "/opcua_client.js");
}

inline QString planText(const QString &endpoint, const QJsonArray &steps, const QJsonObject &extra = QJsonObject())
{
    QJsonObject plan = extra;
    plan.insert("url", endpoint);
    plan.insert("steps", steps);
    return QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact));
}

// One run of the client script: the results of its steps.
inline QJsonArray runClient(const QString &endpoint, const QJsonArray &steps, const QJsonObject &extra = QJsonObject())
{
    QString why;
    const QByteArray result = NodePeer::run(clientScript(), {planText(endpoint, steps, extra)}, 90000, &why);
    if (result.isEmpty())
        ADD_FAILURE() << why.toStdString();
    return QJsonDocument::fromJson(result).array();
}

inline QJsonObject step(const char *op, const QJsonObject &more = QJsonObject())
{
    QJsonObject o = more;
    o.insert("op", op);
    return o;
}

inline QStringList names(const QJsonValue &browse)
{
    QStringList out;
    for (const QJsonValue &ref : browse["refs"].toArray())
        out.append(ref["name"].toString());
    return out;
}

} // namespace OpcUaTest

#define SKIP_WITHOUT_CLIENT()                                                                                   \
    if (!NodePeer::missing("node-opcua-client").isEmpty())                                                      \
        QUORVANTIS_MISSING_PEER(NodePeer::missing("node-opcua-client").toStdString());
