#pragma once

// How many connections each address opened lately, each counting half as much for every half-life
// it is old: past the cap of connections without a session, an address that opens many times more
// than another gives way first, so that a flood spread over many addresses does not close the
// handshake of a client that opens one now and then.

#include <QByteArray>
#include <QHash>

#include <cstdint>

class UaConnectionTally
{
public:
    void opened(const QByteArray &address, int64_t nowMs);
    // The order of magnitude (base 2) of what address opened lately: 0 for about one or none.
    int magnitude(const QByteArray &address, int64_t nowMs) const;

private:
    struct Count
    {
        double value = 0.0;
        int64_t atMs = 0;
    };
    static double decayed(const Count &count, int64_t nowMs);
    // At most this many addresses are kept: past it, the quiet ones leave, or all when few are quiet.
    void makeRoom(int64_t nowMs);

    QHash<QByteArray, Count> counts;
};
