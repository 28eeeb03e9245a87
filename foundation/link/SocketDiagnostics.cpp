#include "SocketDiagnostics.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An address as the diagnostics take it: an IPv4 one (or one mapped into IPv6) in the first word, in network order.
void putAddress(const QHostAddress &address, bool v4, __be32 words[4])
{
    if (v4) {
        words[0] = qToBigEndian(address.toIPv4Address());
        return;
    }
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(words, bytes.c, 16);
}

QHostAddress takeAddress(const __be32 words[4], int family)
{
    if (family == AF_INET)
        return QHostAddress(qFromBigEndian(words[0]));
    return QHostAddress(reinterpret_cast<const quint8 *>(words));
}

class NetlinkSocket
{
public:
    NetlinkSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {
        // The kernel answers at once; a bound wait keeps a lost answer from holding the caller.
        const timeval wait{1, 0};
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NetlinkSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NetlinkSocket(const NetlinkSocket &) = delete;
    NetlinkSocket &operator=(const NetlinkSocket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<SocketTableRow> tcpSocketRow(const QHostAddress &local, quint16 localPort, const QHostAddress &remote,
                                           quint16 remotePort, bool *answered)
{
    bool unused = false;
    bool &told = answered ? *answered : unused;
    told = false;
    bool localV4 = false;
    bool remoteV4 = false;
    const QHostAddress plainLocal(local.toIPv4Address(&localV4));
    const QHostAddress plainRemote(remote.toIPv4Address(&remoteV4));
    if (localV4 != remoteV4) {
        // No socket joins an IPv4 end to an IPv6 one.
        told = true;
        return std::nullopt;
    }
    // A dual-stack socket that reaches an IPv4 end is found under its IPv4 addresses.
    const bool v4 = localV4;
    NetlinkSocket netlink;
    if (netlink.fd() < 0)
        return std::nullopt;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.request.sdiag_family = v4 ? AF_INET : AF_INET6;
    question.request.sdiag_protocol = IPPROTO_TCP;
    question.request.idiag_states = ~0u;
    question.request.id.idiag_sport = qToBigEndian(localPort);
    question.request.id.idiag_dport = qToBigEndian(remotePort);
    putAddress(v4 ? plainLocal : local, v4, question.request.id.idiag_src);
    putAddress(v4 ? plainRemote : remote, v4, question.request.id.idiag_dst);
    question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.fd(), &question, sizeof question, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        != ssize_t(sizeof question))
        return std::nullopt;

    alignas(nlmsghdr) char answer[8192];
    ssize_t length = 0;
    do
        length = ::recv(netlink.fd(), answer, sizeof answer, 0);
    while (length < 0 && errno == EINTR);
    if (length <= 0)
        return std::nullopt;
    // One message answers an exact question: the socket's row, or an error (none such).
    const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
    if (!NLMSG_OK(header, size_t(length)))
        return std::nullopt;
    if (header->nlmsg_type == NLMSG_ERROR) {
        const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
        told = header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) && error->error == -ENOENT;
        return std::nullopt;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    told = true;
    const auto *message = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
    SocketTableRow row;
    row.local = takeAddress(message->id.idiag_src, message->idiag_family);
    row.localPort = qFromBigEndian(message->id.idiag_sport);
    row.remote = takeAddress(message->id.idiag_dst, message->idiag_family);
    row.remotePort = qFromBigEndian(message->id.idiag_dport);
    row.state = message->idiag_state;
    row.uid = message->idiag_uid;
    row.inode = QByteArray::number(message->idiag_inode);
    return row;
}
