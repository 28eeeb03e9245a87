#include "STBaseVisitor.h"
#include <st/grammar/STParseAhead.h>
#include <st/tests/GeneratedProgram.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The rule the generated blocks are queued with.
constexpr STParseAhead::EntryRule codeSection = STParseAhead::entry<&STParser::codeSectionStrict>;
constexpr STParseAhead::EntryRule program = STParseAhead::entry<&STParser::program>;

std::string treeText(STParseAhead::Parsed &parsed)
{
    return parsed.tree->toStringTree(&parsed.session->parser());
}

QStringList queuedBlocks(STParseAhead &ahead, int count)
{
    int lines = 0;
    const QStringList blocks = generatedBlocks(count, &lines);
    queueGeneratedBlocks(ahead, blocks);
    return blocks;
}

std::string parsedHere(const QString &text)
{
    STParseSession session(text);
    return codeSection(session)->toStringTree(&session.parser());
}

// Every block, taken in order while two workers and the taking thread parse side by side with a
// window smaller than the program, has the tree a parse on this thread gives.
TEST(ParseAhead, TreesTakenInOrderAreThoseOfAParseHere)
{
    STParseAhead ahead(2, 3);
    const QStringList blocks = queuedBlocks(ahead, 40);
    for (const QString &block : blocks) {
        STParseAhead::Parsed parsed = ahead.take(block, codeSection);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(treeText(parsed), parsedHere(block));
        ahead.release(std::move(parsed.session));
    }
}

// A parse is handed out once per time its text was queued, for the rule it was queued with; a
// text with any message is left to the caller, whose own parse then reports it.
TEST(ParseAhead, HandsOutOnlyWhatWasQueuedAndParsedWithoutAMessage)
{
    const QString good = QStringLiteral("a := 1;\n");
    const QString bad = QStringLiteral("a := 1 2;\n");
    const QString stray = QStringLiteral("a := 1; ?\n");
    for (int workers : {0, 1}) {
        SCOPED_TRACE(workers);
        STParseAhead ahead(workers);
        ahead.add(good, codeSection);
        ahead.add(bad, codeSection);
        ahead.add(stray, codeSection);
        ahead.add(good, codeSection);
        EXPECT_FALSE(ahead.take(good, program));
        EXPECT_FALSE(ahead.take(bad, codeSection));
        EXPECT_FALSE(ahead.take(stray, codeSection));
        EXPECT_TRUE(ahead.take(good, codeSection));
        EXPECT_TRUE(ahead.take(good, codeSection));
        EXPECT_FALSE(ahead.take(good, codeSection));
        EXPECT_FALSE(ahead.take(QStringLiteral("b := 2;\n"), codeSection));

        STParseAhead::Parsed own = STParseAhead::parse(&ahead, bad, codeSection);
        ASSERT_TRUE(own);
        EXPECT_EQ(own.session->parser().getNumberOfSyntaxErrors(), 1u);
    }
}

// Parses never taken, queued beyond the window, do not hold up the end of a build.
TEST(ParseAhead, EndsWithParsesNeverTaken)
{
    STParseAhead ahead(2, 2);
    const QStringList blocks = queuedBlocks(ahead, 20);
    EXPECT_TRUE(ahead.take(blocks.last(), codeSection));
}

// Threads other than the one that loaded the program share a second DFA, one parse at a time:
// parsers started on several threads at once build the trees of a parse here.
TEST(ParseAhead, ThreadsParsingAtOnceBuildTheSameTrees)
{
    int lines = 0;
    const QStringList blocks = generatedBlocks(12, &lines);
    std::vector<std::string> expected;
    for (const QString &block : blocks)
        expected.push_back(parsedHere(block));
    std::vector<std::vector<std::string>> trees(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < trees.size(); ++t) {
        threads.emplace_back([&, t] {
            for (const QString &block : blocks)
                trees[t].push_back(parsedHere(block));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::vector<std::string> &own : trees)
        EXPECT_EQ(own, expected);
}

} // namespace
