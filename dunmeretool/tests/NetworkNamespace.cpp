#include "NetworkNamespace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char *const kInside = "DUNMERE_TOOL_NAMESPACE";

} // namespace

bool insideToolNamespace() { return qEnvironmentVariableIsSet(kInside); }

bool runCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool runInToolNamespace(const char *testName, QString &why)
{
    for (const char *tool : {"unshare", "ip", "nsenter"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            why = QStringLiteral("%1 is missing (util-linux, iproute2)").arg(tool);
            return false;
        }
    if (!runCommand("unshare", {"-n", "ip", "link", "add", "probe0", "type", "veth", "peer", "name", "probe1"})) {
        why = QStringLiteral("network namespaces with veth pairs cannot be made here (needs root or CAP_NET_ADMIN)");
        return false;
    }
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kInside, "1");
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start("unshare", {"-n", QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName});
    EXPECT_TRUE(inside.waitForFinished(120000));
    const QString output = QString::fromUtf8(inside.readAll());
    EXPECT_EQ(inside.exitCode(), 0) << qPrintable(output.right(4000));
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output.right(4000));
    return true;
}

bool linkToModule(qint64 modulePid, const QString &toolSide, const QString &moduleSide, const QString &net,
                  const QString &moduleMac)
{
    const QString pid = QString::number(modulePid);
    QStringList add{"link", "add", toolSide, "type", "veth", "peer", "name", moduleSide};
    if (!moduleMac.isEmpty())
        add << "address" << moduleMac;
    add << "netns" << pid;
    return runCommand("ip", {"link", "set", "lo", "up"}) && runCommand("ip", add)
           && runCommand("ip", {"addr", "add", net + "1/24", "brd", "+", "dev", toolSide})
           && runCommand("ip", {"link", "set", toolSide, "up"})
           && runCommand("nsenter", {"-t", pid, "-n", "ip", "addr", "add", net + "10/24", "brd", "+", "dev", moduleSide})
           && runCommand("nsenter", {"-t", pid, "-n", "ip", "link", "set", moduleSide, "up"});
}
