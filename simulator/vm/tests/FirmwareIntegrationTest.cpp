// The VM driven by the real firmware: its host (device tables, timer coil,
// error reports), its base tick and its breakpoint engine.
#include "VmFixture.h"

#include <firmware/BaseTick.h>
#include <firmware/BreakpointEngine.h>
#include <firmware/PlcStateMachine.h>

#include <chrono>
#include <thread>

using namespace Asm;

namespace {

class WithFirmware : public VmFixture
{
protected:
    WithFirmware()
    {
        ctx = std::make_unique<VmContext>(*instance, &firmware);
        ctx->state = PlcRun;
        ctx->predecode = testsPredecode();
    }

    BreakpointEngine &breakAt(quint32 position)
    {
        ctx->breakpointEngine = std::make_unique<BreakpointEngine>();
        auto &engine = static_cast<BreakpointEngine &>(*ctx->breakpointEngine);
        auto record = std::make_unique<BreakpointRecord>();
        record->id = 1;
        record->position = position;
        record->enabled = 1;
        engine.addBreakpoint(std::move(record));
        return engine;
    }

    // One scan on its own thread; true once it is held at a breakpoint.
    bool scanUntilPaused(BreakpointEngine &engine, std::thread &scanThread)
    {
        PlcInstanceContext *memory = instance.get();
        scanThread = std::thread([this, memory] {
            PlcInstanceContext::setCurrent(memory);
            vmRunScan(*ctx, ctx->programBegin);
            PlcInstanceContext::setCurrent(nullptr);
        });
        for (int i = 0; i < 2000; ++i) {
            if (engine.pauseState().paused)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void tick(int ms)
    {
        for (int i = 0; i < ms; ++i)
            tickTimers(tickState, 1);
    }

    FirmwareHost firmware;
    TickState tickState;
};

TEST_F(WithFirmware, CompactTimersRunOnTheBaseTick)
{
    // LD X0 OUT T10 K5 (100 ms base); LD X0 OUT T247 K3 (1 ms base)
    load(w({LD, X(0), 0x060A, 5, 0, LD, X(0), 0x06F7, 3, 0, END}));
    setBit(X(0), true);
    scan();
    tick(499);
    scan();
    EXPECT_EQ(plcTimerValue(10), 4);
    EXPECT_FALSE(bit(T(10)));
    EXPECT_TRUE(bit(T(247)));
    tick(1);
    EXPECT_EQ(plcTimerValue(10), 5);
    EXPECT_FALSE(bit(T(10))) << "the contact follows at the coil instruction";
    scan();
    EXPECT_TRUE(bit(T(10)));
    setBit(X(0), false);
    scan();
    EXPECT_FALSE(bit(T(10)));
    EXPECT_EQ(plcTimerValue(10), 0);
    EXPECT_EQ(plcTimerValue(247), 3) << "the 1 ms timers keep their value";
}

TEST_F(WithFirmware, ProtectedSystemBitsFollowTheDeviceTables)
{
    // SM0 is written by the firmware only; SM200 (a counting direction) is writable.
    load(w({LD, X(0), OUT, SM(0), OUT, SM(200), END}));
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(SM(0)));
    EXPECT_TRUE(bit(SM(200)));
}

TEST_F(WithFirmware, OperationErrorsPauseOrKeepRunning)
{
    load(Program{w({LD, X(0), 0x003E}), k(1), k(0), D(0), w({LD, X(0), OUT, M(0), END})});
    setBit(X(0), true);
    scan();
    EXPECT_EQ(ctx->state, PlcRun);
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), VmError::DivisionByZero);
    load(w({0x0011, OUT, M(1), END}));
    scan();
    EXPECT_EQ(ctx->state, PlcPause);
    EXPECT_TRUE(bit(Device::SM_NoHandler));
}

TEST_F(WithFirmware, BreakpointHoldsTheScanUntilResumed)
{
    // LD X0 (positions 0-1), OUT M0 (2-3), OUT M1 (4-5), END
    load(w({LD, X(0), OUT, M(0), OUT, M(1), END}));
    setBit(X(0), true);
    ctx->breakpointEngine = std::make_unique<BreakpointEngine>();
    auto &engine = static_cast<BreakpointEngine &>(*ctx->breakpointEngine);
    auto record = std::make_unique<BreakpointRecord>();
    record->id = 1;
    record->position = 2;
    record->enabled = 1;
    engine.addBreakpoint(std::move(record));

    PlcInstanceContext *memory = instance.get();
    std::thread scanThread([&] {
        PlcInstanceContext::setCurrent(memory);
        vmRunScan(*ctx, ctx->programBegin);
        PlcInstanceContext::setCurrent(nullptr);
    });
    bool paused = false;
    for (int i = 0; i < 2000 && !paused; ++i) {
        paused = engine.pauseState().paused;
        if (!paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(paused);
    EXPECT_EQ(engine.pauseState().position, 2);
    EXPECT_FALSE(bit(M(0))) << "held before the word at the breakpoint";
    engine.clearAll();
    scanThread.join();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
}

// A monitor write while the scan is held is what the words after the
// breakpoint read, decoded once or not.
TEST_F(WithFirmware, WriteDuringABreakpointIsReadAfterIt)
{
    // LD X0 OUT M0 (0-3), LD M5 ADD D0 K1 D1 (4-12), END
    load(Program{w({LD, X(0), OUT, M(0), LD, M(5), 0x0038}), D(0), k(1), D(1), w({END})});
    BreakpointEngine &engine = breakAt(4);
    std::thread scanThread;
    ASSERT_TRUE(scanUntilPaused(engine, scanThread));
    EXPECT_EQ(engine.pauseState().position, 4);
    setBit(M(5), true);
    setD(0, 41);
    engine.clearAll();
    scanThread.join();
    EXPECT_EQ(d(1), 42);
    EXPECT_FALSE(bit(M(0)));
}

} // namespace
