#pragma once

#include <string>

namespace hmi {

// Blocking TCP client of the Ethernet drivers: connect with a time-out, send a
// whole buffer, receive an exact count. Any send or receive failure closes it.
class TcpSocket
{
public:
    TcpSocket() = default;
    ~TcpSocket() { close(); }
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    bool isOpen() const { return m_fd != -1; }
    void close();
    bool connectTo(const std::string &host, unsigned short port, int timeoutMs, std::string *error);
    bool sendAll(const unsigned char *data, unsigned int length, std::string *error);
    bool receiveExact(unsigned char *buffer, unsigned int length, std::string *error);

private:
    int m_fd = -1;
};

} // namespace hmi
