#pragma once

#include <set>

namespace Hmi {

// The link's wait for what comes on the broker connection or for a send queued meanwhile: the library's receive
// cannot be woken, so the link waits on the connection's own socket and on a wake-up of its own together. The
// library does not name its socket: it is the one stream socket to the broker's port that its connect made.
class BrokerSocketWait
{
public:
    BrokerSocketWait();
    ~BrokerSocketWait();
    BrokerSocketWait(const BrokerSocketWait &) = delete;
    BrokerSocketWait &operator=(const BrokerSocketWait &) = delete;

    // The descriptors of this process's stream sockets connected to port.
    static std::set<int> socketsTo(int port);
    // Watches the one socket to port that is not among before; none when there is not exactly one.
    void watchNew(int port, const std::set<int> &before);
    void forget() { m_socket = -1; }
    bool watching() const { return m_socket >= 0 && m_wake >= 0; }

    // Ends a wait under way, or the next one at once. Any thread.
    void wake();
    // Until the socket has something to read, a wake-up came or waitMs passed.
    void wait(int waitMs);

private:
    int m_wake = -1;
    int m_socket = -1;
};

} // namespace Hmi
