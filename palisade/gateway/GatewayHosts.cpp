/*
 * Decides whether a request's Host or Origin names this gateway. The constructor gathers the
 * accepted names once, in the form plainName gives; allows brings the asked name to the same form,
 * tries the names first and then reads it as an IP address. allowsOrigin takes the host out of the
 * origin and leaves the verdict to allows.
 */
#include "GatewayHosts.h"

#include <foundation/link/OwnAddresses.h>

#include <QHostInfo>
#include <QUrl>

namespace Hmi {

namespace {

QString plainName(const QString &name)
{
    QString plain = name.trimmed().toLower();
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    return plain;
}

} // namespace

GatewayHosts::GatewayHosts(const QHostAddress &bind, const QStringList &names)
    : m_bind(bind)
    , m_everyAddress(bind == QHostAddress::AnyIPv4 || bind == QHostAddress::AnyIPv6 || bind == QHostAddress::Any)
{
    // The machine's own name is no foreign site's: a display or the IDE may name the runtime's host by it.
    QStringList known = names;
    const QString machine = QHostInfo::localHostName();
    known << machine;
    if (!QHostInfo::localDomainName().isEmpty())
        known << machine + QLatin1Char('.') + QHostInfo::localDomainName();
    for (const QString &name : qAsConst(known)) {
        const QString plain = plainName(name);
        if (!plain.isEmpty())
            m_names.insert(plain);
    }
}

bool GatewayHosts::allows(const QString &host, const QHostAddress &local) const
{
    const QString name = plainName(host);
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("localhost") || m_names.contains(name))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    // Tolerant, so that an IPv4 address also matches its IPv6-mapped form, which a dual-stack
    // socket reports.
    if (address.isEqual(local, QHostAddress::TolerantConversion) || address.isEqual(m_bind, QHostAddress::TolerantConversion))
        return true;
    // Only a gateway bound to every address answers to the machine's other addresses.
    if (!m_everyAddress)
        return false;
    return isOwnAddress(address);
}

bool GatewayHosts::allowsOrigin(const QString &origin, const QHostAddress &local) const
{
    if (origin.isEmpty())
        return true;
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return allows(url.host(), local);
}

QString GatewayHosts::nameOf(const QByteArray &header)
{
    // Parsed as a URL's authority, which splits off the port: "panel:8080" gives "panel". A value
    // with user information gives an empty name, which allows refuses.
    QUrl url;
    url.setAuthority(QString::fromLatin1(header.trimmed()), QUrl::StrictMode);
    return url.isValid() && url.userInfo().isEmpty() ? url.host() : QString();
}

} // namespace Hmi
