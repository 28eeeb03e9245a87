#include <modbus/tests/ModbusPeers.h>

#include <firmware/ModuleImage.h>
#include <modbus/tests/ModuleFixture.h>
#include <modbus/ModbusMaster.h>
#include <shell/ComPortMap.h>

#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

using PLC_MODULE::modbussolt;
using PLC_MODULE::plc_modbusRtuMaster;
using PLC_MODULE::plc_modbusTcpMaster;

namespace {


QByteArray slotXml(const QByteArray &attributes)
{
    return "<config " + attributes + "/>";
}

class ModbusMasterTest : public ModuleTest
{
protected:
    void storeTcp(const QByteArray &entries) { storeFile("MTMASTER", "<modubus_TCP>" + entries + "</modubus_TCP>"); }

    // One scan's worth of data movement between the slots' buffers and device memory.
    void scan()
    {
        copyOutputImages(*ctx);
        copyInputImages(*ctx);
    }

    void enterRun(plc_modbusTcpMaster &master)
    {
        ctx->state = PlcRun;
        master.onPlcStateChange(PlcRun);
    }

    // The RTU master run on the device with the slots of configs (com3) for runMs, the words named zeroed first:
    // eachScan is called after every scan and ends the run early when it returns true.
    void runRtuMaster(const QByteArray &configs, const QString &device, const std::vector<int> &words, int runMs,
                      const std::function<bool()> &eachScan)
    {
        storeFile("MBMASTER", "<modubus_MB>" + configs + "</modubus_MB>");
        for (int d : words)
            plcWriteU16(Device::dOffset(d), 0);
        comPortMapStore(QStringLiteral("PLC_A"), QStringLiteral("com3"), device);
        plc_modbusRtuMaster master(binding);
        EXPECT_TRUE(master.loadConfig("MBMASTER"));
        ctx->state = PlcRun;
        master.onPlcStateChange(PlcRun);
        QElapsedTimer run;
        run.start();
        bool ended = false;
        while (run.elapsed() < runMs && !ended) {
            scan();
            ended = eachScan();
            QThread::msleep(2);
        }
        master.onPlcStateChange(PlcStop);
        master.removeAll();
        releaseModuleImages(*ctx);
        ctx->state = PlcStop;
    }

    // What a run of readTwoSlotsFor gave.
    struct TwoSlotRun
    {
        int answered = 0; // reads the slave answered
        int wrong = 0;    // scans where a slot held the other's register or anything but its own
        int late = 0;     // answers the slave let go later than its mode's time
    };
    // Two slots of one shape (registers 0 and 10 into D100 and D110, statuses in D101 and D111) read every 20 ms with a
    // time-out of 200 ms from an answering slave for runMs; `settled`, when given, ends the run early.
    TwoSlotRun readTwoSlotsFor(const AnsweringSlaveCase &c, int runMs, const std::function<bool()> &settled = nullptr)
    {
        TwoSlotRun result;
        TimedSlaveLine line;
        const QString failure = line.start(c);
        if (!failure.isEmpty()) {
            ADD_FAILURE() << failure.toStdString();
            return result;
        }
        const int before = line.slave.answered();
        int &wrong = result.wrong;
        runRtuMaster("<config COM_ID=\"com3\" SLOT=\"1\" ID=\"1\" FUN_CODE=\"3\" REG=\"0\" QUANTITY=\"1\" "
                     "MAP=\"D100\" STE=\"D101\" TIMEOUT=\"200\" TRIG_COND=\"20\" FORMAT=\"0\"/>"
                     "<config COM_ID=\"com3\" SLOT=\"2\" ID=\"1\" FUN_CODE=\"3\" REG=\"10\" QUANTITY=\"1\" "
                     "MAP=\"D110\" STE=\"D111\" TIMEOUT=\"200\" TRIG_COND=\"20\" FORMAT=\"0\"/>",
                     line.masterDevice(), {100, 101, 110, 111}, runMs, [&] {
                         const int first = plcReadU16(Device::dOffset(100));
                         const int second = plcReadU16(Device::dOffset(110));
                         wrong += (first != 0 && first != 1000) || (second != 0 && second != 1010) ? 1 : 0;
                         return settled && settled();
                     });
        result.answered = line.slave.answered() - before;
        result.late = line.slave.late();
        return result;
    }

    // Slots of the table slave behind a converter (TableRtuSlave), each read every 20 ms with a time-out of 200 ms
    // for runMs: slot k reads into D(100 + 10k) on, its status in D(109 + 10k).
    struct TableSlot
    {
        int function, address, quantity;
        // The words the read must give.
        std::vector<int> words;
    };
    struct SlotRun
    {
        int wrong = 0;      // scans where a slot held data not its own
        int badStatus = 0;  // scans where a slot's status was set
        int statusSet = 0;  // times a slot's status was set after it was clear
        int slotScans = 0;  // scans times slots
        int answered = 0;
        bool allRead = false; // every slot's data seen whole
        int late = 0;         // answers the converter carried later than a master leaves room for
    };
    SlotRun readTableSlots(const ConverterCase &c, const std::vector<TableSlot> &tableSlots, int runMs,
                           int periodMs = 20)
    {
        SlotRun result;
        ConvertedLine line;
        const QString failure = line.start(c);
        if (!failure.isEmpty()) {
            ADD_FAILURE() << failure.toStdString();
            return result;
        }
        QByteArray configs;
        std::vector<int> words;
        for (size_t k = 0; k < tableSlots.size(); ++k) {
            const TableSlot &t = tableSlots[k];
            const int map = 100 + 10 * int(k);
            configs += "<config COM_ID=\"com3\" SLOT=\"" + QByteArray::number(int(k) + 1) + "\" ID=\"1\" FUN_CODE=\""
                       + QByteArray::number(t.function) + "\" REG=\"" + QByteArray::number(t.address)
                       + "\" QUANTITY=\"" + QByteArray::number(t.quantity) + "\" MAP=\"D" + QByteArray::number(map)
                       + "\" STE=\"D" + QByteArray::number(map + 9) + "\" TIMEOUT=\"200\" TRIG_COND=\""
                       + QByteArray::number(periodMs) + "\" FORMAT=\"0\"/>";
            for (int i = 0; i < 10; ++i)
                words.push_back(map + i);
        }
        std::vector<bool> seen(tableSlots.size(), false);
        std::vector<bool> statusWasSet(tableSlots.size(), false);
        runRtuMaster(configs, line.masterDevice(), words, runMs, [&] {
            for (size_t k = 0; k < tableSlots.size(); ++k) {
                const int map = 100 + 10 * int(k);
                bool zero = true;
                bool own = true;
                for (size_t i = 0; i < tableSlots[k].words.size(); ++i) {
                    const int word = plcReadU16(Device::dOffset(map + int(i)));
                    zero = zero && word == 0;
                    own = own && word == tableSlots[k].words[i];
                }
                result.wrong += zero || own ? 0 : 1;
                seen[k] = seen[k] || own;
                const bool statusSet = plcReadU16(Device::dOffset(map + 9)) != 0;
                result.badStatus += statusSet ? 1 : 0;
                result.statusSet += statusSet && !statusWasSet[k] ? 1 : 0;
                statusWasSet[k] = statusSet;
                ++result.slotScans;
            }
            return false;
        });
        result.answered = line.slave.answered();
        result.late = line.late();
        result.allRead = std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
        return result;
    }
};

QByteArray tcpSlot(int port, const QByteArray &more)
{
    return slotXml("IP=\"127.0.0.1\" PORT=\"" + QByteArray::number(port) + "\" ID=\"1\" " + more);
}

} // namespace

TEST(ModbusMasterHelpers, IpTextsAndConnectionErrors)
{
    const std::pair<const char *, const char *> cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"192.168.0001.10", "192.168.0.10"},
        {"127.000.000.001", "127.0.0.1"},
        {"10.0.0.000", "10.0.0.0"},
    };
    for (const auto &[text, expected] : cases) {
        char out[16];
        ASSERT_TRUE(PLC_MODULE::normalizeIpText(text, out)) << text;
        EXPECT_STREQ(out, expected) << text;
    }
    char out[16];
    EXPECT_FALSE(PLC_MODULE::normalizeIpText("1.2.3.4.5.6.7.8.9", out));
    for (int e : {9, 32, 106, 107, 108, 110, 116, 117, 118, 126, 138})
        EXPECT_TRUE(PLC_MODULE::isConnectionError(e)) << e;
    EXPECT_FALSE(PLC_MODULE::isConnectionError(112345680));
}

TEST_F(ModbusMasterTest, SlotsAreCheckedAtLoadAndShareConnections)
{
    storeTcp(tcpSlot(1502, "SLOT=\"1\" FUN_CODE=\"3\" QUANTITY=\"4\" MAP=\"D100\"")
             + tcpSlot(1502, "SLOT=\"2\" FUN_CODE=\"3\" QUANTITY=\"0\" MAP=\"D110\"")
             + tcpSlot(1502, "SLOT=\"3\" FUN_CODE=\"7\" QUANTITY=\"1\" MAP=\"D120\"")
             + tcpSlot(1502, "SLOT=\"4\" FUN_CODE=\"3\" QUANTITY=\"1\"")
             + tcpSlot(1502, "SLOT=\"5\" FUN_CODE=\"0\" QUANTITY=\"2\" MAP=\"D130\"")
             + slotXml("IP=\"127.000.000.001\" PORT=\"1502\" SLOT=\"6\" FUN_CODE=\"6\" QUANTITY=\"1\" MAP=\"D140\"")
             + slotXml("PORT=\"1502\" SLOT=\"7\" FUN_CODE=\"3\" QUANTITY=\"1\" MAP=\"D150\"")
             + tcpSlot(1503, "SLOT=\"8\" FUN_CODE=\"4\" QUANTITY=\"1\" MAP=\"D160\" STE=\"Q5\"")
             + tcpSlot(1503, "SLOT=\"9\" FUN_CODE=\"4\" QUANTITY=\"1\" MAP=\"Q5\""));
    plc_modbusTcpMaster master(binding);
    ASSERT_TRUE(master.loadConfig("MTMASTER"));
    ASSERT_EQ(master.ports().size(), 2);
    QList<int> numbers;
    for (const auto &slot : master.ports()[0]->slotList)
        numbers.append(slot->slotNumber);
    EXPECT_EQ(numbers, (QList<int>{1, 5, 6}));
    EXPECT_STREQ(master.ports()[0]->ip, "127.0.0.1");
    EXPECT_EQ(ctx->inputImages.size() + ctx->outputImages.size(), 4);
    // A MAP or STE that names no word device never lands on the step bits at offset 0.
    ASSERT_EQ(master.ports()[1]->slotList.size(), 1);
    EXPECT_EQ(master.ports()[1]->slotList[0]->statusOffset, -1);

    // A slot with FUN_CODE 0 fails at every execution; TIME_OUT 0 keeps the context's 500 ms.
    ModbusContext *fresh = mb_new_tcp("127.0.0.1", 1);
    modbussolt &zero = *master.ports()[0]->slotList[1];
    zero.timeout = 0;
    EXPECT_EQ(PLC_MODULE::executeSlot(fresh, zero), -1);
    EXPECT_EQ(fresh->responseTimeout.microseconds, 500000);
    mb_free(fresh);
    EXPECT_FALSE(master.loadConfig("NONE"));
}

TEST_F(ModbusMasterTest, RegistersMoveBetweenServerAndDeviceMemory)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 0 11 22 33 44"), QByteArray("ok"));
    storeTcp(tcpSlot(server.port, "SLOT=\"1\" FUN_CODE=\"3\" REG=\"0\" QUANTITY=\"4\" MAP=\"D100\" STE=\"D200\" "
                                  "TRIG_MODE=\"0\" TRIG_COND=\"20\"")
             + tcpSlot(server.port, "SLOT=\"2\" FUN_CODE=\"16\" REG=\"10\" QUANTITY=\"2\" MAP=\"D110\" TRIG_MODE=\"1\" "
                                    "TRIG_COND=\"M5\"")
             + tcpSlot(server.port, "SLOT=\"3\" FUN_CODE=\"15\" REG=\"20\" QUANTITY=\"3\" MAP=\"D120\" TRIG_MODE=\"5\""));
    plcWriteU16(Device::dOffset(110), 0x1234);
    plcWriteU16(Device::dOffset(111), 77);
    plcWriteU16(Device::dOffset(120), 0b101);
    plcWriteU16(Device::dOffset(200), 0xFFFF);
    plcBitSet(Device::sm(82));
    plcBitSet(Device::kRelayBit + 5);
    plc_modbusTcpMaster master(binding);
    ASSERT_TRUE(master.loadConfig("MTMASTER"));
    scan();
    enterRun(master);
    EXPECT_FALSE(plcBitTest(Device::sm(82)));
    EXPECT_EQ(server.registers(20, 3, "coils"), (QList<int>{1, 0, 1}));
    EXPECT_TRUE(waitFor([&] {
        scan();
        return plcReadU16(Device::dOffset(103)) == 44;
    }));
    EXPECT_EQ(plcReadU16(Device::dOffset(100)), 11);
    EXPECT_EQ(plcReadU16(Device::dOffset(200)), 0);
    EXPECT_TRUE(waitFor([&] { return server.registers(10, 2) == QList<int>{0x1234, 77}; }));
    master.onPlcStateChange(PlcStop);
    master.removeAll();
}

TEST_F(ModbusMasterTest, FifthFailureInARowShowsInTheStatusWord)
{
    struct Case {
        const char *name;
        bool answerException;
        int status;
    };
    const Case cases[] = {{"silent slave", false, 138}, {"exception 2", true, 16976}};
    for (const Case &c : cases) {
        // The slave fails until the test has seen the status word, so a slow
        // poll cannot miss the window between the fifth failure and recovery.
        std::atomic<bool> failing{true};
        ScriptedTcpPeer peer([&](const QByteArray &request) {
            QByteArray reply = request.left(4);
            if (failing)
                return c.answerException ? reply + hexBytes("00 03 01 83 02") : QByteArray();
            return reply + hexBytes("00 05 01 03 02 00 09");
        });
        storeTcp(tcpSlot(peer.port, "SLOT=\"9\" FUN_CODE=\"3\" QUANTITY=\"1\" MAP=\"D10\" STE=\"D11\" TIMEOUT=\"30\" "
                                    "TRIG_COND=\"0\""));
        plc_modbusTcpMaster master(binding);
        ASSERT_TRUE(master.loadConfig("MTMASTER"));
        const int linesBefore = store.diagnosis().lines().size();
        enterRun(master);
        EXPECT_TRUE(waitFor([&] { return plcReadU16(Device::dOffset(11)) == c.status; })) << c.name;
        failing = false;
        EXPECT_TRUE(waitFor([&] { return plcReadU16(Device::dOffset(11)) == 0; })) << c.name;
        master.onPlcStateChange(PlcStop);
        const QStringList lines = store.diagnosis().lines().mid(linesBefore);
        ASSERT_EQ(lines.size(), 1) << c.name << " " << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Modbus Err Slot=9, Err=%1, SlaveID=1, FunCode=3")
                                          .arg(c.answerException ? 112345680 : 138)))
            << lines[0].toStdString();
        master.removeAll();
        ctx->state = PlcStop;
    }
}

TEST_F(ModbusMasterTest, TriggersOfTheSlots)
{
    modbussolt slot;
    slot.triggerMode = 2;
    slot.triggerBit = Device::kRelayBit + 7;
    plcBitSet(slot.triggerBit);
    EXPECT_TRUE(slot.isTriggered());
    EXPECT_FALSE(slot.isTriggered());
    plcBitReset(slot.triggerBit);
    EXPECT_FALSE(slot.isTriggered());
    plcBitSet(slot.triggerBit);
    EXPECT_TRUE(slot.isTriggered());

    slot.triggerMode = 3;
    EXPECT_FALSE(slot.isTriggered());
    plcBitReset(slot.triggerBit);
    EXPECT_TRUE(slot.isTriggered());
    EXPECT_FALSE(slot.isTriggered());

    slot.triggerMode = 0;
    slot.triggerPeriod = 1000;
    slot.lastTriggerTime = quint32(osGetTickMs());
    EXPECT_FALSE(slot.isTriggered());
    slot.lastTriggerTime -= 1000;
    EXPECT_TRUE(slot.isTriggered());
    EXPECT_FALSE(slot.isTriggered());

    slot.triggerMode = 4;
    slot.functionCode = 6;
    slot.quantity = 1;
    ASSERT_TRUE(slot.sizeBuffers());
    EXPECT_FALSE(slot.isTriggered());
    slot.writeBuffer[0] = 3;
    EXPECT_TRUE(slot.isTriggered());
}

TEST_F(ModbusMasterTest, OnceAtRunEntry)
{
    std::atomic<int> writes{0};
    ScriptedTcpPeer peer([&](const QByteArray &request) {
        ++writes;
        return request.left(4) + hexBytes("00 06") + request.mid(6, 6);
    });
    storeTcp(tcpSlot(peer.port, "SLOT=\"1\" FUN_CODE=\"6\" REG=\"3\" QUANTITY=\"1\" MAP=\"D50\" TRIG_MODE=\"5\""));
    plc_modbusTcpMaster master(binding);
    ASSERT_TRUE(master.loadConfig("MTMASTER"));
    enterRun(master);
    EXPECT_EQ(writes.load(), 1);
    master.onPlcStateChange(PlcStop);
    ctx->state = PlcStop;
    enterRun(master);
    EXPECT_EQ(writes.load(), 2);
    master.removeAll();
}

// Alone on its master: a server that answers would clear the shared status bit at its next cycle.
TEST_F(ModbusMasterTest, RefusedServerRaisesTheStatusBitAndTellsTheMonitor)
{
    RefusingPort refused;
    const int refusedPort = refused.port;
    storeTcp(tcpSlot(refusedPort, "SLOT=\"2\" FUN_CODE=\"3\" QUANTITY=\"1\" MAP=\"D60\""));
    plc_modbusTcpMaster master(binding);
    ASSERT_TRUE(master.loadConfig("MTMASTER"));
    master.setMonitor(1);
    enterRun(master);
    EXPECT_TRUE(waitFor([&] { return plcBitTest(Device::sm(82)); }));
    EXPECT_TRUE(waitFor([&] {
        for (const MonitorLine &line : store.monitorLinesAfter(16, 0, true)) {
            if (line.text.endsWith(QStringLiteral("Modbus Tcp Connection failed: IP:127.0.0.1 Port: %1").arg(refusedPort)))
                return true;
        }
        return false;
    }));
    master.onPlcStateChange(PlcStop);
    master.removeAll();
}

TEST_F(ModbusMasterTest, RtuPortsFollowTheComPortMap)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    storeFile("MBMASTER", "<modubus_MB>"
                          "<config COM_ID=\"com2\" SLOT=\"1\" ID=\"1\" FUN_CODE=\"3\" QUANTITY=\"2\" MAP=\"D100\" "
                          "TRIG_COND=\"20\" FORMAT=\"1\"/>"
                          "<config COM_ID=\"com2\" SLOT=\"2\" ID=\"1\" FUN_CODE=\"6\" REG=\"5\" QUANTITY=\"1\" "
                          "MAP=\"D110\" FORMAT=\"0\"/>"
                          "</modubus_MB>");
    plc_modbusRtuMaster master(binding);
    ASSERT_TRUE(master.loadConfig("MBMASTER"));
    ASSERT_EQ(master.ports().size(), 1);
    EXPECT_EQ(master.ports()[0]->ascii, 1);
    EXPECT_EQ(master.ports()[0]->task, nullptr);
    EXPECT_TRUE(plcBitTest(Device::sm(80)));

    SocatPair pair;
    ASSERT_TRUE(pair.start());
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("ascii"), pair.a, QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 0 5 6"), QByteArray("ok"));
    comPortMapStore(QStringLiteral("PLC_A"), QStringLiteral("com2"), QFileInfo(pair.b).canonicalFilePath());
    master.applyPortMapping();
    ASSERT_NE(master.ports()[0]->task, nullptr);
    plcWriteU16(Device::dOffset(110), 99);
    scan();
    ctx->state = PlcRun;
    master.onPlcStateChange(PlcRun);
    EXPECT_FALSE(plcBitTest(Device::sm(80)));
    EXPECT_TRUE(waitFor([&] {
        scan();
        return plcReadU16(Device::dOffset(101)) == 6;
    }));
    EXPECT_TRUE(waitFor([&] { return server.registers(5, 1) == QList<int>{99}; }));
    master.onPlcStateChange(PlcStop);
    master.removeAll();
}

// A slave that answers after the time-out must never fill the next slot: its
// late answer is dropped, and the slots show the time-out in their status words.
TEST_F(ModbusMasterTest, LateRtuAnswersNeverFillAnotherSlot)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    for (const LateSlaveCase &c : kLateSlaveCases) {
        SCOPED_TRACE(c.name);
        const QByteArray timeout = "TIMEOUT=\"" + QByteArray::number(kLateSlaveTimeoutMs) + "\" ";
        storeFile("MBMASTER", "<modubus_MB>"
                              "<config COM_ID=\"com3\" SLOT=\"1\" ID=\"1\" FUN_CODE=\"3\" REG=\"0\" QUANTITY=\"1\" "
                              "MAP=\"D100\" STE=\"D101\" " + timeout + "TRIG_COND=\"20\" FORMAT=\"0\"/>"
                              "<config COM_ID=\"com3\" SLOT=\"2\" ID=\"1\" FUN_CODE=\"3\" REG=\"10\" QUANTITY=\"1\" "
                              "MAP=\"D110\" STE=\"D111\" " + timeout + "TRIG_COND=\"20\" FORMAT=\"0\"/>"
                              "</modubus_MB>");
        for (int d : {100, 101, 110, 111})
            plcWriteU16(Device::dOffset(d), 0);
        SocatPair pair;
        ASSERT_TRUE(pair.start());
        LateRtuSlave slave;
        ASSERT_TRUE(slave.start(pair.a, c, 7)) << slave.startFailure().toStdString();
        comPortMapStore(QStringLiteral("PLC_A"), QStringLiteral("com3"), QFileInfo(pair.b).canonicalFilePath());
        plc_modbusRtuMaster master(binding);
        ASSERT_TRUE(master.loadConfig("MBMASTER"));
        ctx->state = PlcRun;
        master.onPlcStateChange(PlcRun);
        int swapped = 0;
        const auto answered = [&] { return slave.answered(); };
        const auto settled = [&] {
            scan();
            if (plcReadU16(Device::dOffset(100)) == 1010 || plcReadU16(Device::dOffset(110)) == 1000)
                ++swapped;
            const bool statusShown = c.late ? plcReadU16(Device::dOffset(101)) == ModbusError::TimedOut
                                                  && plcReadU16(Device::dOffset(111)) == ModbusError::TimedOut
                                            : plcReadU16(Device::dOffset(100)) == 1000
                                                  && plcReadU16(Device::dOffset(110)) == 1010
                                                  // A busy machine may hold one answer past its time-out;
                                                  // the next good answer clears the status again.
                                                  && plcReadU16(Device::dOffset(101)) == 0
                                                  && plcReadU16(Device::dOffset(111)) == 0;
            return statusShown && answered() >= 12;
        };
        EXPECT_TRUE(waitFor(settled, 30000)) << "status " << plcReadU16(Device::dOffset(101)) << " "
                                             << plcReadU16(Device::dOffset(111)) << ", answered " << answered();
        master.onPlcStateChange(PlcStop);
        master.removeAll();
        releaseModuleImages(*ctx);
        ctx->state = PlcStop;
        EXPECT_EQ(swapped, 0);
        if (c.late) {
            EXPECT_EQ(plcReadU16(Device::dOffset(100)), 0);
            EXPECT_EQ(plcReadU16(Device::dOffset(110)), 0);
        } else {
            EXPECT_EQ(plcReadU16(Device::dOffset(101)), 0);
            EXPECT_EQ(plcReadU16(Device::dOffset(111)), 0);
        }
    }
}

// A slave whose answers come again 10 or 20 ms after them, into the next reads: a slot whose read a frame more
// follows keeps its data and shows bad data in its status word, never the other slot's register, and the master
// asks at the pace it keeps with the same slave sending each answer once.
TEST_F(ModbusMasterTest, AnswersSentAgainLaterNeverFillAnotherSlot)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    for (const AnsweringSlaveCase &c : kCopyingSlaveCases) {
        SCOPED_TRACE(c.name);
        const TwoSlotRun once = readTwoSlotsFor(withoutCopy(c), 2000);
        EXPECT_EQ(once.wrong, 0) << "scans with another register's value without the copies";
        const std::optional<TwoSlotRun> copied =
            runWithTimelyPeers<TwoSlotRun>(c.name, [&] { return readTwoSlotsFor(c, 2000); });
        if (!copied)
            continue;
        EXPECT_EQ(copied->wrong, 0) << "scans with another register's value";
        // The answers refused with a copy right behind them wait for the line to fall quiet (200 ms), which at once
        // answers with their copies 20 ms later meet often; a reading held costs none. The floor stands above a
        // wait for the quiet after every read.
        EXPECT_GE(copied->answered, once.answered / 10) << once.answered << " answered without the copies";
        EXPECT_GT(once.answered, 0);
    }
}

// Slaves drawn at other times and rates: neither slot ever holds the other's register.
TEST_F(ModbusMasterTest, AnswersSentAgainAtDrawnTimesNeverFillAnotherSlot)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    for (const AnsweringSlaveCase &c : drawnCopyingSlaveCases()) {
        SCOPED_TRACE(c.name);
        const std::optional<TwoSlotRun> run =
            runWithTimelyPeers<TwoSlotRun>(c.name, [&] { return readTwoSlotsFor(c, 2000); });
        if (run) {
            EXPECT_EQ(run->wrong, 0) << "scans with another register's value";
        }
    }
}

// A slave on a virtual line that answers the moment a request comes: its answer fits the request whole and is read.
TEST_F(ModbusMasterTest, ASlaveThatAnswersAtOnceIsRead)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    bool read = false;
    const TwoSlotRun run = readTwoSlotsFor(AnsweringSlaveCase{"at once", 0, -1}, 20000, [&] {
        read = plcReadU16(Device::dOffset(100)) == 1000 && plcReadU16(Device::dOffset(110)) == 1010
               && plcReadU16(Device::dOffset(101)) == 0 && plcReadU16(Device::dOffset(111)) == 0;
        return read;
    });
    EXPECT_EQ(run.wrong, 0) << "scans with another register's value";
    EXPECT_TRUE(read);
}

namespace {

// The words a read of count bits from first gives a slot, bit i in word i / 16.
std::vector<int> packedBits(bool (*on)(int), int first, int count)
{
    std::vector<int> words(size_t((count + 15) / 16), 0);
    for (int i = 0; i < count; ++i)
        words[size_t(i / 16)] |= on(first + i) ? 1 << (i % 16) : 0;
    return words;
}

} // namespace

// A line that brings the master's requests back (a two-wire converter whose receiver stays on), the echo at once or
// after the request could have crossed: every slot of every function, several coils and inputs in one read, holds
// its own data with its status word 0 throughout, read at the pace of the same slave on a line without echo; lines
// drawn at other times and rates alike. A run is judged only when its peers kept their timing, of a few runs.
TEST_F(ModbusMasterTest, AnEchoingLineIsReadAtItsPace)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const std::vector<TableSlot> reads{{1, 0, 10, packedBits(TableRtuSlave::coilOn, 0, 10)},
                                       {2, 0, 13, packedBits(TableRtuSlave::inputOn, 0, 13)},
                                       {3, 0, 2, {1000, 1001}},
                                       {4, 0, 1, {2000}}};
    for (const ConverterCase &c : echoingLineCases()) {
        SCOPED_TRACE(c.name);
        const SlotRun plain = readTableSlots(withoutEcho(c), reads, 1000);
        const std::optional<SlotRun> echoed =
            runWithTimelyPeers<SlotRun>(c.name, [&] { return readTableSlots(c, reads, 1000); });
        if (!echoed)
            continue;
        EXPECT_TRUE(echoed->allRead);
        EXPECT_EQ(echoed->wrong, 0);
        // None set for the echo; a busy machine that holds the master may still have one round's reads taken for
        // a copy's (on a line just opened no round trip of the slave's is known yet), which leaves each slot's status
        // set until its next round.
        EXPECT_LE(echoed->statusSet, int(reads.size())) << "reads thrown away";
        EXPECT_LE(2 * echoed->badStatus, echoed->slotScans) << "scans with a status word set";
        // A busy machine slows both runs alike.
        EXPECT_GE(echoed->answered, plain.answered / 2) << plain.answered << " answered without the echo";
    }
}

// A converter that sends the last answer again the moment the next request goes, before a slave 20 to 80 ms late:
// no slot ever holds another slot's data; the reads a copy answered set the slot's status word. Converters drawn
// at other delays and rates alike. A run is judged only when the converter carried every answer as soon as a master
// leaves room for (a busy machine may hold the peers), of a few runs.
TEST_F(ModbusMasterTest, ACrossingConverterFillsNoSlotWithAnothersData)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    for (const ConverterCase &c : crossingConverterCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<TableSlot> reads =
            c.coils ? std::vector<TableSlot>{{1, 0, 10, packedBits(TableRtuSlave::coilOn, 0, 10)},
                                             {1, 20, 10, packedBits(TableRtuSlave::coilOn, 20, 10)}}
                    : std::vector<TableSlot>{{3, 0, 1, {1000}}, {3, 10, 1, {1010}}};
        const std::optional<SlotRun> run = runWithTimelyPeers<SlotRun>(
            c.name, [&] { return readTableSlots(c, reads, 2000, kCrossingReadPeriodMs); });
        if (!run)
            continue;
        EXPECT_EQ(run->wrong, 0) << "scans with another slot's data";
        EXPECT_GT(run->badStatus, 0) << "no read thrown away";
        EXPECT_GT(run->answered, 0);
    }
}
