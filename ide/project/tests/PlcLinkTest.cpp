/*
 * Checks how a PLC project turns connection settings into a link and what its memory commands
 * return over one. The fixture supplies the project, each test adds a PLC to it and passes the
 * link in, and the prompt helper types the passwords. The command results checked here are 0 for
 * done, 1 for failed and 2 for no link. The simulator test depends on its order: the access record
 * is written, then applied, and only then are protected commands tried.
 */
#include "ProjectFixture.h"

#include <frames/tests/ModalAnswerer.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

#include <PrintQt.h>

namespace {

// Counts the closes and still performs them. Since close() is virtual, calls the project makes
// through a base pointer are counted too.
class CountingLink : public PLCEthConnect
{
public:
    using PLCEthConnect::PLCEthConnect;
    bool close() override
    {
        ++closes;
        return PLCEthConnect::close();
    }
    int closes = 0;
};

QByteArray digest(const char *password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

using PlcLink = ProjectFixture;

TEST_F(PlcLink, ConnectionSettingsBuildTheConfiguredLink)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    struct Case { int type; QStringList params; int kind; };
    // Kind 0 stands for no link. An Ethernet address must be a plain dotted IPv4 address: an octet
    // of 256, a space at either end or a host name yields none. Type 0 yields none even with a
    // valid address.
    const Case cases[] = {
        {1, {"192.168.0.5"}, 1},
        {1, {"192.168.0.256"}, 0},
        {1, {" 192.168.0.5"}, 0},
        {1, {"192.168.0.5 "}, 0},
        {1, {"plc.local"}, 0},
        {1, {}, 0},
        {2, {"/dev/ttyS0", "115200", "8", "E", "1"}, 2},
        {0, {"192.168.0.5"}, 0},
    };
    for (const Case &c : cases) {
        plc->setConnection(c.type, c.params);
        EXPECT_EQ(plc->configuredLink() ? plc->configuredLink()->connectionKind() : 0, c.kind) << c.params.join(",").toStdString();
    }
    plc->setConnection(1, {"10.0.0.7"});
    EXPECT_EQ(plc->configuredLink()->connectParams(), QStringList({"10.0.0.7"}));
    // The link argument counts here: null gives 2 although a link is configured.
    EXPECT_EQ(plc->plcMemoryCommand(2, nullptr), 2);
    EXPECT_EQ(plc->notifyDownloadComplete(nullptr), 2);
}

TEST_F(PlcLink, ProtectedMemoryCommandsOnTheSimulator)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.startAndWait());
    SimProcessManager &manager = simulator.manager;
    const int port = manager.acquireInstancePort("Line1", "QV110");
    ASSERT_GT(port, 0);

    // Clearing memory needs the control password "ctl".
    CountingLink link("127.0.0.1", port);
    QByteArray record = digest("ctl") + digest("wr") + digest("rd") + QByteArray(4, '\0');
    // Three digests of 16 bytes fill bytes 0 to 47, so this is the first of the four bytes after
    // them.
    record[48] = 0x10;
    ASSERT_EQ(link.downloadFile("ACCINFO", record, true, true, QByteArray(16, '\0')), 0);
    ASSERT_EQ(project->findPlc("x"), nullptr);
    PLC_Project *plc = addPlc(*project, "Line1");
    ASSERT_EQ(plc->plcMemoryCommand(0x20, &link), 0);

    {
        PromptAnswers prompts;
        prompts.passwords = QStringList{"ctl"};
        EXPECT_EQ(plc->plcMemoryCommand(2, &link), 0);
        EXPECT_EQ(prompts.prompts, 1);
        EXPECT_EQ(plc->controlPasswordCache, digest("ctl"));
        EXPECT_EQ(plc->plcMemoryCommand(2, &link), 0);
        EXPECT_EQ(prompts.prompts, 1);
    }
    {
        plc->clearPasswordCaches();
        EXPECT_TRUE(plc->controlPasswordCache.isEmpty());
        PromptAnswers prompts;
        // None of these is right. The command gives up after the third prompt, and the last one
        // typed stays in the cache.
        prompts.passwords = QStringList{"a", "b", "c"};
        EXPECT_EQ(plc->plcMemoryCommand(6, &link), 1);
        EXPECT_EQ(prompts.prompts, 3);
        // Remembered as typed: the device is the judge of a password.
        EXPECT_EQ(plc->controlPasswordCache, digest("c"));
    }
    // Earlier commands may have closed the link as well, so only the difference is checked.
    const int closesBefore = link.closes;
    EXPECT_EQ(plc->notifyDownloadComplete(&link), 0);
    EXPECT_EQ(link.closes, closesBefore + 1);

    EXPECT_TRUE(manager.releaseInstance("Line1"));
    manager.shutdown();
}

TEST_F(PlcLink, SilentDeviceAnswersOne)
{
    // It accepts connections but never replies, so connecting succeeds and only the wait for an
    // answer can fail.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted.append(silent.nextPendingConnection()); });
    PLC_Project *plc = addPlc(*project, "PLC1");
    CountingLink link("127.0.0.1", silent.serverPort());
    // A static setting, shared by all projects in the process; it has to be set before the call
    // that waits.
    PLC_Project::memoryCommandTimeoutMs = 3000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(plc->notifyDownloadComplete(&link), 1);
    EXPECT_GE(link.closes, 1);
    // A loose upper limit that leaves room for several waits of 3 s but still catches a call that
    // hangs.
    EXPECT_LT(clock.elapsed(), 20000);
}

} // namespace
