/*
 * Pins down how the text of type declarations is taken apart and laid out again, by comparing
 * exact strings. Bodies are unwrapped and classified, enum bodies formatted, and whole TYPE blocks
 * split up. The last test covers the comment and keyword scanning on its own.
 */
#include <st/forms/TypeDeclText.h>

#include <gtest/gtest.h>

namespace {

TEST(TypeDeclText, StripAndClassifyTypeBodies)
{
    EXPECT_EQ(stripTypeWrapper(QStringLiteral("TYPE Colour : (Red, Green); END_TYPE"), QStringLiteral("Colour")),
              QStringLiteral("(Red, Green)"));
    EXPECT_EQ(stripTypeWrapper(QStringLiteral("(Colour#Red, Green)"), QStringLiteral("Colour")),
              QStringLiteral("(Red, Green)"));
    // QString() equals any empty string, so this does not tell a null result from an empty one.
    EXPECT_EQ(stripTypeWrapper(QStringLiteral("  "), QStringLiteral("Colour")), QString());
    struct Case
    {
        const char *text;
        int kind;
    };
    // STRUCT gives 2, a parenthesised list 1, anything else 0, the empty text included. Leading
    // comments of either style do not count.
    for (const Case &c : {Case{"STRUCT a : INT; END_STRUCT", 2}, Case{"(* c *) (A, B)", 1}, Case{"INT", 0},
                          Case{"// x\n(A)", 1}, Case{"", 0}})
        EXPECT_EQ(classifyTypeBody(QString::fromUtf8(c.text), QStringLiteral("T")), c.kind) << c.text;
}

TEST(TypeDeclText, EnumBodiesAreAlignedOrRefused)
{
    struct Case
    {
        const char *text;
        const char *header;
        const char *result;
        const char *error;
    };
    // Names are padded to the longest one, so A gets three spaces to match Beta. A refused body
    // comes back unchanged with a message, while INT comes back unchanged without one.
    const Case cases[] = {
        {"(A := 1, // first\nBeta := 2)", "", "(\n    A    := 1, // first\n    Beta := 2\n)", ""},
        {"(A, B) := B", "colours", "(* colours *)\n(\n    A,\n    B\n) := B", ""},
        {"(* lead *) (X)", "", "(* lead *)\n(\n    X\n)", ""},
        {"(A, 1B)", "", "(A, 1B)", "Invalid enum member: 1B"},
        {"(A, B", "", "(A, B", "Invalid enum body: missing closing ')'"},
        {"()", "", "()", "Enum has no members"},
        {"INT", "", "INT", ""},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(formatEnumBody(QString::fromUtf8(c.text), QString::fromUtf8(c.header), &error), QString::fromUtf8(c.result))
            << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
    }
}

TEST(TypeDeclText, TypeBlocksSplitIntoDeclarations)
{
    const QList<TypeBlock> blocks = splitTypeBlocks(QStringLiteral(
        "// a TYPE in a comment starts nothing\nTYPE A : INT; B : (X, Y); END_TYPE\n"
        "TYPE C : STRUCT z : BOOL; END_STRUCT END_TYPE"));
    // An assertion, because the indexing below needs three elements.
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0], TypeBlock("A", "TYPE A :\nINT\nEND_TYPE"));
    EXPECT_EQ(blocks[1], TypeBlock("B", "TYPE B :\n(X, Y)\nEND_TYPE"));
    // The semicolon inside the STRUCT does not end the declaration.
    EXPECT_EQ(blocks[2], TypeBlock("C", "TYPE C :\nSTRUCT z : BOOL; END_STRUCT\nEND_TYPE"));
    EXPECT_TRUE(splitTypeBlocks(QStringLiteral("TYPE A : INT;")).isEmpty());
    EXPECT_TRUE(splitTypeBlocks(QStringLiteral("  ")).isEmpty());
}

TEST(TypeDeclText, CommentsAndKeywords)
{
    // Passed by reference: the call also cuts the comments and the indent out of it.
    QString line = QStringLiteral("  Red := 1 (* warm *) // note");
    EXPECT_EQ(extractComments(line), QStringLiteral("warm"));
    EXPECT_EQ(line, QStringLiteral("Red := 1"));
    EXPECT_EQ(leadingCommentText(QStringLiteral("(* a *) // b\n(X)")), QStringLiteral("a b"));
    EXPECT_EQ(keywordLengthAt(QStringLiteral("x struct"), 2, QStringLiteral("STRUCT")), 6);
    // A match must start a word, and here an x stands directly before it.
    EXPECT_EQ(keywordLengthAt(QStringLiteral("xstruct"), 1, QStringLiteral("STRUCT")), 0);
    int position = 0;
    QString comment;
    EXPECT_TRUE(readCommentAt(QStringLiteral("(* open"), position, &comment));
    EXPECT_EQ(comment, QStringLiteral("open"));
    // An unclosed comment runs to the end of the text, 7 characters here.
    EXPECT_EQ(position, 7);
}

} // namespace
