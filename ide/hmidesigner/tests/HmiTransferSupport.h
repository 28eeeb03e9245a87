#pragma once

#include <MessageCapture.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers of the tests that take an HMI project to a real palisade.

// Processes events until the condition holds; false after boundMs.
bool waitFor(const std::function<bool()> &condition, int boundMs = 60000);
void writeText(const QString &path, const QByteArray &text);
QByteArray readText(const QString &path);
int countOf(const QString &path, const QString &text);
// A private settings file of the user: the transfer key and port.
void writePrivateSettings(const QString &path, const QByteArray &key, int port);
QStringList zipNames(const QByteArray &zip);
// Expects the pack's entries at the archive's root: index, Home screen, UI font
// and the Modbus TCP driver under drivers/, no "pack" or device folder level.
void expectPackLayout(const QStringList &names);
// What the runtime's gateway on 127.0.0.1 answers a GET of the path, or a POST
// of the body when one is given; empty when it does not answer within 10 s.
QJsonObject gatewayJson(quint16 port, const QString &path, const QByteArray &postBody = QByteArray());
// runtime.json in the folder with the gateway on loopback at the ports.
void writeRuntimeJson(const QString &folder, quint16 httpPort, quint16 wsPort);
// A pack of one empty screen "Idle", written by python's zipfile; empty when python fails.
QByteArray idlePack(const QString &folder);
// The pid the simulation start writes to the debug log, while a capture lives: the last one logged, 0 before one.
class StartedPidCapture
{
public:
    qint64 pid() const;
    void clear() { m_log.clear(); }

private:
    MessageCapture m_log;
};

// The environment the simulation's detached start passes on to palisade: a
// slot under root holding the start pack and runtime.json with free gateway
// ports (the HTTP port given, when it is), its log and configuration folder.
// Set while the object lives.
class SimulationEnvironment
{
public:
    SimulationEnvironment(const QString &root, const QByteArray &startPack, quint16 gatewayHttpPort = 0);
    ~SimulationEnvironment();
    QString log;
    quint16 httpPort = 0;
    quint16 wsPort = 0;

private:
    QList<QPair<const char *, QString>> m_variables;
};

namespace QuorvantisTest {
class OtherAccount;
}

// palisade as a panel: its slot holds a first pack and runtime.json with free
// gateway ports (the HTTP port given, when it is); it takes packs under the key
// on the transfer port. Without a first pack it idles on the default ports.
// Run as another account when one is given, which then owns all under root.
struct Panel
{
    Panel(const QString &root, const QByteArray &firstPack, int transferPort, const QByteArray &key,
          quint16 gatewayHttpPort = 0, const QuorvantisTest::OtherAccount *account = nullptr);
    ~Panel();
    int packsLoaded() const;

    QString slot;
    QString log;
    quint16 httpPort = 0;
    quint16 wsPort = 0;
    QProcess process;
    bool ok = false;
};
