#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Hmi {

// The Host names the gateway answers: an address it is bound to, localhost, the machine's own name, or a
// name runtime.json lists. A browser names the host of the page's address, so a foreign site's page that its DNS name
// leads here (rebinding) is refused.
class GatewayHosts
{
public:
    GatewayHosts(const QHostAddress &bind, const QStringList &names);

    // `host` is the Host's name without its port; `local` the address the connection came in on.
    bool allows(const QString &host, const QHostAddress &local) const;
    // An Origin header's value: an http or https page of a host the gateway answers, whatever its port,
    // since a reverse proxy serves the page on a port of its own. Programs that are no browser send none.
    bool allowsOrigin(const QString &origin, const QHostAddress &local) const;
    // The name of a Host header's value; empty for one that names none.
    static QString nameOf(const QByteArray &header);

private:
    QHostAddress m_bind;
    bool m_everyAddress = false;
    QSet<QString> m_names;
};

} // namespace Hmi
