#include "IL_compiled.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> wordsOf(const QByteArray &bytes)
{
    std::vector<int> words;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8);
    return words;
}

struct AssemblyCase
{
    const char *name;
    const char *il;
    std::vector<int> words;
};

class AssembleLine : public ::testing::TestWithParam<AssemblyCase>
{
protected:
    TestCatalogue catalogue;
};

} // namespace

TEST_P(AssembleLine, GivesExactWords)
{
    const AssemblyCase &c = GetParam();
    QByteArray out;
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), out, false);
    EXPECT_TRUE(il.succeeded()) << il.errorText().toStdString();
    EXPECT_EQ(wordsOf(out), c.words);
}

// One line per instruction form and operand kind.
INSTANTIATE_TEST_SUITE_P(
    Lines, AssembleLine,
    ::testing::Values(
        // Bit contacts: direct, extended and offset forms.
        AssemblyCase{"ld_x", "LD X0", {0x01C2, 0x0400}},
        AssemblyCase{"ld_m_special", "LD M8002", {0x01C2, 0x3042}},
        AssemblyCase{"ld_sm", "LD SM2", {0x01C2, 0x3042}},
        AssemblyCase{"ldi_timer", "LDI T5", {0x01C3, 0x0E05}},
        AssemblyCase{"and_counter", "AND C3", {0x01C4, 0x1003}},
        AssemblyCase{"ani_s", "ANI S5", {0x01C5, 0x0005}},
        AssemblyCase{"or_y_octal", "OR Y17", {0x01C6, 0x080F}},
        AssemblyCase{"ori_m", "ORI M100", {0x01C7, 0x1164}},
        AssemblyCase{"ldp_sm", "LDP M8002", {0x01CA, 0x3042}},
        AssemblyCase{"ld_data_bit", "LD D10.F", {0x03C2, 0x8614, 0x9F00}},
        AssemblyCase{"ld_z_indexed", "LD X10Z2", {0x03C2, 0x9008, 0x0404}},
        AssemblyCase{"ld_v_indexed", "LD X10V2", {0x03C2, 0x9008, 0x0504}},
        AssemblyCase{"orf_v_indexed", "ORF X10V2", {0x03CF, 0x9008, 0x0504}},
        AssemblyCase{"ld_indirect", "LD *D20", {0x03C2, 0xE528, 0x8000}},
        AssemblyCase{"ld_indirect_bit", "LD *#300", {0x03C2, 0xE62C, 0x8001}},
        AssemblyCase{"ld_fb_variable", "LD #4", {0x03C2, 0xE404, 0x8000}},
        AssemblyCase{"ld_fb_data", "LD @2.17", {0x03C2, 0xE311, 0x8002}},
        AssemblyCase{"ld_offset", "LD #3[10]", {0x05C2, 0xE703, 0x8000, 0x0000, 0x000A}},
        // Outputs.
        AssemblyCase{"out_y", "OUT Y0", {0x0002, 0x0800}},
        AssemblyCase{"set_y", "SET Y0", {0x0003, 0x0800}},
        AssemblyCase{"rst_m", "RST M0", {0x0004, 0x1100}},
        AssemblyCase{"pls_m", "PLS M1", {0x0008, 0x1101}},
        AssemblyCase{"plf_y", "PLF Y1", {0x0009, 0x0801}},
        AssemblyCase{"out_fb_data", "OUT @2.17", {0x0202, 0xE311, 0x8002}},
        AssemblyCase{"set_fb_data", "SET @2.17", {0x0203, 0xE311, 0x8002}},
        AssemblyCase{"rst_fb_data", "RST @2.17", {0x0204, 0xE311, 0x8002}},
        AssemblyCase{"pls_fb_data", "PLS @2.17", {0x0208, 0xE311, 0x8002}},
        AssemblyCase{"plf_fb_data", "PLF @2.17", {0x0209, 0xE311, 0x8002}},
        AssemblyCase{"out_data_bit", "OUT D10.1", {0x0202, 0x8614, 0x9100}},
        AssemblyCase{"set_indirect", "SET *D20", {0x0203, 0xE528, 0x8000}},
        AssemblyCase{"out_timer_constant", "OUT T5 K100", {0x0605, 0x0064, 0x0000}},
        AssemblyCase{"out_timer_time", "OUT T0 T#1s", {0x0600, 0x03E8, 0x0000}},
        AssemblyCase{"out_timer_register", "OUT T5 D2", {0x0705, 0x8604, 0x8600}},
        AssemblyCase{"out_counter_constant", "OUT C3 K10", {0x0E03, 0x000A, 0x0000}},
        AssemblyCase{"out_counter_register", "OUT C3 D10", {0x0F03, 0x8614, 0x8600}},
        AssemblyCase{"rst_timer", "RST T5", {0x000C, 0x8605}},
        AssemblyCase{"rst_counter", "RST C5", {0x000C, 0x8E05}},
        AssemblyCase{"rst_register", "RST D300", {0x000D, 0x862C, 0x8601}},
        // Single words.
        AssemblyCase{"block_and_stack", "ANB\rORB\rMPS\rMRD\rMPP\rINV\rNOP",
                     {0xFFF8, 0xFFF9, 0xFFFA, 0xFFFB, 0xFFFC, 0xFFFD, 0xFFFF}},
        AssemblyCase{"edges_and_flow", "MEP\rMEF\rRET\rSRET\rIRET\rEI\rDI\rWDT",
                     {0x0264, 0x0266, 0xF7FF, 0x0014, 0x0016, 0x0018, 0x001A, 0x001E}},
        AssemblyCase{"end_markers", "FBRET\rFEND\rEND", {0x0015, 0x001C, 0x000F}},
        AssemblyCase{"stl_emits_nothing", "STL", {}},
        // Jumps: condition, then the signed count of words to skip.
        AssemblyCase{"jmp_bit", "JMP M0 K25", {0x0424, 0x8400, 0x8011, 0x8019, 0x8000}},
        AssemblyCase{"jmp_constant", "JMP K1 K25", {0x0424, 0x8001, 0x8000, 0x8019, 0x8000}},
        AssemblyCase{"jmpn_backward", "JMPN K7 -3", {0x0426, 0x8001, 0x8000, 0x80FD, 0x80FF}},
        // Call frames and markers.
        AssemblyCase{"fb_frame", "FB K1 K2 K0 K0 K0 K0 K2 D0 M0",
                     {0x0502, 0x8001, 0x8000, 0x8002, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000,
                      0x8000, 0x8000, 0x8000, 0x8002, 0x8000, 0x8600, 0x8600, 0x8400, 0x8011}},
        AssemblyCase{"fc_frame", "FC K3 K1 K0 K0 K0 K0 K1 D10.2",
                     {0x0500, 0x8003, 0x8000, 0x8001, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000,
                      0x8000, 0x8000, 0x8000, 0x8001, 0x8000, 0x8614, 0x9200}},
        AssemblyCase{"std_fb_call", "__STDFBCALL K1 K2", {0x00A0, 0x0502, 0x8001, 0x8000, 0x8002, 0x8000}},
        AssemblyCase{"fb_call", "__FBCALL K3 K0", {0x00A1, 0x0502, 0x8003, 0x8000}},
        AssemblyCase{"fb_call_bare", "__FBCALL", {0x00A1}},
        AssemblyCase{"lea", "LEA D0 K40000 D2",
                     {0x00A4, 0x8600, 0x8600, 0x8240, 0x809C, 0x8000, 0x8000, 0x8604, 0x8600}},
        AssemblyCase{"adr", "ADR #2 D0", {0x00A5, 0xE402, 0x8000, 0x8600, 0x8600}},
        AssemblyCase{"ldrb", "LDRB *D2 D0", {0x00A6, 0xE504, 0x8000, 0x8600, 0x8600}},
        AssemblyCase{"ldrsb", "LDRSB @1.2 H10", {0x00A8, 0xE302, 0x8001, 0x8010, 0x8000}},
        AssemblyCase{"anyto", "ANYTO K8 K10 D0 D2",
                     {0x00A9, 0x8008, 0x8000, 0x800A, 0x8000, 0x8600, 0x8600, 0x8604, 0x8600}},
        // Catalogue instructions: operands typed by the entry.
        AssemblyCase{"mov_constant", "MOV K5 D0", {0x0028, 0x8005, 0x8000, 0x8600, 0x8600}},
        AssemblyCase{"movp_pulse", "MOVP D1 SD10", {0x1028, 0x8602, 0x8600, 0x8694, 0x863E}},
        AssemblyCase{"dmov_wide_constant", "DMOV K5 D0",
                     {0x0029, 0x8205, 0x8000, 0x8000, 0x8000, 0x8600, 0x8600}},
        AssemblyCase{"dmov_time_of_day", "DMOV TOD#12:30:00 D0",
                     {0x0029, 0x8240, 0x80A5, 0x80AE, 0x8002, 0x8600, 0x8600}},
        AssemblyCase{"mov_hex", "MOV 16#FF_FF D0", {0x0028, 0x80FF, 0x80FF, 0x8600, 0x8600}},
        AssemblyCase{"mov_time", "MOV T#1s D0", {0x0028, 0x80E8, 0x8003, 0x8600, 0x8600}},
        AssemblyCase{"mov_real", "MOV E1.5 D0", {0x0028, 0x8000, 0x9000, 0x80C0, 0x803F, 0x8600, 0x8600}},
        AssemblyCase{"mov_string", "MOV 'abc' D0", {0x0028, 0x8A61, 0x8262, 0x8A63, 0x8300, 0x8600, 0x8600}},
        AssemblyCase{"mov_bit_group", "MOV K8M100 K1X10",
                     {0x0028, 0x8464, 0x9080, 0x8408, 0x8200}},
        AssemblyCase{"mov_timer_counter_b", "MOV T5 C3", {0x0028, 0x8614, 0x8200, 0x860C, 0x8400}},
        AssemblyCase{"mov_b_register", "MOV B5 #7", {0x0028, 0x9605, 0x9600, 0xE407, 0x8000}},
        AssemblyCase{"mov_indexed", "MOV D100Z2 C5V1", {0x0028, 0x91C8, 0x0400, 0x9314, 0x0300}},
        AssemblyCase{"mov_index_register", "MOV Z5 V0", {0x0028, 0x86FC, 0x863F, 0x86BA, 0x863E}},
        AssemblyCase{"mov_label_indirect", "MOV P12 *SD2", {0x0028, 0x8818, 0x8000, 0xE584, 0x803E}},
        AssemblyCase{"alt_bit_operand", "ALTP M0", {0x1094, 0x8400, 0x8011}},
        AssemblyCase{"compare_contact", "LD= D0 K1", {0x0190, 0x8600, 0x8600, 0x8001, 0x8000}},
        AssemblyCase{"compare_16_constant", "AND<> D0 K5", {0x0195, 0x8600, 0x8600, 0x8005, 0x8000}},
        AssemblyCase{"compare_32_constant", "ANDD<> D0 K5", {0x0196, 0x8600, 0x8600, 0x8005, 0x8000}},
        AssemblyCase{"compare_offset", "LD= #3[10] K0",
                     {0x0190, 0xE703, 0x8000, 0x0000, 0x000A, 0x8000, 0x8000}},
        AssemblyCase{"float_compare_from_catalogue", "FLDD> D0 E0.5",
                     {0x01B2, 0x8600, 0x8600, 0x8000, 0x9000, 0x8000, 0x803F}},
        // Function blocks and functions.
        AssemblyCase{"function_block", "TON K1 X0 T#1s M0 D0",
                     {0x8000, 0x8001, 0x8000, 0x8400, 0x8004, 0x82E8, 0x8003, 0x8000, 0x8000, 0x8400,
                      0x8011, 0x8600, 0x8600}},
        AssemblyCase{"function_stops_at_inputs", "LIMIT_INT K0 D0 K100 D1",
                     {0x9100, 0x8000, 0x8000, 0x8600, 0x8600, 0x8064, 0x8000}},
        AssemblyCase{"extensible_function", "MAX_INT M0 D0 D1 K3",
                     {0x9200, 0x8400, 0x8011, 0x8600, 0x8600, 0x8602, 0x8600, 0x8003, 0x8000}},
        AssemblyCase{"function_overload", "ADD_ANY@(id:37633) K5 K6",
                     {0x9301, 0x8205, 0x8000, 0x8000, 0x8000, 0x8206, 0x8000, 0x8000, 0x8000}},
        // Block headers and labels.
        AssemblyCase{"fb_header", "FB12@lib/FB/Motor", {0xB20B}},
        AssemblyCase{"fc_header", "FC1@lib/FC/Scale", {0xB400}},
        AssemblyCase{"subroutine_header", "P3@x", {0xB003}},
        AssemblyCase{"interrupt_header", "I20@irq", {0xB814, 0x0000}},
        AssemblyCase{"bare_label", "P12", {0xB00C}},
        AssemblyCase{"comments_emit_nothing", "/* Network_1 */\r  /* note */", {}}),
    [](const ::testing::TestParamInfo<AssemblyCase> &info) { return std::string(info.param.name); });

struct ErrorCase
{
    const char *name;
    const char *il;
    int line;
    const char *text;
};

class AssembleError : public ::testing::TestWithParam<ErrorCase>
{
protected:
    TestCatalogue catalogue;
};

TEST_P(AssembleError, FailsWithLineAndText)
{
    const ErrorCase &c = GetParam();
    QByteArray out("stale");
    IL_compiled il(catalogue.plc(), QString::fromUtf8(c.il), out, false);
    ASSERT_FALSE(il.succeeded());
    EXPECT_TRUE(out.isEmpty()) << "a failed assembly must not leave code";
    ASSERT_EQ(il.errors().size(), 1) << il.errorText().toStdString();
    EXPECT_EQ(il.errors().first().line, c.line);
    EXPECT_EQ(il.errors().first().text.toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AssembleError,
    ::testing::Values(
        ErrorCase{"unknown_mnemonic", "LD X0\rXYZ D0\rOUT Y0", 2, "Unknown instruction XYZ"},
        ErrorCase{"compare_not_in_catalogue", "LD> D0 K1", 1, "Unknown instruction LD>"},
        ErrorCase{"operand_no_encoder_accepts", "LD FOO", 1, "Invalid operand FOO of LD"},
        ErrorCase{"qualified_operand", "MOV GVL::D10 D0", 1, "Invalid operand GVL::D10 of MOV"},
        ErrorCase{"set_on_input", "SET X0", 1, "Invalid operand X0 of SET"},
        ErrorCase{"non_octal_input", "LD X8", 1, "Invalid operand X8 of LD"},
        ErrorCase{"missing_operand", "LD", 1, "LD needs 1 operand(s)"},
        ErrorCase{"missing_catalogue_operand", "MOV K1", 1, "MOV needs 2 operand(s)"},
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
        ErrorCase{"fb_into_fc_range", "FB513@lib/FB/x", 1, "Number out of range: FB513@lib/FB/x"},
        ErrorCase{"fc_zero", "FC0@f", 1, "Number out of range: FC0@f"},
        ErrorCase{"interrupt_outside_table", "I5@irq", 1, "Number out of range: I5@irq"},
        ErrorCase{"real_overflow", "MOV E1e40 D0", 1, "Number out of range: E1e40"},
        ErrorCase{"constant_beyond_16_bits", "MOV K70000 D0", 1, "Number out of range: K70000"},
        ErrorCase{"constant_beyond_32_bits", "DMOV K5000000000 D0", 1, "Number out of range: K5000000000"},
        ErrorCase{"time_units_out_of_order", "OUT T0 T#1m1h", 1, "Number out of range: T#1m1h"},
        ErrorCase{"negative_time", "OUT T0 T#-5s", 1, "Number out of range: T#-5s"},
        ErrorCase{"time_of_day_out_of_range", "DMOV TOD#24:00:00 D0", 1, "Invalid operand TOD#24:00:00 of DMOV"},
        ErrorCase{"fb_data_member_256", "LD @1.256", 1, "Number out of range: @1.256"},
        ErrorCase{"header_without_name", "FB3", 1, "Block header without a name: FB3"},
        ErrorCase{"duplicate_block", "FEND\rP1@sub\rSRET\rP2@sub\rSRET\rEND", 4, "Duplicate block sub"},
        ErrorCase{"duplicate_label", "P5\rLD X0\rP5", 3, "Duplicate label P5"}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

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

TEST(Assembler, EmptyTextGivesOnlyMain)
{
    QByteArray out("x");
    IL_compiled il(nullptr, QString(), out, false);
    EXPECT_TRUE(il.succeeded());
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(il.getStepMap().size(), 1u);
    EXPECT_EQ(il.getStepMap().at(QStringLiteral("Main")).end, 0);
}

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
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_1")).start, 0);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_1")).end, 4);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_2")).start, 4);
    EXPECT_EQ(main.networks.at(QStringLiteral("Network_2")).end, 9) << "the last network grows with its block";

    const stepmap &sub = map.at(QStringLiteral("sub"));
    EXPECT_EQ(wordsOf(out).at(9), 0xB001);
    EXPECT_EQ(sub.start, 10);
    EXPECT_EQ(sub.end, 15);
    EXPECT_EQ(sub.networks.at(QStringLiteral("Network_1")).start, 0);
    EXPECT_EQ(sub.networks.at(QStringLiteral("Network_1")).end, 5);

    const stepmap &fb = map.at(QStringLiteral("lib/FB/Motor"));
    EXPECT_EQ(fb.start, 16);
    EXPECT_EQ(fb.end, 23) << "the end marker closes the block; END is not counted";
    EXPECT_EQ(int(wordsOf(out).size()), 24);
}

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
