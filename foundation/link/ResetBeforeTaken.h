#pragma once

class QTcpSocket;

// A connection the peer reset before the listener took it names no peer any more (the system no longer
// answers for its address): there is nothing to serve, to count under a peer or to tell. Aborts and frees
// such a socket and gives true; gives false for a connection that names its peer.
bool dropIfResetBeforeTaken(QTcpSocket *socket);
