// JMP and JMPN as the IDE's assembler writes them run on the VM: the count
// is relative to the end of the jump.
#include "ProgramRun.h"

#include <quillon/IL_compiled.h>

using namespace Asm;

namespace {

class IlJumps : public ProgramRun
{
protected:
    void assemble(const char *il)
    {
        QByteArray bytes;
        IL_compiled assembler(nullptr, QString::fromUtf8(il).replace('\n', '\r'), bytes, false);
        ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
        Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
    }
};

TEST_F(IlJumps, ForwardOverACoilAndBackToAnEarlierLine)
{
    // SET M1 is two words: JMP M0 K2 steps over it when M0 is on.
    assemble("LD SM0\nJMP M0 K2\nSET M1\nJMPN M0 K2\nSET M2\nEND\n");
    for (bool on : {false, true}) {
        setBit(M(1), false);
        setBit(M(2), false);
        setBit(SM(0), true);
        setBit(M(0), on);
        scan();
        EXPECT_EQ(bit(M(1)), !on);
        EXPECT_EQ(bit(M(2)), on);
    }
    // [0] LD M1, [2] OUT M2, [4] LD SM0, [6] SET M1, [8] JMPN M2 K-13 ends
    // at 13: the first pass finds M2 off and runs the lines again, so M2
    // is on after one scan.
    setBit(M(1), false);
    assemble("LD M1\nOUT M2\nLD SM0\nSET M1\nJMPN M2 K-13\nEND\n");
    scan();
    EXPECT_TRUE(bit(M(2)));
    expectNoError();
}

} // namespace
