#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A test that needs the fixed port of a device or a service runs again in a
// network namespace of its own, with loopback up and nothing else: the port is
// the test's alone however many tests run beside it, and nothing leaves the machine.
namespace QuorvantisTest {

inline const char *privateNetworkMark() { return "QUORVANTIS_PRIVATE_NETWORK"; }

inline bool insidePrivateNetwork() { return qEnvironmentVariableIsSet(privateNetworkMark()); }

// Runs a command; true when it ended with 0 within 10 s.
inline bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Empty when this machine gives the test a namespace of its own; else why not.
inline QString privateNetworkRefusal()
{
    for (const char *tool : {"unshare", "ip"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (util-linux, iproute2)").arg(QLatin1String(tool));
    if (!runQuietly(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("ip"), QStringLiteral("link"),
                                                 QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return QStringLiteral("no network namespace of its own for this user (needs root or CAP_NET_ADMIN)");
    return {};
}

// Runs the named test of this program again in its own namespace, loopback up
// before it starts, and fails this one when that run fails.
inline void runInPrivateNetwork(const char *testName, int timeoutMs = 240000)
{
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(privateNetworkMark()), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("ip link set lo up && exec \"$0\" \"$1\""), QCoreApplication::applicationFilePath(),
                  QStringLiteral("--gtest_filter=") + QLatin1String(testName)});
    const bool ended = inside.waitForFinished(timeoutMs);
    if (!ended) {
        inside.kill();
        inside.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(inside.readAll());
    EXPECT_TRUE(ended) << "the run in its own network did not end within " << timeoutMs << " ms";
    EXPECT_EQ(inside.exitCode(), 0) << qPrintable(output.right(6000));
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output.right(6000));
}

} // namespace QuorvantisTest
