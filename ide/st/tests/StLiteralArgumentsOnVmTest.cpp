// A literal of every type given to a user function's or block's input or in-out, by name and by position:
// the callee reads the literal's value, compiled with the block's body, assembled, loaded with the
// program configuration and run on the virtual machine, the values read back from device memory.
#include "StBlocksOnVmFixture.h"

namespace {

struct LiteralCase
{
    std::string name;
    const char *type;     // the input's
    const char *literal;  // given to it
    std::vector<quint16> words;  // the input's value, copied to the caller's g at D500 on (0xFFFF before)
    const char *store = "g := v;";
    const char *held = nullptr;   // g's type, the input's by default
};

void PrintTo(const LiteralCase &c, std::ostream *os) { *os << c.name; }

std::vector<LiteralCase> literalCases()
{
    return {
        {"bool", "BOOL", "TRUE", {1}, "g := BOOL_TO_INT(v);", "INT"},
        {"sint", "SINT", "SINT#-5", {0xFFFB}, "g := SINT_TO_INT(v);", "INT"},
        {"usint", "USINT", "200", {200}, "g := USINT_TO_INT(v);", "INT"},
        {"byte", "BYTE", "16#A5", {0xA5}, "g := BYTE_TO_INT(v);", "INT"},
        {"int", "INT", "-1234", {quint16(-1234)}},
        {"uint", "UINT", "60000", {60000}},
        {"word", "WORD", "16#BEEF", {0xBEEF}},
        {"dint", "DINT", "-100000", {quint16(-100000 & 0xFFFF), quint16((-100000 >> 16) & 0xFFFF)}},
        {"udint", "UDINT", "4000000000", {quint16(4000000000u & 0xFFFF), quint16(4000000000u >> 16)}},
        {"dword", "DWORD", "16#12345678", {0x5678, 0x1234}},
        {"real", "REAL", "2.5", {0x0000, 0x4020}},
        {"time", "TIME", "T#1s500ms", {1500, 0}},
        {"string", "STRING[5]", "'abc'", {0x6261, 0x0063}},
        {"empty_string", "STRING[5]", "''", {0xFF00}},
        {"string_of_128", "STRING[128]", "'xyz'", {0x7978, 0x007A}},
        {"string_at_its_length", "STRING[5]", "'abcd'", {0x6261, 0x6463, 0xFF00}},
        // "::" names a scope in an operand, never inside a text.
        // Spaces inside a text are its own, however many.
        {"string_of_two_spaces", "STRING[9]", "'a  b'", {0x2061, 0x6220, 0xFF00}},
        {"string_of_two_colons", "STRING[9]", "'a::b c'", {0x3A61, 0x623A, 0x6320, 0xFF00}},
        // IEC's escaped apostrophe, alone and inside a text.
        {"string_of_an_apostrophe", "STRING[5]", "'$''", {0x0027}},
        {"string_with_an_apostrophe", "STRING[5]", "'it$'s'", {0x7469, 0x7327, 0xFF00}},
    };
}

// Into an in-out the literal goes through a temporary of the in-out's type, which the callee reads
// and writes.
enum class Road {
    FunctionByName,
    FunctionByPosition,
    BlockByName,
    BlockByPosition,
    FunctionInOutByName,
    FunctionInOutByPosition,
    BlockInOutByName,
    BlockInOutByPosition
};

class StLiteralArgumentsOnVm : public StOneBlockOnVm,
                               public ::testing::WithParamInterface<std::tuple<LiteralCase, Road>>
{
};

TEST_P(StLiteralArgumentsOnVm, ReachTheCalleeWithTheirValue)
{
    const auto &[c, road] = GetParam();
    const bool function = road == Road::FunctionByName || road == Road::FunctionByPosition
                          || road == Road::FunctionInOutByName || road == Road::FunctionInOutByPosition;
    const bool byName = road == Road::FunctionByName || road == Road::BlockByName
                        || road == Road::FunctionInOutByName || road == Road::BlockInOutByName;
    const bool inOut = road >= Road::FunctionInOutByName;
    const QString literal = QString::fromUtf8(c.literal);
    const QString arguments = byName ? QStringLiteral("v := %1, g := g").arg(literal) : literal + QStringLiteral(", g");
    const QString held = QString::fromUtf8(c.held ? c.held : c.type);
    const OneBlockProgram program{
        function ? 4 : 3,
        (inOut ? QStringLiteral("VAR_IN_OUT v : %1; g : %2; END_VAR")
               : QStringLiteral("VAR_INPUT v : %1; END_VAR VAR_IN_OUT g : %2; END_VAR"))
            .arg(QString::fromUtf8(c.type), held),
        QString::fromUtf8(c.store) + (inOut ? QStringLiteral(" v := v;") : QString())
            + (function ? QStringLiteral(" Blk := 1;") : QString()),
        function ? QStringLiteral("n := Blk(%1);").arg(arguments) : QStringLiteral("inst(%1);").arg(arguments),
        QStringLiteral("INT"), 1,
        QStringLiteral("VAR_GLOBAL g : %1 AT %D500; n : INT AT %D490; END_VAR").arg(held)};
    QByteArray progCfg;
    const QByteArray code = assemble(program, &progCfg);
    ASSERT_FALSE(HasFailure());
    loadWithConfiguration(code, progCfg);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < int(c.words.size()); ++i)
        setD(500 + i, 0xFFFF);
    scan();
    for (int i = 0; i < int(c.words.size()); ++i)
        EXPECT_EQ(d(500 + i), c.words[size_t(i)]) << "D" << 500 + i << "\n" << ilLines();
    EXPECT_TRUE(host.errors.empty()) << "first error " << (host.errors.empty() ? 0 : host.errors[0].code) << "\n"
                                     << ilLines();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<LiteralCase, Road>> &info)
{
    static const char *const roads[] = {"function_by_name",       "function_by_position",
                                        "block_by_name",          "block_by_position",
                                        "function_in_out_by_name", "function_in_out_by_position",
                                        "block_in_out_by_name",   "block_in_out_by_position"};
    return std::get<0>(info.param).name + "_" + roads[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(St, StLiteralArgumentsOnVm,
                         ::testing::Combine(::testing::ValuesIn(literalCases()),
                                            ::testing::Values(Road::FunctionByName, Road::FunctionByPosition,
                                                              Road::BlockByName, Road::BlockByPosition,
                                                              Road::FunctionInOutByName,
                                                              Road::FunctionInOutByPosition, Road::BlockInOutByName,
                                                              Road::BlockInOutByPosition)),
                         caseName);

} // namespace
