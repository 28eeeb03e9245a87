/*
 * Runs IL text through IL_compiled and compares the code words, errors, step map, line starts and
 * recorded lines with expected values. The constructor does the whole assembly, so a test builds
 * the object and then reads the results from it and from the byte array it was given. Two
 * table-driven suites cover single sound and faulty inputs, and the check for faulty ones runs
 * again on the installed model with a table of its own. The other tests mostly take longer
 * programs, where blocks, networks, repeated lines and caches come into play. Some programs made
 * of fixed instructions alone are assembled with a null PLC; those with catalogue instructions
 * such as MOV get one from TestCatalogue.
 */
#include "AssemblyCases.h"
#include <quillon/IL_compiled.h>
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace {

class AssembleLine : public ::testing::TestWithParam<AssemblyCase>
{
protected:
    // GoogleTest builds a new fixture object for each case, so no catalogue state passes from one
    // case to the next.
    TestCatalogue catalogue;
};

} // namespace

TEST_P(AssembleLine, GivesExactWords)
{
    const AssemblyCase &c = GetParam();
    QByteArray out;
    // The fourth argument is true in the tests that read getGenerateCode() afterwards and false in
    // the others.
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), out, false);
    // A soft check, so that after a failure the comparison of the words still runs and shows how
    // far the output got.
    EXPECT_TRUE(il.succeeded()) << il.errorText().toStdString();
    EXPECT_EQ(wordsOf(out), c.words);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, AssembleLine, ::testing::ValuesIn(assemblyCases()),
                         [](const ::testing::TestParamInfo<AssemblyCase> &info) { return std::string(info.param.name); });

// One faulty program with the single error it must give.
struct ErrorCase
{
    const char *name;
    const char *il;
    // Counted from 1, with a carriage return between lines.
    int line;
    // Compared whole, so the wording is fixed too, along with any hint in brackets.
    const char *text;
};

// Runs on the plain test catalogue. AssembleErrorOnTheModel takes the same kind of case on the
// installed model.
class AssembleError : public ::testing::TestWithParam<ErrorCase>
{
protected:
    TestCatalogue catalogue;
};

TEST_P(AssembleError, FailsWithLineAndText)
{
    const ErrorCase &c = GetParam();
    // Starts with content, so that a failure path that merely skips writing the output is caught
    // by the isEmpty() check below.
    QByteArray out("stale");
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), out, false);
    ASSERT_FALSE(il.succeeded());
    EXPECT_TRUE(out.isEmpty()) << "a failed assembly must not leave code";
    // Must abort the test on a mismatch: the next two lines call first(), which needs a non-empty
    // list. It also proves that one fault is not reported twice.
    ASSERT_EQ(il.errors().size(), 1) << il.errorText().toStdString();
    EXPECT_EQ(il.errors().first().line, c.line);
    EXPECT_EQ(il.errors().first().text.toStdString(), c.text);
}

// Many limits here keep one code from running into another. OUT T256 with a constant would give
// 0x0600 + 256 = 0x0700, the register form for timer 0. S1024 would be bit address 0x400, which is
// X0, and C256 would be 0x1100, which is M0. FB513 would be 0xB1FF + 513 = 0xB400, the header of
// FC1. Other cases sit just past a number range: T#4294968s is 4294968000 ms, above the 32-bit
// maximum of 4294967295, and the jump distances 32768 and -32769 are each one step outside a
// signed 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    Faults, AssembleError,
    ::testing::Values(
        ErrorCase{"unknown_mnemonic", "LD X0\rXYZ D0\rOUT Y0", 2, "Unknown instruction XYZ"},
        ErrorCase{"real_rounding_past_the_largest", "MOV E-3.4028236E+38 D0", 1, "Number out of range: E-3.4028236E+38"},
        ErrorCase{"real_rounding_to_a_subnormal", "MOV E1.1754942E-38 D0", 1, "Number out of range: E1.1754942E-38"},
        ErrorCase{"compare_not_in_catalogue", "LD> D0 K1", 1, "Unknown instruction LD>"},
        ErrorCase{"operand_no_encoder_accepts", "LD FOO", 1, "Invalid operand FOO of LD"},
        ErrorCase{"qualified_operand", "MOV GVL::D10 D0", 1, "Invalid operand GVL::D10 of MOV"},
        ErrorCase{"set_on_input", "SET X0", 1, "Invalid operand X0 of SET"},
        ErrorCase{"non_octal_input", "LD X8", 1, "Invalid operand X8 of LD"},
        ErrorCase{"missing_operand", "LD", 1, "LD needs 1 operand(s)"},
        ErrorCase{"missing_catalogue_operand", "MOV K1", 1, "MOV needs 2 operand(s)"},
        ErrorCase{"extra_catalogue_operand", "LD X0\rMOV K1 D0 D5\rOUT Y0", 2, "MOV takes only 2 operand(s)"},
        ErrorCase{"extra_pulse_form_operand", "MOVP K1 D0 K2", 1, "MOVP takes only 2 operand(s)"},
        ErrorCase{"extra_comparison_operand", "LD X0\rAND<> D0 K5 K6", 2, "AND<> takes only 2 operand(s)"},
        ErrorCase{"call_frame_short_of_arguments", "FB K1 K2 K0 K0 K0 K0 K3 D0 M0", 1, "FB needs 10 operand(s)"},
        ErrorCase{"label_as_call_argument", "FC K1 K1 K0 K0 K0 K0 K1 P5", 1, "Invalid operand P5 of FC"},
        ErrorCase{"jump_target_not_a_number", "JMP M0 P5", 1, "Invalid jump target P5"},
        ErrorCase{"timer_coil_256", "OUT T256 K10", 1, "Number out of range: T256"},
        ErrorCase{"counter_coil_256", "OUT C256 D0", 1, "Number out of range: C256"},
        ErrorCase{"timer_reset_256", "RST T256", 1, "Number out of range: T256"},
        ErrorCase{"counter_contact_256", "LD C256", 1, "Number out of range: C256"},
        ErrorCase{"s_relay_into_inputs", "LD S1024", 1, "Number out of range: S1024"},
        ErrorCase{"label_256", "P256", 1, "Number out of range: P256"},
        ErrorCase{"subroutine_256", "P256@sub", 1, "Number out of range: P256@sub"},
        ErrorCase{"fb_into_fc_range", "FB513@lib/FB/x", 1,
                  "Number out of range: FB513@lib/FB/x (FB and FC numbers go up to 256)"},
        ErrorCase{"fb_above_the_machine_tables", "FB257@lib/FB/x", 1,
                  "Number out of range: FB257@lib/FB/x (FB and FC numbers go up to 256)"},
        ErrorCase{"fc_above_the_machine_tables", "FC257@lib/FC/x", 1,
                  "Number out of range: FC257@lib/FC/x (FB and FC numbers go up to 256)"},
        ErrorCase{"fc_zero", "FC0@f", 1, "Number out of range: FC0@f"},
        ErrorCase{"fb_call_above_the_machine_tables", "LD X0\rFB K257 K1 K0 K0 K0 K0 K0", 2,
                  "Number out of range: K257 (FB and FC numbers go up to 256)"},
        ErrorCase{"fc_call_above_the_machine_tables", "FC K300 K1 K0 K0 K0 K0 K1 D0", 1,
                  "Number out of range: K300 (FB and FC numbers go up to 256)"},
        ErrorCase{"interrupt_outside_table", "I5@irq", 1, "Number out of range: I5@irq"},
        ErrorCase{"jump_past_forward_reach", "JMPN M0 32768", 1,
                  "Number out of range: 32768 (a jump reaches up to 32767 code words forward and 32768 back)"},
        ErrorCase{"jump_past_backward_reach", "JMP M0 -32769", 1,
                  "Number out of range: -32769 (a jump reaches up to 32767 code words forward and 32768 back)"},
        ErrorCase{"real_overflow", "MOV E1e40 D0", 1, "Number out of range: E1e40"},
        ErrorCase{"constant_beyond_16_bits", "MOV K70000 D0", 1, "Number out of range: K70000"},
        ErrorCase{"constant_beyond_32_bits", "DMOV K5000000000 D0", 1, "Number out of range: K5000000000"},
        ErrorCase{"time_units_out_of_order", "OUT T0 T#1m1h", 1, "Number out of range: T#1m1h"},
        ErrorCase{"negative_time", "OUT T0 T#-5s", 1, "Number out of range: T#-5s"},
        ErrorCase{"time_beyond_64_bits", "OUT T0 T#99999999999999999999s", 1,
                  "Number out of range: T#99999999999999999999s"},
        ErrorCase{"time_beyond_32_bits", "DMOV T#4294968s D0", 1, "Number out of range: T#4294968s"},
        ErrorCase{"time_of_day_out_of_range", "DMOV TOD#24:00:00 D0", 1, "Invalid operand TOD#24:00:00 of DMOV"},
        ErrorCase{"indexed_timer_past_16_bits", "MOV K7 T1073741824Z0", 1, "Number out of range: T1073741824Z0"},
        ErrorCase{"indexed_counter_past_16_bits", "MOV K7 C1073741825V1", 1, "Number out of range: C1073741825V1"},
        ErrorCase{"indexed_data_past_16_bits", "MOV K7 D2147483647Z0", 1, "Number out of range: D2147483647Z0"},
        ErrorCase{"indexed_number_too_long", "MOV K7 D99999999999Z0", 1, "Number out of range: D99999999999Z0"},
        ErrorCase{"fb_data_member_256", "LD @1.256", 1,
                  "Number out of range: @1.256 (function block instances and their members are numbered up to 255)"},
        ErrorCase{"fb_data_instance_256", "OUT @256.1", 1,
                  "Number out of range: @256.1 (function block instances and their members are numbered up to 255)"},
        ErrorCase{"header_without_name", "FB3", 1, "Block header without a name: FB3"},
        ErrorCase{"duplicate_block", "FEND\rP1@sub\rSRET\rP2@sub\rSRET\rEND", 4, "Duplicate block sub"},
        ErrorCase{"duplicate_label", "P5\rLD X0\rP5", 3, "Duplicate label P5"}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// The same faults on the installed model, whose device description ends each device.
class AssembleErrorOnTheModel : public ::testing::TestWithParam<ErrorCase>
{
protected:
    TestCatalogue catalogue{TestCatalogue::InstalledModel{}};
};

// Checks the error alone, since AssembleError already covers the emptied output.
TEST_P(AssembleErrorOnTheModel, FailsWithLineAndText)
{
    const ErrorCase &c = GetParam();
    QByteArray out;
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), out, false);
    ASSERT_FALSE(il.succeeded());
    ASSERT_EQ(il.errors().size(), 1) << il.errorText().toStdString();
    EXPECT_EQ(il.errors().first().line, c.line);
    EXPECT_EQ(il.errors().first().text.toStdString(), c.text);
}

// Pins the byte order. The twelve bytes are six words: 0x01C2 0x0400 for LD X0, 0x0002 0x0800 for
// OUT Y0, then 0x001C for FEND and 0x000F for END. Main therefore ends at 5, one word before the
// end of the code. The carriage return after END leaves an empty last line, which adds no word.
TEST(Assembler, WritesWordsLowByteFirst)
{
    QByteArray out;
    IL_compiled il(nullptr, QStringLiteral("LD X0\rOUT Y0\rFEND\rEND\r"), out, false);
    ASSERT_TRUE(il.succeeded());
    EXPECT_EQ(out, QByteArray::fromHex("c2010004020000081c000f00"));
    const stepmap &main = il.getStepMap().at(QStringLiteral("Main"));
    EXPECT_EQ(main.start, 0);
    EXPECT_EQ(main.end, 5) << "FEND counts, END does not";
}

// Empty input is a success, not an error: stale output is cleared and the step map still has its
// Main entry, which ends at 0.
TEST(Assembler, EmptyTextGivesOnlyMain)
{
    QByteArray out("x");
    IL_compiled il(nullptr, QString(), out, false);
    EXPECT_TRUE(il.succeeded());
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(il.getStepMap().size(), 1u);
    EXPECT_EQ(il.getStepMap().at(QStringLiteral("Main")).end, 0);
}

// Block positions count words from the start of the code and leave out the header word, while
// network positions count from the start of their block. The LD and OUT on X and Y take two words
// each, so Main runs from 0 to 9 with its FEND. The header of sub is word 9, so sub starts at 10
// and, with four words and SRET, ends at 15. The key of a block is the text after the @ of its
// header.
TEST(Assembler, StepMapHoldsBlocksAndNetworks)
{
    const QString program = QStringLiteral(
        "/*********Network_1**********/\r"
        "LD X0\rOUT Y0\r"
        "/*********Network_2**********/\r"
        "LD X1\rOUT Y1\rFEND\r"
        "P1@sub\r"
        "/*********Network_1**********/\r"
        "LD X2\rOUT Y2\rSRET\r"
        "FB3@lib/FB/Motor\rLD #0\rOUT #1\rFBRET\r"
        "END\r");
    QByteArray out;
    IL_compiled il(nullptr, program, out, false);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();
    const auto &map = il.getStepMap();
    const stepmap &main = map.at(QStringLiteral("Main"));
    EXPECT_EQ(main.end, 9);
    // A network ends where the next one begins, here after the four words of LD X0 and OUT Y0.
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_1")).start, 0);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_1")).end, 4);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_2")).start, 4);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_2")).end, 9) << "the last network grows with its block";

    const stepmap &sub = map.at(QStringLiteral("sub"));
    EXPECT_EQ(wordsOf(out).at(9), 0xB001);
    EXPECT_EQ(sub.start, 10);
    EXPECT_EQ(sub.end, 15);
    // Main starts at 0, so only a later block like this one can show that network positions are
    // relative.
    EXPECT_EQ(sub.networks.at(QStringLiteral("Network_1")).start, 0);
    EXPECT_EQ(sub.networks.at(QStringLiteral("Network_1")).end, 5);

    // LD #0 and OUT #1 use the extended form, an opcode and a two-word operand. With FBRET that
    // makes 3 + 3 + 1 = 7 words, from 16 to 23.
    const stepmap &fb = map.at(QStringLiteral("lib/FB/Motor"));
    EXPECT_EQ(fb.start, 16);
    EXPECT_EQ(fb.end, 23) << "the end marker closes the block; END is not counted";
    // The 23 words up to the end of the function block, and END.
    EXPECT_EQ(int(wordsOf(out).size()), 24);
}

// A comment names a network by the text after "Network_" up to its first "*/", stars left out;
// other comments, and a name past the first "*/", name none.
TEST(Assembler, CommentsNameNetworksUpToTheirFirstClose)
{
    const QString program = QStringLiteral(
        "/*/\r/**/\rLD X0\r/* Net*work_A */\rOUT Y0\r/*x*/ Network_B*/\rLD X1\r/**Network_C*/\rEND");
    QByteArray out;
    IL_compiled il(nullptr, program, out, false);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();
    // Keyed and ordered by name, so the expected list below is alphabetical and says nothing about
    // the order in the program.
    const auto &networks = il.getStepMap().at(QStringLiteral("Main")).networks;
    std::vector<std::string> names;
    for (const auto &network : networks)
        names.push_back(network.first.toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Network_A", "Network_C"}));
    // The comment stands after LD X0, which takes two words; the two comments before it add none.
    EXPECT_EQ(networks.at(QStringLiteral("Network_A")).start, 2);
}

// White space is simplified between the operands (never inside a quoted text, which the ST
// tests of STRING literals read back); a comment is simplified whole, an apostrophe in it opening
// no text.
TEST(Assembler, SimplifiesACommentWholeAnApostropheInItOpeningNoText)
{
    TestCatalogue catalogue;
    QByteArray out;
    // Blanks before, inside and after the comment, and a double blank in the LD line, all on one
    // input.
    IL_compiled il(catalogue.plc(), QStringLiteral("  /*  it's   a  */  \rLD  SM0\rEND"), out, true);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();
    const std::list<QString> recorded = il.getGenerateCode();
    // The comment line leaves no entry of its own, and the LD line is recorded with single blanks.
    EXPECT_EQ(std::vector<QString>(recorded.begin(), recorded.end()),
              (std::vector<QString>{QStringLiteral("LD SM0"), QStringLiteral("END")}));
}

// Recording does not depend on success. LD> is recorded although the catalogue lacks it, because
// the line got as far as being looked up as a comparison, while XYZ is recognised by nothing and
// leaves no entry. Both count as errors, and the MOV after them is still read and recorded.
TEST(Assembler, RecordsLinesThatReachAHandlerOrTheCatalogue)
{
    TestCatalogue catalogue;
    QByteArray out;
    IL_compiled il(catalogue.plc(), QStringLiteral("LD  X0\rLD> D0 K1\rXYZ D0\rMOV K1 D0"), out, true);
    const std::list<QString> recorded = il.getGenerateCode();
    EXPECT_EQ(std::vector<QString>(recorded.begin(), recorded.end()),
              (std::vector<QString>{QStringLiteral("LD X0"), QStringLiteral("LD> D0 K1"),
                                    QStringLiteral("MOV K1 D0")}));
    EXPECT_EQ(il.errors().size(), 2);
}

// A line read again in another block extends that block as the first reading did, stops at that
// block's end marker, and is recorded again, simplified. (The next header closes a block after all
// its words.)
TEST(Assembler, RepeatedLinesCountInTheirOwnBlock)
{
    QByteArray out;
    IL_compiled il(nullptr,
                   QStringLiteral("LD X0\rOUT Y0\rFEND\rFB1@a\rLD X0\rOUT Y0\rFBRET\rLD X0\r"
                                  "FB2@b\rLD X0\rOUT  Y0\rFBRET\rLD X0\rEND"),
                   out, true);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();
    // The layout in words: Main 0 to 5, the header of a at 5, a from 6 to 13, the header of b at
    // 13, b from 14 to 19, then LD X0 and END up to 22.
    const stepmap &a = il.getStepMap().at(QStringLiteral("a"));
    const stepmap &b = il.getStepMap().at(QStringLiteral("b"));
    // The words of LD X0: the opcode and the bit address.
    const int ld = 2;
    // Block a is longer by the LD after its FBRET, 7 words against 5, because the header of b
    // closes it. No header follows b, so its FBRET stays the end.
    EXPECT_EQ(a.end - a.start, b.end - b.start + ld);
    // The one word between the blocks is the header of b.
    EXPECT_EQ(b.start - a.end, 1);
    // The last 1 is END: 19 + 2 + 1 = 22.
    EXPECT_EQ(int(wordsOf(out).size()), b.end + ld + 1) << "the LD after b's FBRET is not b's";
    EXPECT_EQ(il.getStepMap().at(QStringLiteral("Main")).end, a.start - 1);
    const std::list<QString> recorded = il.getGenerateCode();
    // Of the 14 lines, the two block headers are not recorded.
    ASSERT_EQ(recorded.size(), 12u);
    // Entry 8 is the OUT of block b, written with two blanks in the program, so a repeat found by
    // its content must still be recorded in simplified form.
    EXPECT_EQ(*std::next(recorded.begin(), 8), QStringLiteral("OUT Y0"));
    EXPECT_EQ(recorded.back(), QStringLiteral("END"));
}

// A program given as its lines assembles as its text does: words, blocks, line starts and errors
// with their line numbers.
TEST(Assembler, LinesAssembleAsTheirText)
{
    TestCatalogue catalogue;
    // The first program is sound and the second has three faults. Both contain an empty line,
    // which must keep its place in the line count and in the line starts.
    for (const QString &program :
         {QStringLiteral("LD X0\r\rOUT Y0\rFEND\rFB1@a\r  LD  X0\rOUT Y0\rFBRET\rEND"),
          QStringLiteral("LD X0\rMOV K1 D99999\r\rFROB D0\rMOV K1 D99999\rEND")}) {
        QByteArray fromText;
        std::vector<int> textStarts;
        const IL_compiled text(catalogue.plc(), program, fromText, false, &textStarts);
        const QStringList split = program.split(QLatin1Char('\r'));
        // The views point into the strings of split, so split has to outlive them and must not be
        // changed while they are in use.
        std::vector<QStringView> lines(split.begin(), split.end());
        QByteArray fromLines;
        std::vector<int> lineStarts;
        const IL_compiled viewed(catalogue.plc(), lines, fromLines, false, &lineStarts);
        EXPECT_EQ(fromLines, fromText);
        EXPECT_EQ(lineStarts, textStarts);
        EXPECT_EQ(viewed.errorText(), text.errorText());
        EXPECT_EQ(viewed.getStepMap().size(), text.getStepMap().size());
    }
}

// Every device of the installed model ends where its device description says: the first
// number past the end is refused as a bit and as a word operand, with the line.
TEST(AssemblerOnTheInstalledModel, RefusesTheFirstNumberPastEveryDevice)
{
    TestCatalogue installed{TestCatalogue::InstalledModel{}};
    PLC *plc = installed.plc();
    // Stops here when the device description did not load; with no areas the loop below would
    // check nothing and the test would pass its main part unnoticed.
    ASSERT_GE(plc->areas.size(), 10u) << "the installed description lists the device areas";
    int checked = 0;
    for (const DeviceArea *area : plc->areas) {
        // X and Y are numbered in octal. With a length of 1024 the last input is X1777 and the
        // first one past the end is X2000.
        const bool octal = area->name == QLatin1String("X") || area->name == QLatin1String("Y");
        // M8000 and above name the special relays: M's end is that of the SM area behind it.
        const int past = area->name == QLatin1String("M") ? 8000 + plc->smLength() : area->length;
        const QString operand = area->name + QString::number(past, octal ? 8 : 10);
        QStringList lines;
        // Timers and counters get both this line and the MOV below, since T and C name a contact
        // as well as a value.
        if (area->typeText != QLatin1String("WORD") && area->typeText != QLatin1String("BYTE"))
            lines << QStringLiteral("LD ") + operand;
        // The bit devices that SET is tried on. X is left out because SET refuses an input
        // whatever its number.
        if (area->name == QLatin1String("Y") || area->name == QLatin1String("M") || area->name == QLatin1String("S")
            || area->name == QLatin1String("SM"))
            lines << QStringLiteral("SET ") + operand;
        if (area->typeText != QLatin1String("BIT"))
            lines << QStringLiteral("MOV K7 ") + operand;
        for (const QString &line : lines) {
            QByteArray out;
            IL_compiled il(plc, QStringLiteral("LD X0\r") + line, out, false);
            ASSERT_FALSE(il.succeeded()) << line.toStdString();
            ASSERT_EQ(il.errors().size(), 1) << il.errorText().toStdString();
            EXPECT_EQ(il.errors().first().line, 2);
            const QString text = il.errors().first().text;
            // Two wordings are accepted: a number may be refused for its range, or the operand as
            // a whole may be turned down as invalid.
            EXPECT_TRUE(text == QStringLiteral("Number out of range: ") + operand
                        || text.startsWith(QStringLiteral("Invalid operand ") + operand))
                << line.toStdString() << ": " << text.toStdString();
            ++checked;
        }
        // The last number of the device still assembles.
        const QString last = area->name + QString::number((area->name == QLatin1String("M") ? area->length : past) - 1,
                                                          octal ? 8 : 10);
        // For M the last number comes from the area's own length and not from past - 1, which
        // would name a special relay.
        QByteArray out;
        // The reverse check: without it, an assembler that refused too much would pass as well.
        // Bit, timer and counter areas are read with LD, the others are written with MOV.
        IL_compiled il(plc, area->typeText == QLatin1String("BIT") || area->typeText == QLatin1String("TIMER")
                                    || area->typeText == QLatin1String("COUNTER")
                                ? QStringLiteral("LD ") + last
                                : QStringLiteral("MOV K7 ") + last,
                       out, false);
        EXPECT_TRUE(il.succeeded()) << last.toStdString() << ": " << il.errorText().toStdString();
    }
    // Guards against a loop that skipped its checks, as it would if the type texts of the areas
    // matched none of the conditions.
    EXPECT_GE(checked, 10);
}

// These numbers are beyond the device lengths of the installed model. T300 as a contact would
// still fit the code layout, which has room for 512 timer contacts (0xE00 + 300 is below 0x1000),
// so there the refusal must come from the device description.
INSTANTIATE_TEST_SUITE_P(
    InstalledModel, AssembleErrorOnTheModel,
    ::testing::Values(ErrorCase{"timer_contact", "LD T300", 1, "Number out of range: T300"},
                      ErrorCase{"timer_coil", "OUT T300 K10", 1, "Number out of range: T300"},
                      ErrorCase{"timer_word", "MOV K7 T300", 1, "Number out of range: T300"},
                      ErrorCase{"counter_word", "MOV K7 C300", 1, "Number out of range: C300"},
                      ErrorCase{"special_relay", "SET SM4032", 1, "Number out of range: SM4032"},
                      ErrorCase{"indexed_data", "MOV K7 D8000Z1", 1, "Number out of range: D8000Z1"},
                      ErrorCase{"data_bit", "LD D8000.1", 1, "Number out of range: D8000.1"}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// Operands and lines read again reuse what was read before: the whole table as one program,
// forwards and then backwards (token counts rising and falling from line to line), gives every
// case's words in that order; a faulty operand fails at each use.
TEST(Assembler, ReadingAgainGivesTheSameWordsAndTheSameErrors)
{
    TestCatalogue catalogue;
    std::vector<const AssemblyCase *> order;
    for (const AssemblyCase &c : assemblyCases()) {
        // Labels and block headers may stand only once in a program.
        static const QRegularExpression header(QStringLiteral("(^|\r)(P|I|FB|FC)[0-9]"));
        // A case may hold several lines, so the pattern also looks after each carriage return and
        // not just at the start of the text.
        if (!header.match(QString::fromUtf8(c.il)).hasMatch())
            order.push_back(&c);
    }
    order.insert(order.end(), order.rbegin(), order.rend());
    QStringList program;
    std::vector<int> expected;
    std::vector<std::pair<int, int>> caseStarts;   // a case's first line and the words before it
    for (const AssemblyCase *c : order) {
        // Must come before the two appends below, while both sizes still describe what precedes
        // this case.
        caseStarts.emplace_back(program.size(), int(expected.size()));
        program << QString::fromUtf8(c->il).split(QLatin1Char('\r'));
        expected.insert(expected.end(), c->words.begin(), c->words.end());
    }
    QByteArray out;
    std::vector<int> lineStarts;
    IL_compiled il(catalogue.plc(), program.join(QLatin1Char('\r')), out, false, &lineStarts);
    ASSERT_TRUE(il.succeeded()) << il.errorText().toStdString();
    EXPECT_EQ(wordsOf(out), expected);
    // The words before each line, which the label resolver measures its jumps by.
    ASSERT_EQ(int(lineStarts.size()), program.size());
    // Line starts are indexed from 0, unlike the line numbers of errors. Checking the first line
    // of each case is enough to show a shift, since later starts would carry it on.
    for (const auto &start : caseStarts)
        EXPECT_EQ(lineStarts[std::size_t(start.first)], start.second) << program.at(start.first).toStdString();

    // A sound line separates the first two faulty ones, and the third follows the second directly,
    // so both a distant and an immediate repeat are tried.
    IL_compiled faulty(catalogue.plc(), QStringLiteral("MOV K1 D99999\rLD X0\rMOV K1 D99999\rMOV K1 D99999"),
                       out, false);
    ASSERT_EQ(faulty.errors().size(), 3) << faulty.errorText().toStdString();
    EXPECT_EQ(faulty.errors().at(0).line, 1);
    EXPECT_EQ(faulty.errors().at(1).line, 3);
    EXPECT_EQ(faulty.errors().at(2).line, 4);
    // The text is the same at each use; only the line number may differ.
    EXPECT_EQ(faulty.errors().at(1).text, faulty.errors().at(0).text);
}

namespace {

// A step map as one text, blocks and their networks in order, for comparing two assemblies.
QString stepMapText(const std::map<QString, stepmap> &map)
{
    QString text;
    // Networks have the same type as blocks, so the function calls itself for them and ends at an
    // empty map. A block Main from 0 to 5 without networks gives "Main 0 5 [] ". The map's key
    // order makes equal maps give equal texts.
    for (const auto &entry : map) {
        text += QStringLiteral("%1 %2 %3 [").arg(entry.first).arg(entry.second.start).arg(entry.second.end);
        text += stepMapText(entry.second.networks) + QStringLiteral("] ");
    }
    return text;
}

} // namespace

// The line cache rests while a program repeats too few of its lines and is tried again later;
// whether it is used or not, and whatever it holds, every line gives the words, errors, blocks,
// networks and recorded lines it gives when every line is assembled anew. The program first
// repeats one line in fifty (the cache rests), then one in two (it is taken up again), with
// faulty and unsimplified lines among the repeated ones and a block header between the parts.
TEST(Assembler, CachesChangeNothing)
{
    TestCatalogue catalogue;
    const QStringList repeated = {QStringLiteral("LD X1"),         QStringLiteral("OUT Y1"),
                                  QStringLiteral("MOV K1 D99999"), QStringLiteral("ADD D1 D2 D3"),
                                  QStringLiteral("LD  X2"),        QStringLiteral("MPS"),
                                  QStringLiteral("LD= D4 K5"),     QStringLiteral("OUT T3 K10"),
                                  QStringLiteral("MPP"),           QStringLiteral("DMOV K100000 D6")};
    QStringList lines;
    for (int i = 0; i < 60000; ++i) {
        // A network every 1000 steps, so that cached lines have to extend the right network as
        // well as the right block.
        if (i % 1000 == 0)
            lines << QStringLiteral("/*Network_%1*/").arg(i);
        // This comes after the comment of step 40000, so that network still belongs to Main and
        // holds just the FEND. The block later has no network until step 41000.
        if (i == 40000)
            lines << QStringLiteral("FEND") << QStringLiteral("P1@later");
        // In the first part i / 2 is a multiple of 25, so the index modulo 10 is 0 or 5 and only
        // LD X1 and MPS are repeated. In the second part i / 2 rises by one for each even i and
        // goes through all ten lines, each 1000 times, the faulty MOV among them. The other lines
        // differ in their constant, which stays below 60000 and so within 16 bits.
        if (i % (i < 40000 ? 50 : 2) == 0)
            lines << repeated.at(i / 2 % repeated.size());
        else
            lines << QStringLiteral("MOV K%1 D%2").arg(i).arg(i % 8000);
    }
    lines << QStringLiteral("SRET") << QStringLiteral("FEND") << QStringLiteral("END");
    const QString program = lines.join(QLatin1Char('\r'));
    QByteArray cached("stale");
    const IL_compiled adaptive(catalogue.plc(), program, cached, true, IL_compiled::Caching::Adaptive);
    QByteArray uncached("stale");
    // The reference run, in which no line is taken from a cache.
    const IL_compiled off(catalogue.plc(), program, uncached, true, IL_compiled::Caching::Off);
    ASSERT_FALSE(off.succeeded()) << "the faulty lines fail";
    EXPECT_EQ(adaptive.errors().size(), off.errors().size());
    EXPECT_EQ(adaptive.errorText(), off.errorText());
    // A failed assembly leaves no code, so this compares two empty arrays; the words themselves
    // are compared by the second half of the test.
    EXPECT_EQ(cached, uncached);
    EXPECT_EQ(stepMapText(adaptive.getStepMap()), stepMapText(off.getStepMap()));
    EXPECT_EQ(adaptive.getGenerateCode(), off.getGenerateCode());

    // Without the faulty line the same program gives code, the same with and without caches.
    const QString sound = QString(program).replace(QStringLiteral("D99999"), QStringLiteral("D9999"));
    // The generated MOV lines stop at D7999, so the replacement touches just the faulty line. The
    // arrays of the first half are reused as output.
    const IL_compiled soundAdaptive(catalogue.plc(), sound, cached, false, IL_compiled::Caching::Adaptive);
    const IL_compiled soundOff(catalogue.plc(), sound, uncached, false, IL_compiled::Caching::Off);
    ASSERT_TRUE(soundOff.succeeded()) << soundOff.errorText().toStdString();
    ASSERT_TRUE(soundAdaptive.succeeded()) << soundAdaptive.errorText().toStdString();
    // Two empty arrays would be equal too, so the comparison below has meaning only with this
    // check.
    EXPECT_FALSE(cached.isEmpty());
    EXPECT_EQ(cached, uncached);
    EXPECT_EQ(stepMapText(soundAdaptive.getStepMap()), stepMapText(soundOff.getStepMap()));
}
