#pragma once

#include <QHostAddress>

namespace Hmi {

// Whether the only sockets that stand in the way of a listener on `listen` at a local port are
// closed connections waiting out their TIME_WAIT, as an outgoing connection that happened to take
// the port leaves them: no program holds it, and it frees within a minute. Sockets on addresses
// the listener does not cover do not count.
bool onlyClosedConnectionsOn(quint16 port, const QHostAddress &listen);

// Waits for such a port to free; false at once when a program holds it, or when it did not free in time.
bool waitPastTimeWait(quint16 port, const QHostAddress &listen);

} // namespace Hmi
