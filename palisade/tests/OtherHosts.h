#pragma once

#include <PrivateNetwork.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

// Hosts of another machine, for a test that runs in a network of its own (runInPrivateNetwork): a second network
// namespace joined to the test's by a veth pair, holding every address asked for. The test's end is 192.0.2.1/24
// and 2001:db8:ffff::1/64, and every address of 192.0.2.0/24, 2001:db8::/32 and 3fff::/20 (another provider's)
// lies beyond the pair: a socket there is no socket of the test's machine.
namespace QuorvantisTest {

class OtherHosts
{
public:
    static constexpr const char *kTestV4 = "192.0.2.1";
    static constexpr const char *kTestV6 = "2001:db8:ffff::1";

    explicit OtherHosts(const QStringList &addresses)
    {
        m_holder.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("3600")});
        if (!m_holder.waitForStarted(10000)) {
            m_problem = QStringLiteral("unshare did not start");
            return;
        }
        m_pid = QString::number(m_holder.processId());
        // Until unshare has made its namespace, the process is in the test's.
        const QString ownNetwork = QFile::symLinkTarget(QStringLiteral("/proc/self/ns/net"));
        const QDeadlineTimer deadline(10000);
        while (QFile::symLinkTarget(QStringLiteral("/proc/%1/ns/net").arg(m_pid)) == ownNetwork && !deadline.hasExpired())
            QThread::msleep(10);
        QStringList hosts{QStringLiteral("link set lo up"), QStringLiteral("link set qvh1 up")};
        for (const QString &address : addresses)
            hosts << QStringLiteral("addr add %1/%2 dev qvh1 nodad").arg(address).arg(address.contains(QLatin1Char(':')) ? 128 : 24);
        hosts << QStringLiteral("route add default dev qvh1") << QStringLiteral("route add ::/0 dev qvh1");
        // Addresses without duplicate detection are usable at once, the link's own too.
        const bool made =
            inHosts(QStringLiteral("sysctl"), {QStringLiteral("-qw"), QStringLiteral("net.ipv6.conf.default.accept_dad=0")})
            && runQuietly(QStringLiteral("sysctl"), {QStringLiteral("-qw"), QStringLiteral("net.ipv6.conf.default.accept_dad=0")})
            && ip(QStringLiteral("link add qvh0 type veth peer name qvh1 netns %1").arg(m_pid))
            && ip(QStringLiteral("addr add %1/24 dev qvh0").arg(QLatin1String(kTestV4)))
            && ip(QStringLiteral("addr add %1/64 dev qvh0 nodad").arg(QLatin1String(kTestV6)))
            && ip(QStringLiteral("link set qvh0 up")) && ip(QStringLiteral("route add 2001:db8::/32 dev qvh0"))
            && ip(QStringLiteral("route add 3fff::/20 dev qvh0"))
            && batchInHosts(hosts);
        if (!made)
            m_problem = QStringLiteral("the other hosts' network could not be made");
    }
    ~OtherHosts()
    {
        m_holder.kill();
        m_holder.waitForFinished(5000);
    }
    OtherHosts(const OtherHosts &) = delete;
    OtherHosts &operator=(const OtherHosts &) = delete;

    QString problem() const { return m_problem; }

    // Starts program on the other hosts.
    void start(QProcess *process, const QString &program, const QStringList &arguments) const
    {
        process->start(QStringLiteral("nsenter"), QStringList{QStringLiteral("-t"), m_pid, QStringLiteral("-n"), program} + arguments);
    }

private:
    static bool ip(const QString &command) { return runQuietly(QStringLiteral("ip"), command.split(QLatin1Char(' '))); }
    bool inHosts(const QString &program, const QStringList &arguments) const
    {
        return runQuietly(QStringLiteral("nsenter"), QStringList{QStringLiteral("-t"), m_pid, QStringLiteral("-n"), program} + arguments);
    }
    bool batchInHosts(const QStringList &commands) const
    {
        QTemporaryFile batch;
        if (!batch.open() || batch.write(commands.join(QLatin1Char('\n')).toUtf8() + '\n') <= 0 || !batch.flush())
            return false;
        return inHosts(QStringLiteral("ip"), {QStringLiteral("-batch"), batch.fileName()});
    }

    QProcess m_holder;
    QString m_pid;
    QString m_problem;
};

} // namespace QuorvantisTest
