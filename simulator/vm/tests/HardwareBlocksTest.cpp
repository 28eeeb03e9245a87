#include "BlockInstances.h"
#include "ProgramRun.h"

#include <string>
#include <vector>

using namespace Asm;

namespace {

constexpr int kIn = 0, kOut = 1, kInOut = 2;

using Var = InstanceVar;

// Blocks whose instances are variables of the main program.
class HardwareBlocks : public ProgramRun
{
protected:
    FbInstance *instance(int number, const std::vector<Var> &vars) { return addBlockInstance(*ctx, number, vars); }
    // `count` variables of one kind and class.
    static std::vector<Var> many(int count, int kind, int storageClass = kIn)
    {
        return std::vector<Var>(size_t(count), Var{kind, storageClass});
    }
    static std::vector<Var> join(std::initializer_list<std::vector<Var>> parts)
    {
        std::vector<Var> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    qint64 value(FbInstance *r, int i, int kind)
    {
        qint64 v = 0;
        r->variables[i]->readAs(&v, kind);
        return kind == IecKind::Bool ? (v & 1) : kind == IecKind::Word ? quint16(v) : v;
    }
    void set(FbInstance *r, int i, int kind, qint64 v) { r->variables[i]->writeAs(&v, kind); }
    void run(const Program &p, bool accumulator = true)
    {
        host.errors.clear();
        load(p);
        setBit(SM(0), true);
        setBit(M(100), accumulator);
        scan();
    }
    static Words imm(int n) { return op(0x8080, quint16(n)); }
    // The instance operand and `count` constant parameters of 0.
    static Words params(int number, int count)
    {
        Words w = imm(number);
        for (int i = 0; i < count; ++i) {
            const Words z = k(0);
            w.insert(w.end(), z.begin(), z.end());
        }
        return w;
    }
};

TEST_F(HardwareBlocks, ServiceBlock8100ClearsItsOutputsAndSkipsItsWords)
{
    FbInstance *r = instance(1, join({many(3, IecKind::Dword), {{IecKind::Dword, kOut}, {IecKind::Dword, kOut},
                                                                  {IecKind::Real, kOut}, {IecKind::Bool, kOut},
                                                                  {IecKind::Bool, kOut}, {IecKind::Word, kOut}}}));
    set(r, 6, IecKind::Bool, 1);
    set(r, 8, IecKind::Word, 7);
    // Not run: 28 words, the length with every 32-bit parameter in four words.
    Program skipped{w({LD, M(100), 0x8100}), imm(1), k32(1), k(0), k(0), k32(0), k32(0), k32(0), k(0), k(0), k(0),
                    w({LD, SM(0), 0x0028}), k(5), D(0), w({END})};
    run(skipped, false);
    EXPECT_EQ(d(0), 5);
    EXPECT_EQ(value(r, 6, IecKind::Bool), 1);
    expectNoError();
    run(Program{w({LD, M(100), 0x8100}), params(1, 9), w({END})});
    EXPECT_EQ(value(r, 6, IecKind::Bool), 0);
    EXPECT_EQ(value(r, 8, IecKind::Word), 0);
    expectNoError();
}

TEST_F(HardwareBlocks, ServiceBlock8101KeepsItsInOuts)
{
    FbInstance *r = instance(1, join({many(4, IecKind::Dword), {{IecKind::Bool, kInOut}, {IecKind::Bool, kInOut},
                                                                  {IecKind::Word, kInOut}}}));
    setBit(M(0), true);
    setD(10, 7);
    run(Program{w({LD, SM(0), 0x8101}), imm(1), k(0), k(0), k(1), k(0), B(M(0)), B(M(1)), D(10), w({END})});
    EXPECT_EQ(value(r, 4, IecKind::Bool), 1);
    EXPECT_EQ(value(r, 6, IecKind::Word), 7);
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(d(10), 7);
    expectNoError();
}

TEST_F(HardwareBlocks, ServiceBlocks85And87ClearTheirOutputsAlsoOnDevices)
{
    FbInstance *r = instance(1, join({{{IecKind::Word}, {IecKind::Bool}, {IecKind::Bool}, {IecKind::Dword},
                                       {IecKind::Word}, {IecKind::Dword}},
                                      {{IecKind::Bool, kOut}, {IecKind::Bool, kOut}, {IecKind::Dword, kOut},
                                       {IecKind::Bool, kOut}, {IecKind::Word, kOut}}}));
    set(r, 8, IecKind::Dword, 1234);
    setD32(20, 99);
    run(Program{w({LD, SM(0), 0x8500}), imm(1), k(0), k(1), k(0), k(0), k(0), k(0), B(M(0)), B(M(1)), D(20),
                B(M(2)), D(22), w({END})});
    EXPECT_EQ(value(r, 8, IecKind::Dword), 0);
    EXPECT_EQ(d32(20), 0);
    expectNoError();

    FbInstance *s = instance(2, join({{{IecKind::Word}, {IecKind::Bool}}, many(5, IecKind::Real),
                                      {{IecKind::Real, kInOut}, {IecKind::Bool, kInOut}, {IecKind::Word, kInOut}}}));
    set(s, 7, IecKind::Real, 0x3F800000);
    set(s, 9, IecKind::Word, 5);
    // Not gated: runs with the accumulator off.
    run(Program{w({LD, M(100), 0x8701}), params(2, 10), w({END})}, false);
    EXPECT_EQ(value(s, 7, IecKind::Real), 0);
    EXPECT_EQ(value(s, 9, IecKind::Word), 0);
    expectNoError();
}

TEST_F(HardwareBlocks, AnInstanceNumberWithoutInstanceIsReported)
{
    instance(1, many(7, IecKind::Word));
    run(Program{w({LD, SM(0), 0x8501}), params(9, 7), w({END})});
    expectOperandError();
}

TEST_F(HardwareBlocks, BufferTransferChecksItsBuffers)
{
    std::vector<Var> vars = join({{{IecKind::Dword}, {IecKind::Word}, {IecKind::Bool}, {IecKind::Bool},
                                   {IecKind::Word}, {IecKind::Pointer}, {IecKind::Word}, {IecKind::Word},
                                   {IecKind::Pointer}, {IecKind::Word}},
                                  {{IecKind::Word, kOut}, {IecKind::Bool, kOut}, {IecKind::Bool, kOut},
                                   {IecKind::Bool, kOut}, {IecKind::Bool, kOut}, {IecKind::Word, kOut}}});
    FbInstance *r = instance(1, vars);
    set(r, 10, IecKind::Word, 3);
    set(r, 14, IecKind::Bool, 1);
    auto program = [](qint16 bufferA, qint16 lengthA) {
        return Program{w({LD, M(100), 0x8200}), imm(1), k(0), k(0), k(0), k(0), k(0), k(bufferA), k(lengthA), k(0),
                       k(6144), k(4), k(0), k(0), k(0), k(0), k(0), k(0), w({END})};
    };
    run(program(101, 4), false);
    EXPECT_EQ(value(r, 10, IecKind::Word), 0);
    EXPECT_EQ(value(r, 14, IecKind::Bool), 1);
    expectNoError();
    // From the bit region into the timer region: refused before the service.
    set(r, 10, IecKind::Word, 3);
    run(program(2046, 4));
    expectOperandError();
    EXPECT_EQ(value(r, 10, IecKind::Word), 3);
}

TEST_F(HardwareBlocks, AxisBlocksLeaveOrClearTheirOutputs)
{
    // 0x8004 not run: 14 operands, one of them a four-word constant.
    instance(1, many(13, IecKind::Dword));
    Words axis = {0x8004};
    const Words rest = params(1, 12);
    const Words wide = k32(1);
    axis.insert(axis.end(), rest.begin(), rest.begin() + 2);
    axis.insert(axis.end(), wide.begin(), wide.end());
    axis.insert(axis.end(), rest.begin() + 2, rest.end());
    run(Program{w({LD, M(100)}), axis, w({LD, SM(0), 0x0028}), k(5), D(0), w({END})}, false);
    EXPECT_EQ(d(0), 5);
    expectNoError();

    FbInstance *a = instance(2, join({many(5, IecKind::Dword), many(4, IecKind::Bool, kInOut),
                                      {{IecKind::Word, kInOut}}}));
    setBit(M(0), true);
    setD(10, 42);
    run(Program{w({LD, SM(0), 0x8003}), imm(2), k(0), k(0), k(0), k(0), k(0), B(M(0)), B(M(1)), B(M(2)), B(M(3)),
                D(10), w({END})});
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(d(10), 42);
    EXPECT_EQ(value(a, 9, IecKind::Word), 42);

    FbInstance *e = instance(3, join({many(2, IecKind::Dword), {{IecKind::Real, kOut}}, many(3, IecKind::Bool, kOut),
                                      {{IecKind::Word, kOut}}}));
    setD32(20, 0x3F800000);
    setD(22, 9);
    run(Program{w({LD, SM(0), 0x800E}), imm(3), k(0), k(1), D(20), B(M(4)), B(M(5)), B(M(6)), D(22), w({END})});
    EXPECT_EQ(d32(20), 0);
    EXPECT_EQ(d(22), 0);
    EXPECT_EQ(value(e, 2, IecKind::Real), 0);
    expectNoError();
}

TEST_F(HardwareBlocks, AxisPairsBindTheirOwnVariableCounts)
{
    instance(1, many(11, IecKind::Dword));
    for (const auto &[code, count] : {std::pair<quint16, int>{0x8013, 10}, {0x8014, 11}}) {
        // Not run, the skip covers count + 1 operands.
        Words block{code};
        const Words p = params(1, count);
        block.insert(block.end(), p.begin(), p.end());
        run(Program{w({LD, M(100)}), block, w({LD, SM(0), 0x0028}), k(qint16(count)), D(0), w({END})}, false);
        EXPECT_EQ(d(0), count);
        run(Program{w({LD, SM(0)}), block, w({END})});
        expectNoError();
    }
}

TEST_F(HardwareBlocks, AxisTableBlockAnswersTheStartEdgeItself)
{
    FbInstance *t = instance(1, join({{{IecKind::Uint}, {IecKind::Uint}, {IecKind::Dword}, {IecKind::Pointer},
                                       {IecKind::Uint}, {IecKind::Bool}, {IecKind::Bool}},
                                      many(3, IecKind::Bool, kInOut), {{IecKind::Word, kInOut}},
                                      {{IecKind::Uint, kOut}}}));
    load(Program{w({LD, SM(0), 0x8020}), imm(1), k(0), k(0), k(0), k(6144), k(1), k(0), B(M(0)), B(M(1)), B(M(2)),
                 B(M(3)), D(10), D(11), w({END})});
    setBit(SM(0), true);
    setBit(M(0), true);
    scan();
    EXPECT_TRUE(bit(M(3)));
    EXPECT_EQ(d(10), 1035);
    setBit(M(0), false);
    scan();
    EXPECT_FALSE(bit(M(1)));
    EXPECT_FALSE(bit(M(3)));
    EXPECT_EQ(d(10), 0);
    EXPECT_EQ(value(t, 11, IecKind::Uint), 0);
    expectNoError();
}

class RequestBlocks : public HardwareBlocks
{
protected:
    // 0x8405: Execute, a text, a TIME, then Done, Busy, Error, ErrorID.
    FbInstance *textRequest(int number, int textBytes)
    {
        return instance(number, {{IecKind::Bool}, {IecKind::String, kIn, textBytes}, {IecKind::Time},
                                 {IecKind::Bool, kOut}, {IecKind::Bool, kOut}, {IecKind::Bool, kOut},
                                 {IecKind::Word, kOut}});
    }
    Program textRequestProgram(int number)
    {
        return Program{w({LD, SM(0), 0x8405}), imm(number), B(M(0)), D(0), k32(100), B(M(10)), B(M(11)), B(M(12)),
                       D(20), w({END})};
    }
    // Loads the program and scans it once with Execute (M0) off: the request slots are the process's, so
    // only this gives the first start its rising edge whatever an earlier PLC left in the slot.
    void loadWithExecuteOff(const Program &p)
    {
        setBit(M(0), false);
        run(p);
    }
};

TEST_F(RequestBlocks, TheSimulatedServiceRefusesEveryStart)
{
    textRequest(1, 16);
    setText(0, "name");
    loadWithExecuteOff(textRequestProgram(1));
    setBit(M(0), true);
    scan();
    EXPECT_FALSE(bit(M(10)));
    EXPECT_FALSE(bit(M(11)));
    EXPECT_TRUE(bit(M(12)));
    EXPECT_EQ(d(20), 7001);
    scan();
    EXPECT_TRUE(bit(M(12))) << "held while Execute stays on";
    EXPECT_EQ(d(20), 7001);
    setBit(M(0), false);
    scan();
    EXPECT_FALSE(bit(M(12)));
    EXPECT_EQ(d(20), 0);
    expectNoError();
}

TEST_F(RequestBlocks, InvalidTextsAreRefusedWithoutARequest)
{
    textRequest(1, 16);
    setText(0, "");
    loadWithExecuteOff(textRequestProgram(1));
    setBit(M(0), true);
    scan();
    EXPECT_EQ(d(20), 7003) << "an empty name";
}

TEST_F(RequestBlocks, HandlesSizesAndLengthsAreChecked)
{
    // 0x8411: Execute, handle, buffer size, buffer, TIME, status at 5, results at 9 and 10.
    instance(1, join({{{IecKind::Bool}, {IecKind::Udint}, {IecKind::Uint}, {IecKind::Pointer}, {IecKind::Time}},
                      {{IecKind::Bool, kOut}, {IecKind::Bool, kOut}, {IecKind::Bool, kOut}, {IecKind::Word, kOut}},
                      {{IecKind::Uint, kOut}, {IecKind::Bool, kOut}}}));
    for (const auto &[handle, size, expected] : {std::tuple<qint32, qint16, int>{5, 600, 7003}, {0, 64, 7003},
                                                 {5, 64, 7001}}) {
        vmClearEdgeMemory(*ctx);
        setBit(M(0), false);
        run(Program{w({LD, SM(0), 0x8411}), imm(1), B(M(0)), k32(handle), k(size), k(6144), k32(100), B(M(10)),
                    B(M(11)), B(M(12)), D(20), D(21), B(M(13)), w({END})});
        setBit(M(0), true);
        scan();
        EXPECT_EQ(d(20), expected) << handle << " " << size;
    }
}

TEST_F(RequestBlocks, NotRunStepsOverTwoWordsPerOperand)
{
    textRequest(1, 16);
    run(Program{w({LD, M(100), 0x8405}), params(1, 7), w({LD, SM(0), 0x0028}), k(3), D(0), w({END})}, false);
    EXPECT_EQ(d(0), 3);
    expectNoError();
}

} // namespace
