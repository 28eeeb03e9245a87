#pragma once

#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <random>

namespace QuorvantisTest {

// The lowest port the kernel hands out for a listen on port 0 or an outgoing connection.
inline int ephemeralPortsFrom()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    const int low = range.open(QIODevice::ReadOnly) ? QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toInt(&ok) : 0;
    return ok && low > 12000 ? low : 32768;
}

// A loopback port free at the moment of asking, below the kernel's ephemeral range: a program that listens on it
// a while later still finds it free, for meanwhile no other test's listen on port 0 or outgoing connection is
// given it.
inline quint16 portBelowEphemeralRange()
{
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> below(10000, ephemeralPortsFrom() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(below(random))))
            return probe.serverPort();
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace QuorvantisTest
