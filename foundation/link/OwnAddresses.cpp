#include "OwnAddresses.h"

#include <QList>
#include <QMutex>
#include <QNetworkInterface>

#include <algorithm>
#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The machine's addresses as last listed, with the kernel's notices of changes since.
class OwnAddressList
{
public:
    OwnAddressList()
    {
        // Subscribed before the first listing, so no change between the two is missed.
        m_notices = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        sockaddr_nl groups{};
        groups.nl_family = AF_NETLINK;
        groups.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (m_notices >= 0 && ::bind(m_notices, reinterpret_cast<sockaddr *>(&groups), sizeof groups) != 0) {
            ::close(m_notices);
            m_notices = -1;
        }
        m_addresses = QNetworkInterface::allAddresses();
    }
    ~OwnAddressList()
    {
        if (m_notices >= 0)
            ::close(m_notices);
    }
    OwnAddressList(const OwnAddressList &) = delete;
    OwnAddressList &operator=(const OwnAddressList &) = delete;

    bool contains(const QHostAddress &address)
    {
        QMutexLocker lock(&m_mutex);
        if (changedSinceListed())
            m_addresses = QNetworkInterface::allAddresses();
        return std::any_of(m_addresses.cbegin(), m_addresses.cend(), [&](const QHostAddress &own) {
            return own.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
        });
    }

private:
    // Takes every notice waiting; without notices (no netlink) every question lists the interfaces.
    bool changedSinceListed()
    {
        if (m_notices < 0)
            return true;
        bool changed = false;
        char notice[8192];
        for (;;) {
            const ssize_t got = ::recv(m_notices, notice, sizeof notice, MSG_DONTWAIT);
            if (got > 0) {
                changed = true;
                continue;
            }
            // Notices dropped for a full queue (ENOBUFS) are changes too.
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                changed = true;
            if (got < 0 && errno == EINTR)
                continue;
            return changed;
        }
    }

    QMutex m_mutex;
    int m_notices = -1;
    QList<QHostAddress> m_addresses;
};

} // namespace

bool isOwnAddress(const QHostAddress &address)
{
    bool v4 = false;
    const QHostAddress plain(address.toIPv4Address(&v4));
    if ((v4 ? plain : address).isLoopback())
        return true;
    static OwnAddressList own;
    return own.contains(address);
}
