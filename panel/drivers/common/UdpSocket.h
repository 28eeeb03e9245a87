#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {

// Blocking request/response datagram client of the Ethernet drivers: one
// request datagram out, one reply datagram in, under a receive time-out.
class UdpSocket
{
public:
    UdpSocket() = default;
    ~UdpSocket() { close(); }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    bool isOpen() const { return m_fd != -1; }
    int close();
    bool connectTo(const std::string &host, uint16_t port, int timeoutMs, std::string *error);
    // Datagrams still waiting from earlier requests (late replies) are dropped
    // before the request goes out, so a late reply is never taken for this one.
    bool transact(const std::vector<uint8_t> &request, std::vector<uint8_t> *response, uint32_t maxSize,
                  std::string *error);

private:
    int m_fd = -1;
};

} // namespace hmi
