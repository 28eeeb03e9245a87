/*
 * Starts the module simulator script under python3, on network ports or on a serial device, and
 * makes its ports the ones the tool's links use. A network start reads back the ports the script
 * reports; further stations reuse two of them at another address. Those numbers are valid only
 * after a successful start, so both the neighbours and the port override have to come later.
 */
#include "ModuleSimulator.h"

#include <QUdpSocket>

namespace {

QString simulatorScript() { return QStringLiteral(DUNMERE_TEST_DATA "/module_sim.py"); }

// Where the tests start stations beside another, on its ports.
const char kBesideAddresses[] = "127.0.0.3,127.0.0.4";

} // namespace

bool ModuleSimulator::startNetwork(const QString &host, const QStringList &options, quint16 commandPort_,
                                   quint16 firmwarePort_)
{
    const QStringList arguments = QStringList{simulatorScript(), QStringLiteral("--host"), host,
                                              QStringLiteral("--command-port"), QString::number(commandPort_),
                                              QStringLiteral("--firmware-port"), QString::number(firmwarePort_),
                                              QStringLiteral("--datagram-port"), QStringLiteral("0"),
                                              QStringLiteral("--hold-beside"), QLatin1String(kBesideAddresses),
                                              QStringLiteral("--lifetime"), QStringLiteral("120")}
                                  + options;
    // The caller's options come last, after the fixed ones.
    if (!startProgram(QStringLiteral("/usr/bin/python3"), arguments))
        return false;
    const QStringList ports = text("ports").split(QLatin1Char(' '));
    // The reply has to be three numbers separated by single blanks, in the order command,
    // firmware, datagram.
    if (ports.size() != 3)
        return false;
    commandPort = quint16(ports.at(0).toUInt());
    firmwarePort = quint16(ports.at(1).toUInt());
    datagramPort = quint16(ports.at(2).toUInt());
    return true;
}

bool ModuleSimulator::startBeside(const ModuleSimulator &running, const QString &host, const QStringList &options)
{
    // The running station must have started, as its ports are copied here.
    return startNetwork(host, options, running.commandPort, running.firmwarePort);
}

bool ModuleSimulator::startSerial(const QString &device, const QStringList &options)
{
    // No ports are read back, so the port fields stay as they were.
    return startProgram(QStringLiteral("/usr/bin/python3"),
                        QStringList{simulatorScript(), QStringLiteral("--serial"), device, QStringLiteral("--lifetime"),
                                    QStringLiteral("120")}
                            + options);
}

void ModuleSimulator::set(const QString &key, const QString &value)
{
    command(QStringLiteral("set %1 %2").arg(key, value).toUtf8());
}

void LinkPortsOverride::useSimulator(const ModuleSimulator &simulator)
{
    moduleLinkPorts().command = simulator.commandPort;
    moduleLinkPorts().firmware = simulator.firmwarePort;
    moduleLinkPorts().datagramModule = simulator.datagramPort;
    // The local end gets a port of its own, separate from the module's.
    moduleLinkPorts().datagramLocal = freeDatagramPort();
}

quint16 freeDatagramPort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose; the probe gives the port up on return, so the caller can bind
    // it.
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(0));
    return probe.localPort();
}
