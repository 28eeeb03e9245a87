/*
 * Reads ini text line by line into checked fields, writes those fields out as dnsmasq
 * configuration, and picks leases out of dnsmasq's log lines. The two pattern checks stand between
 * both kinds of input and the output: an address or MAC that fails them reaches neither a field
 * nor a host line. Apart from the lease file path, the configuration written depends only on the
 * object's fields.
 */
#include "AdapterConfiguration.h"

#include <QHostAddress>
#include <QRegularExpression>

bool isDottedAddress(const QString &text)
{
    // Each part is 0 to 255 without a leading zero, so 256 and 01 both fail.
    static const QRegularExpression quad(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    return quad.match(text).hasMatch();
}

bool isMacAddress(const QString &text)
{
    static const QRegularExpression mac(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    return mac.match(text).hasMatch();
}

AdapterConfiguration AdapterConfiguration::parse(const QString &iniText)
{
    AdapterConfiguration configuration;
    QString section;
    QString hostMac;
    for (const QString &raw : iniText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            // hostMac doubles as the flag for being inside a host section, and upper case gives a
            // host one spelling. A name with a colon that is no MAC address is refused; other
            // unknown names pass silently.
            hostMac = isMacAddress(section) ? section.toUpper() : QString();
            if (hostMac.isEmpty() && section.contains(QLatin1Char(':')))
                configuration.refused.append(line);
            continue;
        }
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        // Everything after the first '=' is the value. A line without '=' is all key with an empty
        // value, which is how the bare address under LISTEN_ON comes to be read from key.
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (!hostMac.isEmpty() && key.compare(QLatin1String("IP"), Qt::CaseInsensitive) == 0) {
            if (isDottedAddress(value))
                configuration.hosts.append({hostMac, value});
            else
                configuration.refused.append(QStringLiteral("[%1] %2").arg(hostMac, line));
        } else if (section == QLatin1String("LISTEN_ON") && isDottedAddress(key)) {
            configuration.listenAddress = key;
        } else if (section == QLatin1String("RANGE_SET") && key == QLatin1String("DHCPRange")) {
            const QString start = value.section(QLatin1Char('-'), 0, 0).trimmed();
            const QString end = value.section(QLatin1Char('-'), 1).trimmed();
            // Both ends are set together or not at all, so a filled rangeStart vouches for
            // rangeEnd. Without a dash the end is empty and the line is refused.
            if (isDottedAddress(start) && isDottedAddress(end)) {
                configuration.rangeStart = start;
                configuration.rangeEnd = end;
            } else {
                configuration.refused.append(line);
            }
        } else if (section == QLatin1String("GLOBAL_OPTIONS") && key == QLatin1String("SubnetMask")) {
            if (isDottedAddress(value))
                configuration.mask = value;
            else
                configuration.refused.append(line);
        }
    }
    return configuration;
}

QString AdapterConfiguration::dnsmasqConfiguration(const QString &leaseFile) const
{
    QStringList lines{QStringLiteral("port=0"), QStringLiteral("no-resolv"), QStringLiteral("no-hosts"),
                      QStringLiteral("log-dhcp"), QStringLiteral("dhcp-leasefile=") + leaseFile};
    if (!listenAddress.isEmpty())
        lines << QStringLiteral("listen-address=") + listenAddress << QStringLiteral("bind-interfaces");
    // dnsmasq serves DHCP only where a dhcp-range is given. With hosts but no range, the static
    // form names the first host's address, and only the fixed hosts get leases.
    if (!rangeStart.isEmpty())
        lines << QStringLiteral("dhcp-range=%1,%2,%3,1h").arg(rangeStart, rangeEnd, mask);
    else if (!hosts.isEmpty())
        lines << QStringLiteral("dhcp-range=%1,static,%2,1h").arg(hosts.first().second, mask);
    for (const auto &host : hosts)
        lines << QStringLiteral("dhcp-host=%1,%2").arg(host.first, host.second);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString AdapterConfiguration::hostLine(const QString &dnsmasqLine)
{
    // "dnsmasq-dhcp: DHCPACK(eth0) 192.168.0.20 aa:bb:cc:dd:ee:01 name"
    static const QRegularExpression ack(
        QStringLiteral("DHCPACK\\([^)]*\\)\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+)\\s+([0-9A-Fa-f:]{17})"));
    const QRegularExpressionMatch match = ack.match(dnsmasqLine);
    if (!match.hasMatch() || !isDottedAddress(match.captured(1)) || !isMacAddress(match.captured(2)))
        return {};
    return QStringLiteral("Host %1 IP %2").arg(match.captured(2).toUpper(), match.captured(1));
}
