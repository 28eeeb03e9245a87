#pragma once

#include <QHostAddress>
#include <QString>

namespace Hmi {

// The address every server of the runtime listens on, from display.network.bind:
// "localhost" is loopback, "0.0.0.0" every IPv4 address and "::" every address of
// both families (one listener for IPv4 and IPv6).
QHostAddress listenAddressOf(const QString &bind);

// A listener's address and port as the log and a status name them: "[::]" for the one listener of both families,
// which Qt spells 0.0.0.0, and an IPv6 address in brackets.
QString listenEndpointText(const QHostAddress &address, quint16 port);

// Whether a socket on the local address `local` stands in the way of a listener
// on `listen` at the same port: the same address, or either of them a wildcard
// that covers the other.
bool coversListenAddress(const QHostAddress &listen, const QHostAddress &local);

} // namespace Hmi
