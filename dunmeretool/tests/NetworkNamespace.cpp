/*
 * Runs a named test again in a private network namespace and joins that namespace to a module
 * process by a veth pair. The tools and rights are tried first, so that a machine without them
 * gives a reason instead of a failed test.
 */
#include "NetworkNamespace.h"

#include <PrivateNetwork.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

bool insideToolNamespace() { return QuorvantisTest::insidePrivateNetwork(); }

bool runCommand(const QString &program, const QStringList &arguments)
{
    return QuorvantisTest::runQuietly(program, arguments);
}

bool runInToolNamespace(const char *testName, QString &why)
{
    for (const char *tool : {"unshare", "ip", "nsenter"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            why = QStringLiteral("%1 is missing (util-linux, iproute2)").arg(tool);
            return false;
        }
    // Tried inside a throwaway namespace, so the probe pair disappears with it.
    if (!runCommand("unshare", {"-n", "ip", "link", "add", "probe0", "type", "veth", "peer", "name", "probe1"})) {
        why = QStringLiteral("network namespaces with veth pairs cannot be made here (needs root or CAP_NET_ADMIN)");
        return false;
    }
    QuorvantisTest::runInPrivateNetwork(testName, 120000);
    // True says only that the test was run inside.
    return true;
}

bool linkToModule(qint64 modulePid, const QString &toolSide, const QString &moduleSide, const QString &net,
                  const QString &moduleMac)
{
    const QString pid = QString::number(modulePid);
    QStringList add{"link", "add", toolSide, "type", "veth", "peer", "name", moduleSide};
    if (!moduleMac.isEmpty())
        add << "address" << moduleMac;
    // Placed after the peer's name, this moves only the module's end; the tool's end stays here.
    add << "netns" << pid;
    // Stops at the first command that fails. net must end in its dot, as the host number is
    // appended directly.
    return runCommand("ip", {"link", "set", "lo", "up"}) && runCommand("ip", add)
           && runCommand("ip", {"addr", "add", net + "1/24", "brd", "+", "dev", toolSide})
           && runCommand("ip", {"link", "set", toolSide, "up"})
           && runCommand("nsenter", {"-t", pid, "-n", "ip", "addr", "add", net + "10/24", "brd", "+", "dev", moduleSide})
           && runCommand("nsenter", {"-t", pid, "-n", "ip", "link", "set", moduleSide, "up"});
}
