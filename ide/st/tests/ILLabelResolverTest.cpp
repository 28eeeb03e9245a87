#include "ILLabelResolver.h"

#include <gtest/gtest.h>

namespace {

struct ResolveCase
{
    const char *name;
    const char *il;      // lines joined with line feeds
    const char *result;  // resolved lines, or the error
};

class LabelResolution : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(LabelResolution, GivesRelativeCountsOrTheReason)
{
    const ResolveCase &c = GetParam();
    QString resolved;
    QString error;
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
    ResolveCase{"counts_already_written_stay", "LD X0\nJMP X1 K2\nEND", "LD X0\nJMP X1 K2\nEND"},
    ResolveCase{"label_not_placed", "LD X0\nJMP X1 Nowhere\nEND", "Jump to label Nowhere, which is not placed"},
    ResolveCase{"label_placed_twice", "L:\nLD X0\nL:\nEND", "Label L is placed twice"},
    ResolveCase{"text_that_does_not_assemble", "LD X0\nFROB D0\nEND", "line 2: Unknown instruction FROB"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
