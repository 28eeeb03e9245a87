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

// The diagnostics socket of one thread, kept open: making and closing one for each question took half its time.
// Answers are matched to their question by sequence number, so a late answer to an earlier one is passed over.
class NetlinkSocket
{
public:
    NetlinkSocket() { open(); }
    ~NetlinkSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NetlinkSocket(const NetlinkSocket &) = delete;
    NetlinkSocket &operator=(const NetlinkSocket &) = delete;

    static NetlinkSocket &ofThisThread()
    {
        thread_local NetlinkSocket socket;
        if (socket.m_fd < 0)
            socket.open();
        return socket;
    }
    int fd() const { return m_fd; }
    quint32 nextSequence() { return ++m_sequence; }
    // After a failure the socket is made anew at the next question.
    void drop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    void open()
    {
        m_fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        // The kernel answers at once; a bound wait keeps a lost answer from holding the caller.
        const timeval wait{1, 0};
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }

    int m_fd = -1;
    quint32 m_sequence = 0;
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
    NetlinkSocket &netlink = NetlinkSocket::ofThisThread();
    if (netlink.fd() < 0)
        return std::nullopt;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.header.nlmsg_seq = netlink.nextSequence();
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
        != ssize_t(sizeof question)) {
        netlink.drop();
        return std::nullopt;
    }

    // One message answers an exact question: the socket's row, or an error (none such).
    alignas(nlmsghdr) char answer[8192];
    const nlmsghdr *header = nullptr;
    for (;;) {
        const ssize_t length = ::recv(netlink.fd(), answer, sizeof answer, 0);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            netlink.drop();
            return std::nullopt;
        }
        header = reinterpret_cast<const nlmsghdr *>(answer);
        if (!NLMSG_OK(header, size_t(length)))
            return std::nullopt;
        if (header->nlmsg_seq == question.header.nlmsg_seq)
            break;
    }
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
