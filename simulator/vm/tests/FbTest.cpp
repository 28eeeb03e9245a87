#include "VmFixture.h"

#include <vm/program/ProgramModel.h>

#include <string>
#include <utility>

using namespace Asm;

namespace {

constexpr quint16 FB = CodeWord::CallFb, FC = CodeWord::CallFc, FBRET = CodeWord::Fbret, ADD = 0x0038;
constexpr int kIn = 0, kOut = 1, kInOut = 2, kResetPerCall = 4;

Words imm(quint16 v) { return op(0x8080, v); }
Words var(quint16 n) { return op(0xE480, n); }

struct Member
{
    int kind;
    int storageClass;
    const char *initial = nullptr;
};

// A pointer is 32 bits long, as the program configuration gives it.
int bitsOf(int kind)
{
    return kind == IecKind::Bool ? 1 : kind == IecKind::Pointer ? 32 : vmTypeBits(kind);
}

class FbFixture : public VmFixture
{
protected:
    // A function-block variable number `number` of the main program with an
    // instance of the given members.
    FbInstance *makeInstance(int number, const std::vector<Member> &members)
    {
        FbDefinition *type = defineFbType(*ctx, "T", number);
        for (const Member &m : members)
            type->members.append(internVarDescriptor(m.kind, quint32(bitsOf(m.kind)), false, m.storageClass,
                                                     m.initial, false));
        FbInstance *record = createFbInstanceRecord(*ctx, number, number);
        addPouNode(*ctx, createPouNode(record, {quint16(number)}));
        return record;
    }

    qint32 value(FbInstance *record, int i, int kind = IecKind::Dword)
    {
        qint64 v = 0;
        record->variables[i]->readAs(&v, kind);
        return kind == IecKind::Word ? qint16(v) : qint32(v);
    }

    // One scan at `ms`, the run step's scan end stamp after it.
    void scanAt(quint32 ms)
    {
        host.nowMs = ms;
        scan();
        ctx->scanEndMs = ms;
    }
};

class StandardBlocks : public FbFixture {};

TEST_F(StandardBlocks, EdgeTriggersCompareWithTheLastCall)
{
    makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    makeInstance(2, {{IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    load(Program{w({LD, SM(0), 0x8310}), imm(1), B(X(0)), B(M(0)), w({0x8311}), imm(2), B(X(0)), B(M(1)), w({END})});
    setBit(SM(0), true);
    const bool clk[] = {false, true, true, false, true};
    const bool rising[] = {false, true, false, false, true};
    const bool falling[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        setBit(X(0), clk[i]);
        scan();
        EXPECT_EQ(bit(M(0)), rising[i]) << "call " << i;
        EXPECT_EQ(bit(M(1)), falling[i]) << "call " << i;
    }
    expectNoError();
}

TEST_F(StandardBlocks, BistablesDominance)
{
    makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    makeInstance(2, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    load(Program{w({LD, SM(0), 0x8300}), imm(1), k(1), k(1), B(M(0)), w({0x8301}), imm(2), k(1), k(1), B(M(1)),
                 w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_FALSE(bit(M(1)));
}

TEST_F(StandardBlocks, UpCounterCountsOnlyCallsThatRun)
{
    FbInstance *ctu = makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Int, kIn},
                                       {IecKind::Bool, kOut}, {IecKind::Int, kOut}});
    // LD X1 CTU(CU := X0, R := K0, PV := K2, Q => Y0, CV => D0); the rung after it must still run.
    load(Program{w({LD, X(1), 0x8320}), imm(1), B(X(0)), k(0), k(2), B(Y(0)), D(0),
                 w({LD, SM(0), OUT, M(0), END})});
    setBit(SM(0), true);
    setBit(X(1), true);
    for (int i = 0; i < 2; ++i) {
        setBit(X(0), true);
        scan();
        setBit(X(0), false);
        scan();
    }
    EXPECT_EQ(d(0), 2);
    EXPECT_TRUE(bit(Y(0)));
    setBit(X(1), false);
    setBit(X(0), true);
    scan();
    setBit(X(0), false);
    scan();
    setBit(X(1), true);
    scan();
    EXPECT_EQ(value(ctu, 4, IecKind::Word), 2) << "a pulse while the call did not run is not counted";
    EXPECT_TRUE(bit(M(0)));
    expectNoError();
}

TEST_F(StandardBlocks, CounterLimitsAndUnsignedCompare)
{
    FbInstance *up = makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Uint, kIn},
                                      {IecKind::Bool, kOut}, {IecKind::Uint, kOut}});
    FbInstance *down = makeInstance(2, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Dint, kIn},
                                        {IecKind::Bool, kOut}, {IecKind::Dint, kOut}});
    quint64 start = 39999;
    up->variables[4]->writeAs(&start, IecKind::Word);
    // CTU.UINT PV 40000; CTD.DINT with LD from X1 and PV 3
    load(Program{w({LD, SM(0), 0x8321}), imm(1), B(X(0)), k(0), k32(40000), B(M(0)), D(0), w({0x8332}), imm(2),
                 B(X(0)), B(X(1)), k32(3), B(M(1)), D(2), w({END})});
    setBit(SM(0), true);
    setBit(X(1), true);
    scan();
    EXPECT_EQ(d32(2), 3);
    setBit(X(1), false);
    for (int i = 0; i < 4; ++i) {
        setBit(X(0), true);
        scan();
        setBit(X(0), false);
        scan();
        EXPECT_EQ(bit(M(1)), i >= 2) << i;
    }
    EXPECT_EQ(d32(2), -1);
    EXPECT_EQ(value(down, 4), -1);
    EXPECT_EQ(d(0), 40003 & 0xFFFF);
    EXPECT_TRUE(bit(M(0))) << "40000 reached as an unsigned count";
}

TEST_F(StandardBlocks, UpDownCounterIgnoresSimultaneousEdges)
{
    FbInstance *ctud = makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kIn}, {IecKind::Bool, kIn},
                                        {IecKind::Bool, kIn}, {IecKind::Int, kIn}, {IecKind::Bool, kOut},
                                        {IecKind::Bool, kOut}, {IecKind::Int, kOut}});
    load(Program{w({LD, SM(0), 0x8340}), imm(1), B(X(0)), B(X(1)), B(X(2)), B(X(3)), k(5), B(M(0)), B(M(1)), D(0),
                 w({END})});
    setBit(SM(0), true);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(0), 1);
    setBit(X(0), false);
    scan();
    setBit(X(0), true);
    setBit(X(1), true);
    scan();
    EXPECT_EQ(d(0), 1);
    setBit(X(2), true);
    setBit(X(3), true);
    scan();
    EXPECT_EQ(value(ctud, 7, IecKind::Word), 0);
    setBit(X(2), false);
    scan();
    EXPECT_EQ(d(0), 5);
    EXPECT_TRUE(bit(M(0))) << "QU after a load";
}

struct TimerStep
{
    quint32 ms;
    bool in;
    bool q;
    quint32 et;
};

class Timers : public FbFixture
{
protected:
    void run(quint16 opcode, qint32 pt, std::initializer_list<TimerStep> steps)
    {
        makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Time, kIn}, {IecKind::Bool, kOut}, {IecKind::Time, kOut}});
        load(Program{w({LD, SM(0), opcode}), imm(1), B(X(0)), k32(pt), B(M(0)), D(0), w({END})});
        setBit(SM(0), true);
        int i = 0;
        for (const TimerStep &s : steps) {
            setBit(X(0), s.in);
            scanAt(s.ms);
            EXPECT_EQ(bit(M(0)), s.q) << "step " << i;
            EXPECT_EQ(plcReadU32(Device::dOffset(0)), s.et) << "step " << i;
            ++i;
        }
        expectNoError();
    }
};

TEST_F(Timers, OnDelay)
{
    run(0x8361, 100, {{0, true, false, 0}, {50, true, false, 50}, {120, true, true, 100}, {130, false, false, 0}});
}

TEST_F(Timers, OnDelayWithZeroPresetIsOnAtTheEdge)
{
    run(0x8361, 0, {{0, false, false, 0}, {10, true, true, 0}});
}

TEST_F(Timers, PulseRunsToItsPresetWhateverTheInput)
{
    run(0x8360, 100, {{0, true, true, 0}, {60, false, true, 60}, {110, false, false, 100}, {120, true, true, 0}});
}

// Q of an off-delay comes on only with IN: a new instance keeps it off, as a fan's run-on must.
TEST_F(Timers, OffDelayOfANewInstanceStaysOffUntilItsInput)
{
    run(0x8362, 50, {{0, false, false, 0}, {30, false, false, 0}, {60, false, false, 0}, {70, true, true, 0},
                     {80, false, true, 0}, {110, false, true, 30}, {130, false, false, 50}, {200, false, false, 50}});
}

// How a program calls a timer instance: once a scan, twice a scan, or only every second scan.
enum class CallPattern { OncePerScan, TwicePerScan, EverySecondScan };

struct TimerClockCase
{
    quint16 opcode;
    quint32 scanMs;
    CallPattern pattern;
};

void PrintTo(const TimerClockCase &c, std::ostream *os)
{
    const char *patterns[] = {"once a scan", "twice a scan", "every second scan"};
    *os << std::hex << c.opcode << std::dec << ", scans of " << c.scanMs << " ms, " << patterns[int(c.pattern)];
}

class TimerClock : public FbFixture, public ::testing::WithParamInterface<TimerClockCase> {};

// The scan's time passes while it runs and the run step stamps its end only then; ET is the
// real time since IN rose (TON, TP) or fell (TOF), read back at the timer's last call.
TEST_P(TimerClock, ElapsedTimeIsTheRealTimeSinceTheInputChanged)
{
    const TimerClockCase &c = GetParam();
    const qint32 pt = 100000;
    makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Time, kIn}, {IecKind::Bool, kOut}, {IecKind::Time, kOut}});
    const Words call = Program{w({LD, M(10), c.opcode}), imm(1), B(X(0)), k32(pt), B(M(0)), D(0)}.words();
    Words code = call;
    if (c.pattern == CallPattern::TwicePerScan)
        code.insert(code.end(), call.begin(), call.end());
    code.push_back(END);
    load(Program{code});
    const bool offDelay = c.opcode == 0x8362;
    auto scanFrom = [&](quint32 start, bool in, bool called) {
        setBit(X(0), in);
        setBit(M(10), called);
        host.nowMs = start;
        scan();
        ctx->scanEndMs = start + c.scanMs;  // the scan itself took its time
    };
    // IN settles, then changes at the scan starting at 1000 ms.
    quint32 start = 1000 - c.scanMs;
    scanFrom(start, offDelay, true);
    start += c.scanMs;
    const quint32 changed = start;
    quint32 lastCall = start;
    for (int n = 0; start < 1000 + 8000; ++n, start += c.scanMs) {
        const bool called = c.pattern != CallPattern::EverySecondScan || n % 2 == 0;
        scanFrom(start, !offDelay, called);
        if (called)
            lastCall = start;
    }
    EXPECT_EQ(plcReadU32(Device::dOffset(0)), lastCall - changed);
    EXPECT_EQ(bit(M(0)), c.opcode != 0x8361);
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(
    ScanLengthsAndCallPatterns, TimerClock,
    ::testing::ValuesIn([] {
        std::vector<TimerClockCase> cases;
        for (const quint16 opcode : {quint16(0x8360), quint16(0x8361), quint16(0x8362)})
            for (const quint32 scanMs : {1u, 5u, 20u, 35u, 250u})
                for (const CallPattern pattern :
                     {CallPattern::OncePerScan, CallPattern::TwicePerScan, CallPattern::EverySecondScan})
                    cases.push_back({opcode, scanMs, pattern});
        return cases;
    }()));

// Blocks whose operands vary in length: a 32-bit register takes two words, a
// 32-bit or TIME constant four. Whether the call runs, is refused or does
// not run, the rung after it starts where its operands end.
struct WideBlockCase
{
    const char *name;
    quint16 opcode;
    std::vector<int> kinds;  // inputs first, then outputs from `firstOutput`
    size_t firstOutput;
    Program operands;        // Q of every case is Y0
};

void PrintTo(const WideBlockCase &c, std::ostream *os) { *os << c.name; }

class WideBlockOperands : public FbFixture, public ::testing::WithParamInterface<WideBlockCase>
{
protected:
    void loadCall(int instance)
    {
        const WideBlockCase &c = GetParam();
        std::vector<Member> members;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            members.push_back({c.kinds[i], i < c.firstOutput ? kIn : kOut});
        makeInstance(1, members);
        load(Program{w({LD, X(7), c.opcode}), imm(quint16(instance)), c.operands.words(),
                     w({LD, SM(0), OUT, M(0), END})});
        setBit(SM(0), true);
        setD32(10, 1);  // the preset or time of the register cases
    }
};

TEST_P(WideBlockOperands, NextRungStaysAligned)
{
    loadCall(1);
    scan();
    EXPECT_TRUE(bit(M(0))) << "not run";
    EXPECT_FALSE(bit(Y(0)));
    expectNoError();

    setBit(X(7), true);
    setBit(X(0), true);
    scan();
    EXPECT_TRUE(bit(M(0))) << "run";
    EXPECT_TRUE(bit(Y(0))) << "the call ran with the rising input";
    expectNoError();
}

TEST_P(WideBlockOperands, RefusedCallStaysAligned)
{
    loadCall(9);  // no such instance
    setBit(X(7), true);
    scan();
    expectOperandError();
    EXPECT_EQ(ctx->state, PlcRun);
    EXPECT_TRUE(bit(M(0)));
}

constexpr int kB = IecKind::Bool, kDint = IecKind::Dint, kUdint = IecKind::Udint, kTime = IecKind::Time;

INSTANTIATE_TEST_SUITE_P(Blocks, WideBlockOperands, ::testing::Values(
    WideBlockCase{"ctu_dint_register", 0x8322, {kB, kB, kDint, kB, kDint}, 3,
                  {B(X(0)), k(0), D(10), B(Y(0)), D(20)}},
    WideBlockCase{"ctu_udint_constant", 0x8323, {kB, kB, kUdint, kB, kUdint}, 3,
                  {B(X(0)), k(0), k32(1), B(Y(0)), D(20)}},
    WideBlockCase{"ctd_dint_constant", 0x8332, {kB, kB, kDint, kB, kDint}, 3,
                  {B(X(0)), k(0), k32(1), B(Y(0)), D(20)}},
    WideBlockCase{"ctud_dint_constant", 0x8342, {kB, kB, kB, kB, kDint, kB, kB, kDint}, 5,
                  {B(X(0)), B(X(1)), k(0), k(0), k32(1), B(Y(0)), B(Y(1)), D(20)}},
    WideBlockCase{"ctud_dint_register", 0x8342, {kB, kB, kB, kB, kDint, kB, kB, kDint}, 5,
                  {B(X(0)), B(X(1)), k(0), k(0), D(10), B(Y(0)), B(Y(1)), D(20)}},
    WideBlockCase{"tp_time_constant", 0x8360, {kB, kTime, kB, kTime}, 2, {B(X(0)), k32(100), B(Y(0)), D(20)}},
    WideBlockCase{"tp_time_register", 0x8360, {kB, kTime, kB, kTime}, 2, {B(X(0)), D(10), B(Y(0)), D(20)}}),
    [](const ::testing::TestParamInfo<WideBlockCase> &info) { return std::string(info.param.name); });

TEST_F(StandardBlocks, InstanceErrors)
{
    makeInstance(1, {{IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    load(Program{w({LD, SM(0), 0x8310}), imm(9), B(X(0)), B(M(0)), w({END})});
    setBit(SM(0), true);
    scan();
    expectOperandError();
    EXPECT_EQ(ctx->state, PlcRun);
    host.errors.clear();
    load(Program{w({LD, SM(0), 0x8300}), imm(1), B(X(0)), B(X(1)), B(M(0)), w({END})});
    scan();
    expectOperandError(VmError::TooFewMembers);
    EXPECT_EQ(ctx->state, PlcStop);
}

class Binding : public FbFixture {};

TEST_F(Binding, ConstantsDevicesAndOutputs)
{
    // A DINT input bound to K-1, a BOOL input to D0.5, a DINT output to D10.
    FbInstance *rec = makeInstance(1, {{IecKind::Dint, kIn}, {IecKind::Bool, kIn}, {IecKind::Dint, kOut}});
    // An FC whose body is FBRET only: binding happens, outputs commit at FBRET.
    load(Program{w({LD, SM(0), FC}), imm(1), imm(1), imm(500), imm(500), imm(0), imm(0), imm(3), k(-1), dbit(0, 5),
                 D(10), w({END, 0xB900, FBRET})});
    ctx->fcEntries[1] = ctx->programBegin + 24;
    setBit(SM(0), true);
    setD(0, 0x20);
    qint64 out = 77;
    rec->variables[2]->writeAs(&out, IecKind::Dint);
    scan();
    EXPECT_EQ(value(rec, 0), 65535);
    EXPECT_EQ(value(rec, 1, IecKind::Bool), 1);
    EXPECT_EQ(d32(10), 77);
    expectNoError();
}

// A user function's POINTER input bound to a register takes the address the register holds, as
// ADR and LEA leave it, whole; a system block's buffer input takes the register's own location.
TEST_F(Binding, AUserCallsPointerInputTakesTheAddressItsRegisterHolds)
{
    FbInstance *rec = makeInstance(1, {{IecKind::Pointer, kIn}});
    load(Program{w({LD, SM(0), FC}), imm(1), imm(1), imm(500), imm(500), imm(0), imm(0), imm(1), D(0),
                 w({END, 0xB900, FBRET})});
    ctx->fcEntries[1] = ctx->programBegin + 20;
    setBit(SM(0), true);
    setD32(0, 0x12340);
    scan();
    EXPECT_EQ(value(rec, 0), 0x12340);
    expectNoError();
}

TEST_F(Binding, UnknownTagFailsWithoutReport)
{
    makeInstance(2, {{IecKind::Bool, kIn}, {IecKind::Bool, kOut}});
    // A text, closed by its end pair, where the block takes a BOOL.
    load(Program{w({LD, SM(0), 0x8310}), imm(2), op(0x8A82, 0x4142), op(0x8A83, 0), B(M(0)), w({END})});
    setBit(SM(0), true);
    scan();
    expectNoError();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_EQ(ctx->state, PlcRun) << "the block's words are stepped over";
}

class Calls : public FbFixture
{
protected:
    // FB1 (variable 1): IN (INT) := D0, OUT (INT) => D2, in-out := D20. Its body:
    // OUT := IN + 1; INOUT := K9.
    FbInstance *userBlock()
    {
        return makeInstance(1, {{IecKind::Int, kIn}, {IecKind::Int, kOut}, {IecKind::Int, kInOut}});
    }
    Program callProgram(quint16 call, quint16 gate)
    {
        return Program{w({LD, gate, call}), imm(1), imm(1), imm(500), imm(500), imm(0), imm(0), imm(3), D(0), D(2),
                       D(20), w({LD, SM(0), OUT, M(0), END}),
                       // body at word 28
                       w({0xB901, LD, SM(0), ADD}), var(0), k(1), var(1), w({0x0028}), k(9), var(2), w({FBRET})};
    }
};

TEST_F(Calls, BlockCallBindsRunsAndCommits)
{
    FbInstance *rec = userBlock();
    load(callProgram(FB, SM(0)));
    ctx->fbEntries[1] = ctx->programBegin + 28;
    setBit(SM(0), true);
    setD(0, 41);
    ctx->accumulator = 0b100;
    scan();
    EXPECT_EQ(d(2), 42);
    EXPECT_EQ(d(20), 9) << "the in-out shares D20";
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(ctx->currentPou, 0);
    EXPECT_EQ(ctx->accumulator, 0b10011) << "the caller's stack is back after FBRET";
    EXPECT_EQ(value(rec, 0, IecKind::Word), 41);
    expectNoError();
}

// An output bound to the place a held pointer designates gets the block's value there at the
// return; bound to a register by the next call, it writes that register alone.
TEST_F(Calls, AnOutputBoundThroughAPointerLeavesThatPlaceToTheNextBinding)
{
    userBlock();
    load(Program{w({LD, SM(0), FB}), imm(1), imm(1), imm(500), imm(500), imm(0), imm(0), imm(3), D(0),
                 op(OperandKind::WordPointer, 2 * 100), D(20), w({FB}), imm(1), imm(1), imm(500), imm(500), imm(0),
                 imm(0), imm(3), D(4), D(2), D(22), w({END}),
                 // body at word 45
                 w({0xB901, LD, SM(0), ADD}), var(0), k(1), var(1), w({0x0028}), k(9), var(2), w({FBRET})});
    ctx->fbEntries[1] = ctx->programBegin + 45;
    setBit(SM(0), true);
    setD32(100, (Device::kDataBytes + 2 * 30) * 8);  // *D100 is D30
    setD(0, 41);
    setD(4, 7);
    ctx->accumulator = 0b100;
    scan();
    EXPECT_EQ(d(30), 42);
    EXPECT_EQ(d(2), 8);
    expectNoError();
}

TEST_F(Calls, BlockCallNotRunSkipsByTheCachedLength)
{
    FbInstance *rec = userBlock();
    load(callProgram(FB, X(0)));
    ctx->fbEntries[1] = ctx->programBegin + 28;
    setBit(SM(0), true);
    setD(0, 5);
    scan();
    EXPECT_EQ(ctx->addressMap.size(), 1);
    EXPECT_EQ(value(rec, 0, IecKind::Word), 5) << "the first skip binds once";
    setD(0, 6);
    scan();
    EXPECT_EQ(value(rec, 0, IecKind::Word), 5) << "later skips use the cached length";
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(d(2), 0);
}

TEST_F(Calls, FunctionCallWithTheAccumulatorOffOnlyBinds)
{
    FbInstance *rec = userBlock();
    load(callProgram(FC, X(0)));
    ctx->fcEntries[1] = ctx->programBegin + 28;
    setBit(SM(0), true);
    setD(0, 8);
    scan();
    EXPECT_EQ(value(rec, 0, IecKind::Word), 8);
    EXPECT_EQ(d(2), 0);
    EXPECT_TRUE(bit(M(0)));
}

TEST_F(Calls, ResetPerCallVariablesStartFromTheirInitialValue)
{
    // IN := D0; a class-4 INT with initial 7: body adds it to IN into OUT, then bumps it.
    FbInstance *rec = makeInstance(1, {{IecKind::Int, kIn}, {IecKind::Int, kOut}, {IecKind::Int, kResetPerCall, "07, 00"}});
    load(Program{w({LD, SM(0), FB}), imm(1), imm(1), imm(500), imm(500), imm(0), imm(0), imm(2), D(0), D(2),
                 w({END}), w({0xB901, LD, SM(0), ADD}), var(0), var(2), var(1), w({0x0040}), var(2), w({FBRET})});
    ctx->fbEntries[1] = ctx->programBegin + 22;
    setBit(SM(0), true);
    scan(2);
    EXPECT_EQ(d(2), 7);
    EXPECT_EQ(value(rec, 2, IecKind::Word), 8);
    expectNoError();
}

TEST_F(Calls, CallErrorsKeepTheProgramAligned)
{
    userBlock();
    // variable 5 names nothing; entry 3 has no body
    load(Program{w({LD, SM(0), FB}), imm(1), imm(5), imm(500), imm(500), imm(0), imm(0), imm(3), D(0), D(2), D(20),
                 w({FB}), imm(3), imm(1), imm(500), imm(500), imm(0), imm(0), imm(3), D(0), D(2), D(20),
                 w({LD, SM(0), OUT, M(0), FBRET, END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    ASSERT_EQ(host.errors.size(), 3u);
    EXPECT_EQ(host.errors[0].code, VmError::BadOperand);
    EXPECT_EQ(host.errors[1].code, VmError::BadOperand);
    EXPECT_EQ(host.errors[2].code, VmError::NestingOverflow) << "FBRET without a call";
    EXPECT_EQ(ctx->currentPou, 0);
}

} // namespace

namespace {

class VariableOperands : public FbFixture
{
protected:
    // The unit of variable 1 becomes the current unit: BOOL, INT, DWORD.
    FbInstance *enterUnit()
    {
        FbInstance *rec = makeInstance(1, {{IecKind::Bool, 3}, {IecKind::Int, 3}, {IecKind::Dword, 3}});
        ctx->currentPou = 1;
        ctx->pous[1] = ctx->pouNodes.last();
        return rec;
    }
};

TEST_F(VariableOperands, ContactsCoilsAndValuesOfUnitVariables)
{
    FbInstance *rec = enterUnit();
    // LD X0 OUT var0; LD var0 (form 3) OUT M0; MOV K-7 var1; ADD var1 K1 D0
    load(Program{w({LD, X(0), ext(OUT)}), var(0), w({ext(LD)}), var(0), w({OUT, M(0), LD, SM(0), 0x0028}), k(-7),
                 var(1), w({ADD}), var(1), k(1), D(0), w({END})});
    setBit(SM(0), true);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(value(rec, 0, IecKind::Bool), 1);
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(value(rec, 1, IecKind::Word), -7);
    EXPECT_EQ(qint16(d(0)), -6);
    expectNoError();
}

TEST_F(VariableOperands, CoilThroughAReferenceWritesBitZeroOfTheWord)
{
    FbInstance *rec = enterUnit();
    const quint64 address = M(5);  // bit address 4357 lies in word 272
    rec->variables[2]->writeAs(&address, IecKind::Dword);
    load(Program{w({LD, SM(0), ext(OUT)}), op(OperandKind::ReferenceVariable, 2), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_FALSE(bit(M(5)));
    expectNoError();
}

TEST_F(VariableOperands, FallingEdgeOnAnArrayElement)
{
    enterUnit();
    FbInstance *rec = ctx->pouNodes.last()->instanceInUse;
    rec->variables.append(createProgramVariable(internVarDescriptor(IecKind::Array, 16, false, 3, nullptr, false)));
    ProgramVariable *array = rec->variables.last();
    // LDF element bit 9 of variable 3 (form 5: four code words); OR element bit 9 as well
    load(Program{w({0x05CB}), op(0xE780, 3), w({0, 9}), w({OUT, M(0), LD, SM(0), 0x05C6}), op(0xE780, 3), w({0, 9}),
                 w({OUT, M(1), END})});
    const int element[] = {1, 1, 0, 0};
    const bool falling[] = {false, false, true, false};
    for (int i = 0; i < 4; ++i) {
        const quint64 v = quint64(element[i]) << 9;
        array->writeAs(&v, IecKind::Word);
        scan();
        EXPECT_EQ(bit(M(0)), falling[i]) << "scan " << i;
        EXPECT_EQ(bit(M(1)), element[i] == 1) << "scan " << i;
    }
    expectNoError();
}

TEST_F(VariableOperands, NoCurrentUnitIsAnOperandError)
{
    makeInstance(1, {{IecKind::Int, 3}});
    load(Program{w({LD, SM(0), 0x0028}), k(1), var(0), w({END})});
    setBit(SM(0), true);
    scan();
    expectOperandError();
}

} // namespace
