#include "SimProcess.h"

#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <shell/PLCInstance.h>

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

using namespace SimTest;

namespace {
std::atomic<int> g_notified{-1};
std::atomic<bool> g_notifiedOnInstanceThread{false};
QThread *g_instanceThread = nullptr;
void recordState(quint32 state)
{
    g_notifiedOnInstanceThread = QThread::currentThread() == g_instanceThread;
    g_notified = int(state);
}
} // namespace

TEST(PLCInstanceTest, RunStateRequestsReachTheModulesOnAThreadOfTheirOwn)
{
    PLCInstance plc(QStringLiteral("listeners"));
    plc.start();
    g_instanceThread = plc.thread();
    plc.context()->stateListeners.append(&recordState);
    plc.pausePLC();
    EXPECT_TRUE(waitUntil([] { return g_notified.load() == 0; }));
    EXPECT_FALSE(g_notifiedOnInstanceThread.load());
    plc.stopPLC();
    EXPECT_TRUE(waitUntil([] { return g_notified.load() == 2; }));
}

TEST(PLCInstanceTest, ReportsItsRunStateAndHoldsSlowScans)
{
    PLCInstance plc(QStringLiteral("states"));
    std::vector<int> states;
    std::vector<std::pair<bool, bool>> lamps;
    QObject receiver;
    QObject::connect(&plc, &PLCInstance::stateChanged, &receiver,
                     [&states](PLCInstance::InstanceState s) { states.push_back(s); });
    QObject::connect(&plc, &PLCInstance::indicatorsChanged, &receiver,
                     [&lamps](bool run, bool error) { lamps.emplace_back(run, error); });
    plc.start();
    LinkClient link(&plc);

    plc.pausePLC();
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && states.back() == PLCInstance::Paused; }));
    EXPECT_EQ(states.front(), PLCInstance::Stopped);

    using namespace Code;
    QFile progCfg(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/ProgCfg.xml"));
    ASSERT_TRUE(progCfg.open(QIODevice::ReadOnly));
    ASSERT_EQ(link.download("0:/APP", program({LD, 12352, OUT, Y(0), END})).back(), 0);
    ASSERT_EQ(link.download("ProgCfg", progCfg.readAll()).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    plc.startPLC();
    ASSERT_TRUE(waitUntil([&] { return states.back() == PLCInstance::Running; }));
    EXPECT_EQ(lamps.back(), std::make_pair(true, false));

    // SM39 on and D39 = 50: every run step lasts at least 50 ms, and the
    // current scan time shows it.
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 78, Bytes::of({50, 0}), 2), 2);
    ASSERT_EQ(link.writeRegister(1, 12352 + 39, QByteArray(1, '\1'), 1), 2);
    EXPECT_TRUE(waitUntil([&] { return link.readRegister(8, 22144 + 20) >= 50; }));
    ASSERT_EQ(link.writeRegister(1, 12352 + 39, QByteArray(1, '\0'), 1), 2);
    EXPECT_TRUE(waitUntil([&] { return link.readRegister(8, 22144 + 20) < 50; }));
}
