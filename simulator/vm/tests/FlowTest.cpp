#include "VmFixture.h"

#include <vm/flow/ProgramFlow.h>

using namespace Asm;

namespace {

constexpr quint16 CJ = 0x0010, CALL = 0x0012, SRET = CodeWord::Sret, FOR = 0x0020, NEXT = 0x0022, MC = 0x000A,
                  MCR = CodeWord::Mcr, INC = 0x0040;

Words label(int n) { return op(OperandKind::Const16, quint16(2 * n)); }

class Flow : public VmFixture
{
protected:
    // Records every label marker the way the program loader does.
    void markLabels()
    {
        for (const quint16 *p = ctx->programBegin; p < ctx->programBegin + 512; ++p) {
            if ((*p >> 8) == 0xB0)
                ctx->labelEntries[*p & 0xFF] = p;
        }
    }
};

TEST_F(Flow, ConditionalJumpSkipsToTheLabel)
{
    load(Program{w({LD, X(0), CJ}), label(3), w({LD, SM(0), OUT, M(0), marker(3), LD, SM(0), OUT, M(1), END})});
    markLabels();
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    setBit(M(0), false);
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
}

TEST_F(Flow, BackwardJumpLoopsWithinTheScan)
{
    // P1: INC D0; LD D0 < K3 (load compare) CJ P1
    load(Program{w({marker(1), LD, SM(0), INC}), D(0), w({0x01D4}), D(0), k(3), w({CJ}), label(1), w({END})});
    markLabels();
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(d(0), 3);
}

TEST_F(Flow, JumpToAMissingLabelIsAnOperandError)
{
    load(Program{w({LD, SM(0), CJ}), label(7), w({OUT, M(0), CJ}), label(300), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0))) << "execution continues after the jump";
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1].code, VmError::BadOperand);
    EXPECT_EQ(ctx->state, PlcRun);
}

TEST_F(Flow, SubroutineReturnsWithTheCallersAccumulator)
{
    // CALL P2 with acc 0b1011; body sets M0 and leaves acc 0; SRET
    load(Program{w({LD, SM(0), CALL}), label(2), w({OUT, M(1), FEND, marker(2), LDI, SM(0), OUT, M(0), SRET, END})});
    markLabels();
    setBit(SM(0), true);
    ctx->accumulator = 0b101;
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_TRUE(bit(M(1))) << "the caller's result is back after SRET";
    EXPECT_EQ(ctx->callStack[0].returnPointer, nullptr);
}

TEST_F(Flow, ReturnWithoutCallIsAnOperandError)
{
    load(w({SRET, LD, SM(0), OUT, M(0), END}));
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    expectOperandError();
}

TEST_F(Flow, CallStackKeepsTheNewestSixtyFour)
{
    load(w({NOP, END}));
    for (int i = 0; i < 65; ++i)
        vmPushCallFrame(*ctx, ctx->programBegin + i);
    EXPECT_EQ(ctx->callStack[0].returnPointer, ctx->programBegin + 64);
    EXPECT_EQ(ctx->callStack[63].returnPointer, ctx->programBegin + 1) << "the first frame is dropped";
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(vmPopCallFrame(*ctx));
    EXPECT_FALSE(vmPopCallFrame(*ctx));
}

struct LoopCase
{
    const char *name;
    qint16 count;
    int passes;
};

class ForNext : public Flow, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(ForNext, RunsTheBodyNTimes)
{
    load(Program{w({FOR}), k(GetParam().count), w({LD, SM(0), INC}), D(0), w({NEXT, END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(d(0), quint16(GetParam().passes));
}

INSTANTIATE_TEST_SUITE_P(Counts, ForNext, ::testing::Values(
    LoopCase{"three", 3, 3}, LoopCase{"one", 1, 1}, LoopCase{"zero_runs_65536", 0, 65536}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Flow, NestedLoopsReturnToTheOuterLoop)
{
    // FOR K3 { INC D0; FOR K4 { INC D1 } NEXT } NEXT; then two loops in a row
    load(Program{w({FOR}), k(3), w({LD, SM(0), INC}), D(0), w({FOR}), k(4), w({LD, SM(0), INC}), D(1),
                 w({NEXT, NEXT, FOR}), k(2), w({LD, SM(0), INC}), D(2), w({NEXT, END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(d(0), 3);
    EXPECT_EQ(d(1), 12);
    EXPECT_EQ(d(2), 2);
    scan();
    EXPECT_EQ(d(1), 24) << "the next scan starts the loops afresh";
    expectNoError();
}

TEST_F(Flow, EighthNestedLoopIsANestingError)
{
    Program p{w({FOR}), k(1), w({FOR}), k(1), w({FOR}), k(1), w({FOR}), k(1), w({FOR}), k(1), w({FOR}), k(1),
              w({FOR}), k(1), w({FOR}), k(1), w({NEXT, NEXT, NEXT, NEXT, NEXT, NEXT, NEXT, NEXT, END})};
    load(p);
    scan();
    expectOperandError(VmError::NestingOverflow);
}

TEST_F(Flow, MasterControlGatesLoadComparisons)
{
    // LD X0 MC N0; LD= K1 K1 OUT M0; MCR N0; LD= K1 K1 OUT M1
    load(Program{w({LD, X(0), MC}), k(0), w({0x01D0}), k(1), k(1), w({OUT, M(0), MCR, 0}), w({0x01D0}), k(1), k(1),
                 w({OUT, M(1), END})});
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
    EXPECT_EQ(ctx->inMasterControl, 0);
    setBit(X(0), true);
    ctx->masterControlDepth = 0;
    scan();
    EXPECT_TRUE(bit(M(0)));
}

} // namespace
