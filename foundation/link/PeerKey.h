#pragma once

#include <QString>

// What the limits and counts of outside peers go by: an address as it is, but every loopback
// address (127.0.0.0/8, ::1) as one and an IPv6 address by its /64, the network one host holds
// many addresses of; an IPv4 address mapped into IPv6 as itself. Text that is no address stays.
QString peerKey(const QString &address);


// What a peer counts by where every place is taken: an IPv6 /64 by the /56 it lies in, the network one
// site is routed; every other key as it is.
QString peerNetwork(const QString &key);

// The network of that many bits (48 or 56) an IPv6 /64 key lies in, as "network/bits"; every other key as it is.
QString peerPrefix(const QString &key, int bits);
