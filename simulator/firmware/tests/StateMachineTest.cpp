/*
 * Runs small word programs through the firmware's run, pause and stop states and checks the bits,
 * registers and notices they leave. Programs go in through load or, in the reload test, through a
 * stored file; the state is set next, and the scan runs last. The breakpoint tests put the scan on
 * a ScanThread, because a scan held at a breakpoint blocks its thread until the engine lets it go,
 * while the test thread polls the engine with waitFor. Such a scan has to be released before its
 * ScanThread is destroyed, since the destructor joins.
 */
#include "FirmwareFixture.h"

#include <vm/core/Interpreter.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace Code;

namespace {

// The words must fit programBufferA, as the copy takes its length from the vector alone. The
// marker scan is given nothing but the context, so the program has to be set before it.
void load(VmContext &ctx, const std::vector<quint16> &words)
{
    std::copy(words.begin(), words.end(), ctx.programBufferA);
    ctx.setProgram(ctx.programBufferA);
    scanProgramMarkers(ctx);
}

std::vector<quint16> copyM0ToY0()
{
    return {LD, M(0), OUT, Y(0), END};
}

} // namespace

TEST_F(FirmwareTest, FirstScanBitsAndStopBits)
{
    load(*ctx, copyM0ToY0());
    setStateNotify(*ctx, PlcStop);
    setStateNotify(*ctx, PlcRun);
    plcBitSet(M(0));
    runStep(*ctx, PlcRun);
    EXPECT_TRUE(plcBitTest(Y(0)));
    EXPECT_TRUE(plcBitTest(Device::SM_Running));
    EXPECT_FALSE(plcBitTest(Device::SM_NotRunning));
    EXPECT_FALSE(plcBitTest(Device::SM_FirstScan));  // cleared once the first scan ended
    EXPECT_TRUE(plcBitTest(Device::SM_NotFirstScan));
    EXPECT_EQ(ctx->firstScanDone, 1);

    // The 7 is planted so that the 0 read after the stop shows a register that was cleared, not
    // one that was never written.
    plcWriteU16(Device::sdOffset(12), 7);
    setState(*ctx, PlcStop);
    runStep(*ctx, PlcStop);
    EXPECT_FALSE(plcBitTest(Device::SM_Running));
    EXPECT_TRUE(plcBitTest(Device::SM_NotRunning));
    EXPECT_EQ(plcReadU16(Device::sdOffset(12)), 0);
    EXPECT_EQ(ctx->firstScanDone, 0);
}

TEST_F(FirmwareTest, MissingHandlerPausesAndRunClearsTheErrorBit)
{
    // The listener has no capture, so it can reach the list only because the list is static. Being
    // static, it also outlives one run of the test and has to be emptied first.
    static std::vector<quint32> notified;
    notified.clear();
    addStateListener(*ctx, [](quint32 s) { notified.push_back(s); });
    load(*ctx, {0x7A7A, END});
    setStateNotify(*ctx, PlcRun);
    runStep(*ctx, PlcRun);
    EXPECT_EQ(ctx->state, quint32(PlcPause));
    EXPECT_TRUE(plcBitTest(Device::SM_NoHandler));
    EXPECT_EQ(plcReadU16(Device::sdOffset(67)), 2);
    EXPECT_TRUE(updateErrorSummary());
    EXPECT_TRUE(diagnosis().last().endsWith(QStringLiteral(":2: Operation_Error")));
    // The first notice comes from setStateNotify, the second from the scan that met the word
    // without a handler.
    EXPECT_EQ(notified, (std::vector<quint32>{PlcRun, PlcPause}));

    setState(*ctx, PlcRun);
    EXPECT_FALSE(plcBitTest(Device::SM_NoHandler));
    EXPECT_FALSE(updateErrorSummary());
}

// An error of every scan is logged when it first comes and then once an
// interval with the count of its repeats; another code ends the count.
TEST(RepeatedErrorLogTest, LogsTheFirstReportAndThenTheCountOnceAnInterval)
{
    // One report and the log lines expected for it. An endedCode of -1 means that this report
    // ended no other code's count.
    struct Report {
        quint16 code;
        quint32 ms;
        int endedCode;
        int endedRepeats;
        bool first;
        int repeats;
    };
    const quint32 later = RepeatedErrorLog::kIntervalMs;
    // The rows build on each other through the one log. 6706 is logged at 100; the reports at 102,
    // 104 and 100 + later make the 3 repeats logged once the interval is over. The one at 101 +
    // later is counted silently, so 6702 ends 6706 with 1 repeat left to tell.
    const Report reports[] = {
        {6706, 100, -1, 0, true, 0},
        {6706, 102, -1, 0, false, 0},
        {6706, 104, -1, 0, false, 0},
        {6706, 100 + later, -1, 0, false, 3},
        {6706, 101 + later, -1, 0, false, 0},
        {6702, 102 + later, 6706, 1, true, 0},
        {6702, 103 + later, -1, 0, false, 0},
    };
    RepeatedErrorLog log;
    for (const Report &r : reports) {
        SCOPED_TRACE(testing::Message() << r.code << " at " << r.ms);
        const RepeatedErrorLog::Lines lines = log.report(r.code, r.ms);
        EXPECT_EQ(lines.endedCode, r.endedCode);
        EXPECT_EQ(lines.endedRepeats, r.endedRepeats);
        EXPECT_EQ(lines.first, r.first);
        EXPECT_EQ(lines.repeats, r.repeats);
    }
}

// The bit and code handed to vmOperationError and the state the machine must be in afterwards. The
// name becomes the suffix of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ErrorCase {
    const char *name;
    quint16 bit;
    quint16 code;
    quint32 stateAfter;
};

class OperationErrorCase : public FirmwareTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(OperationErrorCase, StopsPausesOrContinuesAsTheCodeSays)
{
    const ErrorCase &c = GetParam();
    static std::vector<quint32> notified;
    notified.clear();
    addStateListener(*ctx, [](quint32 s) { notified.push_back(s); });
    setState(*ctx, PlcRun);
    vmOperationError(*ctx, c.bit, c.code);
    EXPECT_EQ(ctx->state, c.stateAfter);
    EXPECT_TRUE(plcBitTest(c.bit));
    // The top bit of a code is not part of the number stored: 0x9A32 & 0x7FFF is 0x1A32, which is
    // 6706.
    EXPECT_EQ(plcReadU16(Device::sdOffset(67)), c.code & 0x7FFF);
    EXPECT_EQ(plcBitTest(Device::SM_Running), false);  // never set outside a run step here
    // The setState above gives no notice although the listener is already in place, so a code that
    // leaves the machine running must leave the list empty.
    EXPECT_EQ(notified.size(), c.stateAfter == PlcRun ? 0u : 1u);
}

// The first and last case carry the same error number, 6706, and the same bit. With the top bit
// clear the machine runs on, with it set it stops; 6702 pauses it without that bit.
INSTANTIATE_TEST_SUITE_P(Codes, OperationErrorCase,
                         ::testing::Values(ErrorCase{"operand", Device::SM_OperandError, 6706, PlcRun},
                                           ErrorCase{"nesting", Device::SM_NoHandler, 6702, PlcPause},
                                           ErrorCase{"fatal", Device::SM_OperandError, 0x9A32, PlcStop}),
                         [](const auto &info) { return std::string(info.param.name); });

// The top bit decides here too: 6132 is just recorded and the machine runs on, while 0x8005 stops
// it and is stored as 5.
TEST_F(FirmwareTest, HardwareErrorsStopOnlyWhenFatal)
{
    setState(*ctx, PlcRun);
    hardwareError(*ctx, 6132);
    EXPECT_EQ(ctx->state, quint32(PlcRun));
    EXPECT_TRUE(plcBitTest(Device::SM_HardwareError));
    EXPECT_EQ(plcReadU16(Device::sdOffset(61)), 6132);
    EXPECT_TRUE(diagnosis().isEmpty());
    hardwareError(*ctx, 0x8005);
    EXPECT_EQ(ctx->state, quint32(PlcStop));
    EXPECT_EQ(plcReadU16(Device::sdOffset(61)), 5);
    EXPECT_FALSE(plcBitTest(Device::SM_Running));
}

// Register 10 holds the last time, 11 the shortest and 12 the longest. With 11 set to 9, a scan of
// 3 lowers it to 3, while the longest stays at the earlier 4.
TEST_F(FirmwareTest, ScanTimeStatistics)
{
    recordScanTime(4);
    EXPECT_EQ(plcReadU16(Device::sdOffset(11)), 0);  // a cleared minimum stays 0
    EXPECT_EQ(plcReadU16(Device::sdOffset(12)), 4);
    plcWriteU16(Device::sdOffset(11), 9);
    recordScanTime(3);
    EXPECT_EQ(plcReadU16(Device::sdOffset(10)), 3);
    EXPECT_EQ(plcReadU16(Device::sdOffset(11)), 3);
    EXPECT_EQ(plcReadU16(Device::sdOffset(12)), 4);
}

TEST_F(FirmwareTest, MarkerScanStepsOverOperandWords)
{
    // S15 (bit address 15 = 0x000F) and a preset of 15 are operand words, not END.
    load(*ctx, join({{LD, 0x000F, 0xB003, 0x0605, 0x000F, 0x0000, MOV}, K(15), D(1),
                     {0xB201, 0xB810, 0x0000, LD, 0xB006, END, 0xB005}}));
    ASSERT_NE(ctx->labelEntries[3], nullptr);
    // Offsets count words from the start of the program. A label's entry is its marker word
    // itself, here word 2, and so is that of a function block: K(15) and D(1) take two words each
    // from word 7 on, which puts the FB2 marker at 11. The interrupt marker at 12 has a further
    // word at 13, so its entry is 14.
    EXPECT_EQ(ctx->labelEntries[3] - ctx->programBegin, 2);
    ASSERT_NE(ctx->fbEntries[2], nullptr);  // FB2
    EXPECT_EQ(ctx->fbEntries[2] - ctx->programBegin, 11);
    ASSERT_NE(ctx->interruptEntries[0], nullptr);  // I16: the word after its further word
    EXPECT_EQ(ctx->interruptEntries[0] - ctx->programBegin, 14);
    EXPECT_EQ(ctx->labelEntries[6], nullptr);  // a contact's bit address
    EXPECT_EQ(ctx->labelEntries[5], nullptr);  // after END
}

TEST_F(FirmwareTest, MarkerScanStepsOverInstructionsThatAlwaysRun)
{
    // FOR K9, LD= K9 K15 and ADD_BYTE of two inputs run in every pass; the
    // first word of K9 is also the code of a block call, whose operands
    // would cover the labels if it were taken for code.
    load(*ctx, join({{0x0020}, K(9), {0xB001, 0x01D0}, K(9), K(15), {0xB002, 0x9142}, K(2), K(9), K(9), D(0),
                     {0xB003, END}}));
    // K and D operands take two words each. FOR with K9 fills words 0 to 2, so P1 is at 3; the
    // comparison fills 4 to 8, so P2 is at 9; ADD_BYTE with its four operands fills 10 to 18, so
    // P3 is at 19.
    const int at[] = {3, 9, 19};
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(ctx->labelEntries[size_t(n)], nullptr) << "P" << n;
        EXPECT_EQ(ctx->labelEntries[size_t(n)] - ctx->programBegin, at[n - 1]) << "P" << n;
    }
}

TEST_F(FirmwareTest, ReloadWhileRunningFillsTheIdleBuffer)
{
    storeFile("APP", codeBytes(copyM0ToY0()));
    ASSERT_TRUE(reloadProgram(*ctx));
    EXPECT_EQ(ctx->programBegin, ctx->programBufferA);
    setState(*ctx, PlcRun);
    // This program differs from the first in word 3, Y(1) instead of Y(0), so the check of
    // programBufferA[3] below would notice if the running program had been overwritten.
    storeFile("APP", codeBytes({LDI, M(0), OUT, Y(1), END}));
    ASSERT_TRUE(reloadProgram(*ctx));
    EXPECT_EQ(ctx->programBegin, ctx->programBufferB);
    EXPECT_EQ(ctx->programBufferA[3], Y(0));  // the old program stays untouched

    clearProgram(*ctx);  // refused while running
    EXPECT_EQ(ctx->programBegin, ctx->programBufferB);
    setState(*ctx, PlcStop);
    clearProgram(*ctx);
    EXPECT_EQ(ctx->programBegin, ctx->programBufferA);
    EXPECT_EQ(ctx->programBufferA[0], END);

    QFile::remove(path("APP"));
    EXPECT_FALSE(reloadProgram(*ctx));
}

// Runs scans of the current program on a thread of its own, as the instance thread does.
class ScanThread
{
public:
    // The caller passes its own current instance, and the new thread makes it current before it
    // starts the scan. The context is held by reference and must outlive this object.
    explicit ScanThread(VmContext &ctx, PlcInstanceContext *instance) : m_ctx(ctx), m_instance(instance)
    {
        m_thread = std::thread([this] {
            PlcInstanceContext::setCurrent(m_instance);
            vmRunScan(m_ctx, m_ctx.programBegin);
            m_done = true;
        });
    }
    // Blocks until the scan has ended, so a scan held at a breakpoint must be let go before this
    // runs.
    ~ScanThread() { m_thread.join(); }
    bool done() const { return m_done; }

private:
    VmContext &m_ctx;
    PlcInstanceContext *m_instance;
    // Atomic because the scan thread sets it while the test thread polls it.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Polls up to 2000 times with a millisecond between, then once more after the last sleep. A true
// condition returns at once; a false result takes two seconds or longer.
template <typename Predicate>
bool waitFor(Predicate predicate)
{
    for (int i = 0; i < 2000; ++i) {
        if (predicate())
            return true;
        QThread::msleep(1);
    }
    return predicate();
}

TEST_F(FirmwareTest, BreakpointHoldsTheScanAtItsPositionAndResumes)
{
    load(*ctx, {LD, M(0), OUT, Y(0), LD, M(0), OUT, Y(1), END});
    setState(*ctx, PlcRun);
    plcBitSet(M(0));
    auto record = std::make_unique<BreakpointRecord>();
    record->id = 1;
    // Word 4 is the second LD. The network before it has run when the scan stops there, so Y(0) is
    // already set and Y(1) is not.
    record->position = 4;
    record->enabled = 1;
    engine().addBreakpoint(std::move(record));
    EXPECT_TRUE(engine().isActive());

    auto scan = std::make_unique<ScanThread>(*ctx, PlcInstanceContext::current());
    ASSERT_TRUE(waitFor([this] { return engine().pauseState().paused == 1; }));
    EXPECT_EQ(engine().pauseState().position, 4);
    EXPECT_TRUE(plcBitTest(Y(0)));
    EXPECT_FALSE(plcBitTest(Y(1)));
    EXPECT_FALSE(scan->done());

    ctx->lastStepMs = 0;
    engine().stepRun();
    engine().stepRun();  // a second resume of the same pause has no effect
    ASSERT_TRUE(waitFor([&scan] { return scan->done(); }));
    EXPECT_TRUE(plcBitTest(Y(1)));
    // A resumed scan leaves the position at -1, whereas clearAll at the end of this test puts it
    // back to 0.
    EXPECT_EQ(engine().pauseState().position, -1);
    scan.reset();

    // The next scan pauses again: the breakpoint stays.
    scan = std::make_unique<ScanThread>(*ctx, PlcInstanceContext::current());
    ASSERT_TRUE(waitFor([this] { return engine().pauseState().paused == 1; }));
    engine().clearAll();  // what a detached IDE leaves behind
    ASSERT_TRUE(waitFor([&scan] { return scan->done(); }));
    EXPECT_FALSE(engine().isActive());
    EXPECT_EQ(engine().pauseState().position, 0);
}

// The IDE sends its whole list whenever one breakpoint changes: the scan held
// at a breakpoint runs on only when that breakpoint is taken away from there.
TEST_F(FirmwareTest, AHeldScanRunsOnOnlyWhenItsBreakpointIsTakenAway)
{
    struct Case
    {
        const char *name;
        quint8 enabled;
        quint32 position;
        bool resumes;
    };
    const Case cases[] = {
        {"sent again unchanged", 1, 4, false},
        {"disabled", 0, 4, true},
        {"moved", 1, 2, true},
    };
    load(*ctx, {LD, M(0), OUT, Y(0), LD, M(0), OUT, Y(1), END});
    setState(*ctx, PlcRun);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_unique<BreakpointRecord>();
        record->id = 1;
        record->position = 4;
        record->enabled = 1;
        engine().addBreakpoint(std::move(record));
        // A second breakpoint that removeNotInIds takes away below. The scan is held at word 4,
        // not 6, so this removal must not let it run on, as the unchanged case shows.
        auto other = std::make_unique<BreakpointRecord>();
        other->id = 2;
        other->position = 6;
        other->enabled = 1;
        engine().addBreakpoint(std::move(other));
        auto scan = std::make_unique<ScanThread>(*ctx, PlcInstanceContext::current());
        ASSERT_TRUE(waitFor([this] { return engine().pauseState().position == 4; }));

        BreakpointRecord values;
        ASSERT_TRUE(engine().findBreakpoint(1, &values));
        values.enabled = c.enabled;
        values.position = c.position;
        engine().modifyBreakpoint(1, values);
        engine().removeNotInIds({1});  // the other one goes meanwhile
        // The unchanged case expects the wait to fail, so it uses up the whole time of waitFor.
        EXPECT_EQ(waitFor([this] { return engine().pauseState().position != 4; }), c.resumes);
        // Frees the scan in the case where it is still held; without this the thread could not be
        // joined.
        engine().clearAll();
        ASSERT_TRUE(waitFor([&scan] { return scan->done(); }));
    }
}

TEST_F(FirmwareTest, StepTargetsPauseOnceAndDisabledBreakpointsCountWhenActive)
{
    load(*ctx, {LD, M(0), OUT, Y(0), LD, M(0), OUT, Y(1), END});
    setState(*ctx, PlcRun);
    // The enabled flag is left at its default, and the record alone does not make the engine
    // active. Once a step target does, the scan is held at word 6 as well.
    auto disabled = std::make_unique<BreakpointRecord>();
    disabled->id = 9;
    disabled->position = 6;
    engine().addBreakpoint(std::move(disabled));
    EXPECT_FALSE(engine().isActive());
    EXPECT_EQ(engine().pauseState().position, 0);

    engine().setStepTargets({2});
    auto scan = std::make_unique<ScanThread>(*ctx, PlcInstanceContext::current());
    ASSERT_TRUE(waitFor([this] { return engine().pauseState().paused == 1; }));
    EXPECT_EQ(engine().pauseState().position, 2);
    engine().stepRun();
    ASSERT_TRUE(waitFor([this] { return engine().pauseState().position == 6; }));  // the disabled one
    engine().clearBreakpoints();  // the breakpoint it holds at goes: the scan runs on
    ASSERT_TRUE(waitFor([&scan] { return scan->done(); }));
    EXPECT_FALSE(engine().isActive());
    scan.reset();

    engine().setStepTargets({2});
    scan = std::make_unique<ScanThread>(*ctx, PlcInstanceContext::current());
    ASSERT_TRUE(waitFor([this] { return engine().pauseState().paused == 1; }));
    engine().clearBreakpoints();
    EXPECT_EQ(engine().pauseState().paused, 1);  // a pause at a step target is no breakpoint's
    // Clearing the breakpoints did not end the pause at the step target, so the scan needs this
    // resume to finish.
    engine().stepRun();
    ASSERT_TRUE(waitFor([&scan] { return scan->done(); }));
}
