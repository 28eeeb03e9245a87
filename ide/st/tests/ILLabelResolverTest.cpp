/*
 * Tests how ILLabelResolver turns jumps to labels into relative word counts. The table cases run a
 * short IL text through resolve and compare the resolved lines or the error. Further tests also
 * ask for the code words and compare them with what IL_compiled assembles from the resolved text,
 * for the table and for a compiled program. The last test goes beyond the largest distance a jump
 * can hold.
 */
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <quillon/IL_compiled.h>
#include <plcmodel/PLC.h>

#include <gtest/gtest.h>

namespace {

struct ResolveCase
{
    const char *name;
    const char *il;      // lines joined with line feeds
    const char *result;  // resolved lines, or the error
};

class LabelResolution : public ::testing::TestWithParam<ResolveCase> {};

// A count starts at the end of the jump and is in code words, not lines. In the forward case only
// OUT Y0 lies between, two words, hence K2. In the backward case the way back covers OUT Y0 and
// the five words of the jump itself, hence K-7. A label right behind its jump gives K0.
TEST_P(LabelResolution, GivesRelativeCountsOrTheReason)
{
    const ResolveCase &c = GetParam();
    QString resolved;
    QString error;
    // The resolver takes lines separated by carriage returns. The table is written with line
    // feeds, so both the text going in and the result coming out are converted.
    const bool ok = ILLabelResolver::resolve(nullptr, QString::fromUtf8(c.il).replace('\n', '\r'), &resolved, &error);
    EXPECT_EQ((ok ? resolved.replace('\r', '\n') : error).toStdString(), c.result);
}

// LD takes two words, JMP five, OUT Y0 five, END one.
INSTANTIATE_TEST_SUITE_P(Il, LabelResolution, ::testing::Values(
    ResolveCase{"forward_skips_the_words_between", "LD X0\nJMP X1 L1\nOUT Y0\nL1:\nEND",
                "LD X0\nJMP X1 K2\nOUT Y0\nEND"},
    ResolveCase{"backward_counts_from_the_end_of_the_jump", "LD X0\nL0:\nOUT Y0\nJMPN X1 L0\nEND",
                "LD X0\nOUT Y0\nJMPN X1 K-7\nEND"},
    ResolveCase{"inside_a_block", "LD X0\nFEND\nFB1@PLC1/Fb\nJMP SM0 Back\nBack:\nFBRET\nEND",
                "LD X0\nFEND\nFB1@PLC1/Fb\nJMP SM0 K0\nFBRET\nEND"},
    ResolveCase{"spaced_lines", "LD X0\n  JMP   X1  L1 \nOUT Y0\n  L1:\nEND", "LD X0\nJMP X1 K2\nOUT Y0\nEND"},
    ResolveCase{"counts_already_written_stay", "LD X0\nJMP X1 K2\nEND", "LD X0\nJMP X1 K2\nEND"},
    ResolveCase{"label_not_placed", "LD X0\nJMP X1 Nowhere\nEND", "Jump to label Nowhere, which is not placed"},
    ResolveCase{"label_placed_twice", "L:\nLD X0\nL:\nEND", "Label L is placed twice"},
    ResolveCase{"text_that_does_not_assemble", "LD X0\nFROB D0\nEND", "line 2: Unknown instruction FROB"}),
    [](const auto &info) { return std::string(info.param.name); });

// The code words the resolver gives are those of assembling the text it gives; a text it
// refuses gets the same reason.
TEST_P(LabelResolution, GivesTheCodeWordsOfTheResolvedText)
{
    const QString il = QString::fromUtf8(GetParam().il).replace('\n', '\r');
    QString resolved;
    QString error;
    const bool ok = ILLabelResolver::resolve(nullptr, il, &resolved, &error);
    QString resolvedWithCode;
    QString errorWithCode;
    QByteArray code;
    // Asking for the code words must not change whether a text is accepted, so the outcome is
    // compared with the call above before anything else.
    ASSERT_EQ(ILLabelResolver::resolve(nullptr, il, &resolvedWithCode, &errorWithCode, &code), ok);
    if (!ok) {
        EXPECT_EQ(errorWithCode, error);
        return;
    }
    EXPECT_EQ(resolvedWithCode, resolved);
    // Filled by the assembler's constructor, so it may be read once succeeded() has been checked.
    QByteArray assembled;
    const IL_compiled assembler(nullptr, resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded());
    EXPECT_EQ(code.toHex().toStdString(), assembled.toHex().toStdString());
}

class LabelResolutionCode : public CatalogueTest {};

TEST_F(LabelResolutionCode, CompiledProgramWithEveryJumpKindAssemblesAlike)
{
    // Declared before st, which holds a plain pointer to it, so that it is destroyed after st.
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(QStringLiteral("VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; i : INT AT %D3; k : ARRAY[0..9] OF INT "
                                "AT %D100; END_VAR"),
                 plc.get());
    ASSERT_TRUE(st.compile(QStringLiteral(
        "IF a > 10 THEN b := b - 1; ELSIF a = 5 THEN b := 0; ELSE b := b + 1; END_IF;\n"
        "FOR i := 0 TO 9 DO k[i] := i * 3; IF k[i] > 100 THEN EXIT; END_IF; END_FOR;\n"
        "WHILE b > 0 DO b := b - 3; IF b = 1 THEN CONTINUE; END_IF; END_WHILE;\n"
        "REPEAT a := a + 1; UNTIL a >= 7 END_REPEAT;\n"
        "CASE a OF 1: b := 1; 2, 3: b := 2; 4..9: b := 3; ELSE b := 0; END_CASE;\n"
        "GOTO skip; a := 0; skip: b := -a;")))
        << st.errors.join('\n').toStdString();
    // The compiled lines are framed by a first contact and a closing END to make a whole program.
    const QString il = QStringLiteral("LD SM0\r") + st.ilText + QStringLiteral("\rEND");
    QString resolved;
    QString error;
    QByteArray code;
    ASSERT_TRUE(ILLabelResolver::resolve(plc.get(), il, &resolved, &error, &code)) << error.toStdString();
    QByteArray assembled;
    const IL_compiled assembler(plc.get(), resolved, assembled, false);
    ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    // Guards the comparison below: the program has to contain more than ten jumps, or equal code
    // words would say little. The search also finds longer names that contain JMP, such as JMPN.
    EXPECT_GT(resolved.count(QStringLiteral("JMP")), 10);
    EXPECT_EQ(code.toHex().toStdString(), assembled.toHex().toStdString());
}

} // namespace

// A jump past the code words' reach is refused with that reach: 16385 OUT Y0 of two words each
// put the label 32770 words beyond the jump.
TEST(LabelReach, AJumpPastTheReachNamesIt)
{
    const QString il = QStringLiteral("LD X0\rJMP X1 Far\r") + QStringLiteral("OUT Y0\r").repeated(16385)
                       + QStringLiteral("Far:\rEND");
    QString resolved;
    QString error;
    // 16385 times two words is 32770, three more than the 32767 allowed forward. With 16383 lines
    // the distance would be 32766 and still fit.
    EXPECT_FALSE(ILLabelResolver::resolve(nullptr, il, &resolved, &error));
    EXPECT_EQ(error, QStringLiteral("Jump to label Far is too far: 32770 code words, and a jump reaches up to 32767 "
                                    "forward and 32768 back"));
}
