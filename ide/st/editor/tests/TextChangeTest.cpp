// The edit a kept tree takes before the later text is parsed from it: its bytes and its rows
// and columns, each end counted in its own text.
#include <st/editor/TextChange.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Place
{
    uint32_t byte;
    uint32_t row;
    uint32_t column;
};

// Where a byte lies in a text, counted apart from the code under test: the rows are the line
// breaks before it, the column the bytes since the last of them.
TSPoint placeOf(const std::string &text, size_t byte)
{
    const std::string head = text.substr(0, byte);
    const size_t lastBreak = head.rfind('\n');
    return {uint32_t(std::count(head.begin(), head.end(), '\n')),
            uint32_t(lastBreak == std::string::npos ? head.size() : head.size() - lastBreak - 1)};
}

std::string describe(const TSInputEdit &e)
{
    auto place = [](uint32_t byte, TSPoint p) {
        return std::to_string(byte) + " (" + std::to_string(p.row) + ":" + std::to_string(p.column) + ")";
    };
    return place(e.start_byte, e.start_point) + " " + place(e.old_end_byte, e.old_end_point) + " "
           + place(e.new_end_byte, e.new_end_point);
}

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

} // namespace

TEST(TextChange, EachEndIsCountedInItsOwnText)
{
    const struct
    {
        const char *name;
        const char *before;
        const char *after;
        Place start, oldEnd, newEnd;
    } cases[] = {
        {"lines removed", "IF a THEN\n  x := 1;\n  y := 22;\nEND_IF;\n", "IF a THEN\nEND_IF;\n",
         {10, 1, 0}, {31, 3, 0}, {10, 1, 0}},
        {"lines joined", "x := 1;\nyy := 2;\n", "x := 1; yy := 2;\n", {7, 0, 7}, {8, 1, 0}, {8, 0, 8}},
        {"a line split", "x := a + b;\n", "x := a\n    + b;\n", {6, 0, 6}, {6, 0, 6}, {10, 1, 3}},
        {"from one row into another", "a := 1;\nb := 2;\nc := 3;\n", "a := 9;\n", {5, 0, 5}, {22, 2, 6},
         {6, 0, 6}},
        {"lines ending in CR LF removed", "a;\r\nbb;\r\ncc;\r\n", "a;\r\ncc;\r\n", {4, 1, 0}, {9, 2, 0},
         {4, 1, 0}},
        {"wide letters before the edit", "(* \xC3\xA4\xC3\xB6 *) x := 1;\ny := 2;",
         "(* \xC3\xA4\xC3\xB6 *) x := 12;\ny := 2;", {17, 0, 17}, {17, 0, 17}, {18, 0, 18}},
        {"a wide letter into one of the same first byte", "s := '\xC3\xA4';", "s := '\xC3\xB6';", {6, 0, 6},
         {8, 0, 8}, {8, 0, 8}},
        {"the text's last line removed", "x := 1;\ny", "x := 1;\n", {8, 1, 0}, {9, 1, 1}, {8, 1, 0}},
        {"a line put after the text", "x := 1;\n", "x := 1;\ny := 2;", {8, 1, 0}, {8, 1, 0}, {15, 1, 7}},
        {"everything replaced", "a\nb", "c", {0, 0, 0}, {3, 1, 1}, {1, 0, 1}},
        {"into an empty text", "", "x := 1;\n", {0, 0, 0}, {0, 0, 0}, {8, 1, 0}},
        {"all removed", "a\n\nb", "", {0, 0, 0}, {4, 2, 1}, {0, 0, 0}},
        {"no change", "x := 1;\n", "x := 1;\n", {8, 1, 0}, {8, 1, 0}, {8, 1, 0}},
        // The span starts and ends at a first byte: stray continuation bytes go into it.
        {"bytes of no character", "\x80\x80\r\x80", "\x80\x81\r\x80", {0, 0, 0}, {2, 0, 2}, {2, 0, 2}},
    };
    for (const auto &c : cases) {
        const TextChange change(QByteArray(c.before), QByteArray(c.after));
        TSInputEdit e{};
        EXPECT_TRUE(change.edit(&e)) << c.name;
        const TSInputEdit expected{c.start.byte,
                                   c.oldEnd.byte,
                                   c.newEnd.byte,
                                   {c.start.row, c.start.column},
                                   {c.oldEnd.row, c.oldEnd.column},
                                   {c.newEnd.row, c.newEnd.column}};
        EXPECT_EQ(describe(e), describe(expected)) << c.name;
        EXPECT_EQ(change.changedBytes(), int(std::max(c.oldEnd.byte, c.newEnd.byte) - c.start.byte)) << c.name;
    }
}

// Random texts of short lines (with wide letters and CR LF) and a random span of each replaced
// by a random piece: the edit turns the old text into the new one, starts and ends on whole
// characters, and its points are those counted apart in each text. Fixed seed.
TEST(TextChange, RandomEditsTurnTheOldTextIntoTheNewWithTheirOwnPoints)
{
    const std::string atoms[] = {"x", " ", ";", ":=", "\n", "\r\n", "\xC3\xA4", "\xE2\x82\xAC", "IF", "\n\n"};
    std::mt19937 random(11);
    auto piece = [&](int atomsWanted) {
        std::string s;
        for (int i = 0; i < atomsWanted; ++i)
            s += atoms[random() % std::size(atoms)];
        return s;
    };
    for (int n = 0; n < 2000; ++n) {
        const std::string before = piece(int(random() % 40));
        // The span to replace, on the atoms' boundaries: whole characters.
        std::vector<size_t> cuts{0};
        for (size_t i = 0; i < before.size(); ++i) {
            if ((uchar(before[i]) & 0xC0) != 0x80 && i > 0)
                cuts.push_back(i);
        }
        cuts.push_back(before.size());
        size_t from = cuts[random() % cuts.size()];
        size_t to = cuts[random() % cuts.size()];
        if (from > to)
            std::swap(from, to);
        const std::string after = before.substr(0, from) + piece(int(random() % 4)) + before.substr(to);

        const TextChange change(bytes(before), bytes(after));
        TSInputEdit e{};
        ASSERT_TRUE(change.edit(&e)) << before << " -> " << after;
        ASSERT_LE(e.start_byte, e.old_end_byte);
        ASSERT_LE(e.old_end_byte, before.size());
        ASSERT_LE(e.new_end_byte, after.size());
        EXPECT_EQ(before.substr(0, e.start_byte) + after.substr(e.start_byte, e.new_end_byte - e.start_byte)
                      + before.substr(e.old_end_byte),
                  after);
        for (uint32_t end : {e.start_byte, e.new_end_byte})
            EXPECT_FALSE(end < after.size() && (uchar(after[end]) & 0xC0) == 0x80) << n;
        for (uint32_t end : {e.start_byte, e.old_end_byte})
            EXPECT_FALSE(end < before.size() && (uchar(before[end]) & 0xC0) == 0x80) << n;
        TSInputEdit counted = e;
        counted.start_point = placeOf(before, e.start_byte);
        counted.old_end_point = placeOf(before, e.old_end_byte);
        counted.new_end_point = placeOf(after, e.new_end_byte);
        EXPECT_EQ(describe(e), describe(counted)) << n;
        EXPECT_EQ(placeOf(after, e.start_byte).row, e.start_point.row) << n;
    }
}

// An edit whose points do not name its bytes in their texts does not fit them, however it was
// made; the parser then parses the text afresh.
TEST(TextChange, AnEditWithPointsOfAnotherTextDoesNotFit)
{
    // Three lines joined: the old end lies at 2:0 of the old text, byte 16 lies at 0:16 of the new.
    const QByteArray before("a := 1;\nb := 2;\nc := 3;\nd := 4;\n");
    const QByteArray after("a := 1; b := 2; c := 3;\nd := 4;\n");
    TSInputEdit right{};
    ASSERT_TRUE(TextChange(before, after).edit(&right));
    ASSERT_EQ(describe(right), "7 (0:7) 16 (2:0) 16 (0:16)");
    const struct
    {
        const char *name;
        void (*spoil)(TSInputEdit &);
    } cases[] = {
        {"the old end counted in the new text", [](TSInputEdit &e) { e.old_end_point = {0, 16}; }},
        {"the new end counted in the old text", [](TSInputEdit &e) { e.new_end_point = {2, 0}; }},
        {"a column past its row's end", [](TSInputEdit &e) { e.old_end_point = {2, 9}; }},
        {"a row past the text", [](TSInputEdit &e) { e.old_end_point = {5, 0}; }},
        {"the start on another row", [](TSInputEdit &e) { e.start_point = {1, 7}; }},
        {"an old end past the old text", [](TSInputEdit &e) { e.old_end_byte = 40; }},
        {"a start after the new end",
         [](TSInputEdit &e) {
             e.start_byte = 17;
             e.start_point = {0, 17};
         }},
        {"a span that leaves the texts unequal after it",
         [](TSInputEdit &e) {
             e.old_end_byte = 15;
             e.old_end_point = {1, 7};
             e.new_end_byte = 15;
             e.new_end_point = {0, 15};
         }},
        {"a span that leaves the texts unequal before it",
         [](TSInputEdit &e) {
             e.start_byte = 8;
             e.start_point = {1, 0};
         }},
    };
    EXPECT_TRUE(TextChange::fits(right, before, after));
    for (const auto &c : cases) {
        TSInputEdit spoilt = right;
        c.spoil(spoilt);
        EXPECT_FALSE(TextChange::fits(spoilt, before, after)) << c.name;
    }
}
