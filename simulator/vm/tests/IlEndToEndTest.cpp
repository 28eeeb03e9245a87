// IL text assembled by the IDE's assembler runs on the VM: the code words are
// one contract between the two.
#include "BlockInstances.h"
#include "VmFixture.h"

#include <quillon/IL_compiled.h>

using namespace Asm;

namespace {

class IlEndToEnd : public VmFixture
{
protected:
    // Assembles IL lines (no target catalogue: the fixed mnemonics) and loads
    // the code words.
    void assemble(const char *il)
    {
        QByteArray bytes;
        IL_compiled assembler(nullptr, QString::fromUtf8(il).replace('\n', '\r'), bytes, false);
        ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
        ASSERT_EQ(bytes.size() % 2, 0);
        Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
    }
};

TEST_F(IlEndToEnd, ContactsCoilsAndBlocks)
{
    assemble("LD X0\nAND M5\nOUT Y0\n"
             "LD X1\nOR X2\nLD X3\nORI X4\nANB\nOUT M10\n"
             "LD X5\nMPS\nAND X6\nOUT Y1\nMPP\nANI X6\nOUT Y2\n"
             "LD X7\nSET S20\nLD X10\nRST Y3\n"
             "LD D0.3\nOUT D1.4\n"
             "FEND\nEND\n");
    setBit(X(0), true);
    setBit(M(5), true);
    setBit(X(2), true);
    setBit(X(5), true);
    setBit(X(7), true);
    setBit(X(oct(10)), true);
    setBit(Y(3), true);
    setD(0, 0x8);
    scan();
    EXPECT_TRUE(bit(Y(0)));
    EXPECT_TRUE(bit(M(10))) << "(X1 or X2) and (X3 or not X4)";
    EXPECT_FALSE(bit(Y(1)));
    EXPECT_TRUE(bit(Y(2)));
    EXPECT_TRUE(bit(S(20)));
    EXPECT_FALSE(bit(Y(3)));
    EXPECT_EQ(d(1), 0x10);
    expectNoError();
}

TEST_F(IlEndToEnd, EdgeContactsAndPulses)
{
    assemble("LDP X0\nOUT M0\nLD X0\nPLS M1\nLD X0\nMEF\nOUT M2\nEND\n");
    setBit(X(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_FALSE(bit(M(1)));
    setBit(X(0), false);
    scan();
    EXPECT_TRUE(bit(M(2)));
    expectNoError();
}

TEST_F(IlEndToEnd, ResetOfADataRegisterNamesTheRegister)
{
    assemble("LD X0\nRST D300\nEND\n");
    setD(300, 1234);
    setD(150, 99);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(300), 0);
    EXPECT_EQ(d(150), 99);
    expectNoError();
}

// A bit written into a member of a block instance from the main program lands
// in that instance only, whatever its number up to the last one an operand holds.
class InstanceBitWrite : public IlEndToEnd, public ::testing::WithParamInterface<int>
{
protected:
    // The numbers written below, and those a child number cut to its low four bits would reach.
    static constexpr int kInstances[] = {1, 8, 15, 16, 40, 255};

    static bool member(FbInstance *record)
    {
        quint8 value = 0;
        record->variables[1]->readAs(&value, IecKind::Bool);
        return value != 0;
    }
};

TEST_P(InstanceBitWrite, ReachesThatInstanceAlone)
{
    const int target = GetParam();
    std::map<int, FbInstance *> records;
    for (const int n : kInstances)
        records[n] = addBlockInstance(*ctx, n, {{IecKind::Int}, {IecKind::Bool}});
    const QByteArray il = QStringLiteral("LD X0\nOUT @%1.1\nLD @%1.1\nOUT Y0\nEND\n").arg(target).toUtf8();
    assemble(il.constData());
    setBit(X(0), true);
    scan();
    expectNoError();
    EXPECT_TRUE(bit(Y(0))) << "the bit reads back";
    for (const auto &[n, record] : records)
        EXPECT_EQ(member(record), n == target) << "instance " << n;
    setBit(X(0), false);
    scan();
    EXPECT_FALSE(member(records.at(target)));
    EXPECT_FALSE(bit(Y(0)));
}

INSTANTIATE_TEST_SUITE_P(Instances, InstanceBitWrite, ::testing::Values(1, 15, 16, 40, 255),
                         [](const auto &info) { return "instance_" + std::to_string(info.param); });

} // namespace
