/*
 * Carries one TCP client on a non-blocking descriptor. A read notifier announces bytes, which the
 * owner fetches with receive or receiveWithin. Answers go straight to the kernel through send;
 * what it does not take is queued in waiting and sent by sendWaiting when the write notifier
 * fires. Failures are only reported, by a return value or the broken signal, and the owner decides
 * to close the link.
 */
#include "ModbusTcpLink.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Hmi {

namespace {

// Far above what a client that reads its answers ever leaves waiting (answers are at most 260 bytes).
constexpr int kMaxWaitingOutput = 64 * 1024;
// Several requests of a pipelining client at once; the notifier fires again for the rest.
constexpr int kReceiveChunk = 4096;

// Ports are stored in network byte order. An address of another family gives 0.
quint16 portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return 0;
}

// Errors that leave the connection usable, so the call can be repeated later.
bool transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

// Passes the bare descriptor on instead of letting Qt build a socket for it; the receiver of the
// signal has to close it.
void ModbusTcpListener::incomingConnection(qintptr descriptor)
{
    emit accepted(descriptor);
}

// If the peer is already gone, getpeername fails and the peer address stays null, which the owner
// can test.
ModbusTcpLink::ModbusTcpLink(qintptr descriptor, QObject *parent) : QObject(parent), fd(int(descriptor))
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        local = QHostAddress(reinterpret_cast<const sockaddr *>(&address));
        ownPort = portOf(address);
    }
    // The first call wrote the actual address length to size, so both are reset before being used
    // again.
    address = sockaddr_storage{};
    size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        peer = QHostAddress(reinterpret_cast<const sockaddr *>(&address));
        port = portOf(address);
    }
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &ModbusTcpLink::readable);
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would keep firing with nothing to
    // send.
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, &ModbusTcpLink::sendWaiting);
}

ModbusTcpLink::~ModbusTcpLink()
{
    close();
}

// Can be called again at no cost, as the destructor does. Answers still waiting are discarded.
void ModbusTcpLink::close()
{
    if (fd < 0)
        return;
    // The notifiers leave the event loop before their descriptor goes.
    readNotifier->setEnabled(false);
    writeNotifier->setEnabled(false);
    ::close(fd);
    fd = -1;
    waiting.clear();
}

ModbusTcpLink::Received ModbusTcpLink::receive(QByteArray *buffer)
{
    if (fd < 0)
        return Received::Closed;
    char chunk[kReceiveChunk];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
        buffer->append(chunk, int(n));
        return Received::Data;
    }
    // A result of 0 is the peer's orderly close and ends the link like a real error.
    return n < 0 && transient(errno) ? Received::Nothing : Received::Closed;
}

// Tries at least once, even with no wait. Nothing means that the time ran out or that giveWay
// asked to stop.
ModbusTcpLink::Received ModbusTcpLink::receiveWithin(QByteArray *buffer, std::chrono::microseconds wait,
                                                     const std::function<bool()> &giveWay)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    Received received = receive(buffer);
    while (received == Received::Nothing && std::chrono::steady_clock::now() < until) {
        if (giveWay())
            return Received::Nothing;
        // The peer woken by the last send may be waiting for this very processor.
        sched_yield();
        received = receive(buffer);
    }
    return received;
}

// True also covers a full socket buffer, with sent telling how far it got; false means the
// connection failed. MSG_NOSIGNAL turns a SIGPIPE, which would end the process, into an error.
bool ModbusTcpLink::sendSome(const char *data, int size, int *sent)
{
    *sent = 0;
    while (*sent < size) {
        const ssize_t n = ::send(fd, data + *sent, size_t(size - *sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        *sent += int(n);
    }
    return true;
}

// True means sent or queued. False means a failed connection or too much left unread.
bool ModbusTcpLink::send(const char *head, int headSize, const QByteArray &body)
{
    if (fd < 0)
        return false;
    if (!waiting.isEmpty()) {
        // Behind what waits already, so that answers keep their order.
        waiting.append(head, headSize);
        waiting.append(body);
        return waiting.size() <= kMaxWaitingOutput;
    }
    // Header and body leave in one call without being joined first. The casts are needed because
    // iovec has no const form; sending does not write to them.
    iovec parts[2] = {{const_cast<char *>(head), size_t(headSize)},
                      {const_cast<char *>(body.constData()), size_t(body.size())}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    ssize_t n = 0;
    do {
        n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && !transient(errno))
        return false;
    const int sent = int(std::max<ssize_t>(n, 0));
    if (sent < headSize + body.size()) {
        // What the kernel did not take waits for the socket to take more.
        if (sent < headSize)
            waiting.append(head + sent, headSize - sent);
        // With a 7-byte header and a 12-byte body, 4 bytes sent leave 3 of the header and the
        // whole body; 10 sent leave 9 of the body.
        const int bodySent = std::max(sent - headSize, 0);
        waiting.append(body.constData() + bodySent, body.size() - bodySent);
        writeNotifier->setEnabled(true);
    }
    return true;
}

// Sends what the socket takes now and keeps the rest for the next signal. On failure the notifier
// goes off before broken is emitted, or it would fire again for the dead connection.
void ModbusTcpLink::sendWaiting()
{
    int sent = 0;
    if (!sendSome(waiting.constData(), waiting.size(), &sent)) {
        writeNotifier->setEnabled(false);
        emit broken();
        return;
    }
    waiting.remove(0, sent);
    if (waiting.isEmpty())
        writeNotifier->setEnabled(false);
}

} // namespace Hmi
