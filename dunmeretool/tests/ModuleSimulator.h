#pragma once

#include <dunmeretool/link/ModuleLink.h>

#include <TestPeers.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The couplers' side of the module link (tests/data/module_sim.py) on a
// loopback address or one end of a pseudo-terminal pair.
class ModuleSimulator : public ScriptPeer
{
public:
    // Any free ports unless given; the chosen ones are read back.
    bool startNetwork(const QString &host, const QStringList &options = {}, quint16 commandPort = 0,
                      quint16 firmwarePort = 0);
    // Another station at another address (127.0.0.3 or 127.0.0.4) on the ports of one already running, as
    // the tool reaches every station of a scan on the same ports. A station on ports of its own choice holds
    // them at those addresses too, so that another program's socket there cannot take them first.
    bool startBeside(const ModuleSimulator &running, const QString &host, const QStringList &options = {});
    bool startSerial(const QString &device, const QStringList &options = {});

    QByteArray bytes(const char *what) { return QByteArray::fromHex(command(what)); }
    QString text(const char *what) { return QString::fromUtf8(command(what)); }
    void set(const QString &key, const QString &value);

    quint16 commandPort = 0;
    quint16 firmwarePort = 0;
    quint16 datagramPort = 0;
};

// Moves the module link to the given ports for one test and back after it.
class LinkPortsOverride
{
public:
    LinkPortsOverride() : saved(moduleLinkPorts()) {}
    ~LinkPortsOverride() { moduleLinkPorts() = saved; }
    // Points the command, firmware and datagram ports at a running simulator.
    void useSimulator(const ModuleSimulator &simulator);

private:
    ModuleLinkPorts saved;
};

// A UDP port no one holds right now.
quint16 freeDatagramPort();
