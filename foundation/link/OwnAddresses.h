#pragma once

#include <QHostAddress>

// Whether an address is one of this machine's: a loopback address or one of its interfaces'. The interfaces are
// listed again only after the kernel told of an address or a link that came or went, so the question costs a
// look at that notice rather than a walk of every interface (tens of microseconds) for each connection.
bool isOwnAddress(const QHostAddress &address);
