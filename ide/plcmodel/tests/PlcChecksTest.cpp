#include <plcmodel/PLC.h>

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PlcHostServices.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char *device = R"(<Device><PLC_DEVICE>
    <X Length="16"/><Y Length="16"/><M Length="1024"/><S Length="100"/><SM Length="100"/>
    <T Length="10"/><C Length="10"/><D Length="8000"/><SD Length="100"/>
  </PLC_DEVICE>
  <PLC_API_FUN><G><item name="MOV"/><item name="ZRST"/><item name="SHOW"/></G></PLC_API_FUN></Device>)";

class PlcChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(folder.filePath("Fam"));
        QFile file(folder.filePath("Fam/Small.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(device);
        file.close();
        PlcHostServices::setDescriptionLocator([this](const QString &family, const QString &type) {
            return folder.filePath(family + "/" + type + ".xml");
        });
        PlcHostServices::setNotifier([](const QString &, const QString &) {});

        auto *mov = new PLCFun("Move", "MOV", 0x28, 2, InstructionFamily::Instruction, true);
        mov->addParam(InstructionParam("S", "K,H,D,SD,KnX,KnM", "INT,WORD", "", "input"));
        mov->addParam(InstructionParam("D", "D,SD,KnM", "INT,WORD", "", "output"));
        registerInstruction(mov, InstructionFamily::Instruction);
        auto *zrst = new PLCFun("Move", "ZRST", 0x60, 2, InstructionFamily::Instruction, true);
        zrst->addParam(InstructionParam("D1", "Y,M,S,D", "INT,BOOL", "", "output"));
        zrst->addParam(InstructionParam("D2", "Y,M,S,D", "INT,BOOL", "", "output"));
        registerInstruction(zrst, InstructionFamily::Instruction);
        auto *show = new PLCFun("Other", "SHOW", 0x99, 1, InstructionFamily::Instruction, true);
        show->addParam(InstructionParam("V", "K", "INT", "", "input"));
        registerInstruction(show, InstructionFamily::Instruction);

        plc = std::make_unique<PLC>(nullptr, "Fam", "Small", 1);
        plc->name = "PLC_1";
        plc->projectPlcNames = [] { return QStringList{"PLC_1", "PLC_2"}; };
    }

    void TearDown() override
    {
        plc.reset();
        PlcHostServices::reset();
        clearInstructionDefs();
    }

    // The messages of one check; empty when the line is accepted.
    QStringList check(const QString &line, const std::vector<PLC_VAR_PTR> &blockVars = {})
    {
        QStringList messages;
        const bool ok = plc->checkInstruction(line, messages, blockVars, {});
        EXPECT_EQ(ok, messages.isEmpty()) << line.toStdString() << ": " << messages.join("; ").toStdString();
        return messages;
    }

    QTemporaryDir folder;
    std::unique_ptr<PLC> plc;
};

struct LineCase
{
    const char *name;
    const char *line;
    const char *message;  // empty: accepted
};

class PlcCheckLines : public PlcChecks, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PlcCheckLines, AnswersWithTheFirstFault)
{
    const QStringList messages = check(GetParam().line);
    if (*GetParam().message == '\0')
        EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    else
        EXPECT_EQ(messages.value(0).toStdString(), GetParam().message);
}

const char *mixedModes =
    "Operands must use the same addressing mode: both bit addresses (e.g. D0.1 and D0.5, or M0 and M100), or both "
    "word registers (e.g. D0 and D10). Mixed use of M0 and D10 is not allowed.";

INSTANTIATE_TEST_SUITE_P(
    Lines, PlcCheckLines,
    ::testing::Values(
        LineCase{"empty", "", "Instruction is empty"},
        LineCase{"blanks", "   ", "Instruction is empty"},
        LineCase{"lower_case_mnemonic", "mov D0 D1", ""},
        LineCase{"pulse_form", "MOVP K5 D7999", ""},
        LineCase{"unknown", "FOO D0", "Instruction not supported"},
        LineCase{"too_few_operands", "MOV D0", "The instruction parameter length is error"},
        LineCase{"unknown_plc", "MOV PLC_9::D0 D1", "The plc is not exist"},
        LineCase{"known_plc", "MOV PLC_2::D0 D1", ""},
        LineCase{"out_of_range", "MOV D0 D8000",
                 "The variable D8000 is not exist or variable not supported current command"},
        LineCase{"kind_not_allowed", "MOV D0 X0",
                 "The variable X0 is not exist or variable not supported current command"},
        LineCase{"bit_of_word_always_passes", "MOV D0.F D1", ""},
        LineCase{"digit_group", "MOV K4M100 D1", ""},
        LineCase{"mixed_modes", "ZRST M0 D10", mixedModes},
        LineCase{"same_modes", "ZRST M0 M100", ""},
        LineCase{"same_modes_pulse", "ZRSTP D0 D10", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct RangeCase
{
    const char *operand;
    bool inRange;
};

class PlcOperandRange : public PlcChecks, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PlcOperandRange, FollowsTheDeviceAreas)
{
    EXPECT_EQ(plc->operandInRange(GetParam().operand), GetParam().inRange) << GetParam().operand;
    EXPECT_EQ(plc->operandOutOfRange(GetParam().operand), !GetParam().inRange) << GetParam().operand;
}

INSTANTIATE_TEST_SUITE_P(
    Operands, PlcOperandRange,
    ::testing::Values(RangeCase{"D7999", true}, RangeCase{"D8000", false}, RangeCase{"PLC_1::D7999", true},
                      RangeCase{"K4M100", true}, RangeCase{"K4M1024", false}, RangeCase{"X17", true},
                      RangeCase{"X20", false}, RangeCase{"Y7", true}, RangeCase{"SM99", true},
                      RangeCase{"SM100", false}, RangeCase{"D100Z3", true}, RangeCase{"Z7", true},
                      RangeCase{"Z8", false}, RangeCase{"D9999V2", true}, RangeCase{"T999", true},
                      RangeCase{"D10.F", true}, RangeCase{"D8000.1", false}, RangeCase{"K5", true},
                      RangeCase{"H1F", true}, RangeCase{"P255", true}, RangeCase{"T#1s", true}, RangeCase{"16#7F", true},
                      RangeCase{"Speed", false}, RangeCase{"12", true}, RangeCase{"B3", false},
                      RangeCase{"D0", true}, RangeCase{"M0", true}, RangeCase{"M9999", false}, RangeCase{"X8", false},
                      RangeCase{"Y777", false}, RangeCase{"D+5", false}, RangeCase{"D07999", false}, RangeCase{"D0799", true},
                      RangeCase{"X0017", true}),
    [](const auto &info) {
        std::string name = info.param.operand;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace

TEST_F(PlcChecks, OperandsNamingVariablesAreCheckedByType)
{
    plc->findOrAddTypedVar("Speed", PLC_DataType(PLC_TypeKind::Int));
    plc->findOrAddTypedVar("Ratio", PLC_DataType(PLC_TypeKind::Real));
    EXPECT_TRUE(check("MOV Speed D0").isEmpty());
    EXPECT_EQ(check("MOV Ratio D0"), QStringList({"The instruction parameter type error"}));
    EXPECT_EQ(check("MOV Nope D0"),
              QStringList({"The variable Nope is not exist or variable not supported current command"}));
    // System variables are found first; RUN is a BOOL and the parameter takes words.
    EXPECT_EQ(check("MOV RUN D0"), QStringList({"The instruction parameter type error"}));

    std::vector<PLC_VAR_PTR> local{std::make_shared<PLC_Var>(plc.get(), "Tmp", PLC_DataType(PLC_TypeKind::Int)),
                                   std::make_shared<PLC_Var>(plc.get(), "Flt", PLC_DataType(PLC_TypeKind::Real))};
    EXPECT_TRUE(check("MOV Tmp D0", local).isEmpty());
    EXPECT_EQ(check("MOV Flt D0", local), QStringList({"The instruction parameter type error"}));
}

TEST_F(PlcChecks, ParameterCheckTakesBitsOfWordsAndEnumerationValues)
{
    const InstructionParam constantsOnly("V", "K", "INT", "", "input");
    QStringList messages;
    EXPECT_TRUE(plc->checkOperandForParam("D100.F", constantsOnly, messages));
    EXPECT_TRUE(plc->checkOperandForParam("K7", constantsOnly, messages));
    EXPECT_FALSE(plc->checkOperandForParam("NoEnum#Red", constantsOnly, messages));
    // Time literals and radix constants carry a "#" as well; they are literals, not enumeration values.
    const InstructionParam preset("PT", "TOD,K,H", "TIME,DINT", "", "input");
    EXPECT_TRUE(plc->checkOperandForParam("T#1s", preset, messages));
    EXPECT_TRUE(plc->checkOperandForParam("16#FF", preset, messages));
    EXPECT_TRUE(messages.isEmpty());  // an unknown enumeration value has no message of its own
}

TEST_F(PlcChecks, DeviceWithoutDescriptionSupportsNothingButOut)
{
    PLC bare(nullptr, "Fam", "Missing", 1);
    QStringList messages;
    EXPECT_FALSE(bare.checkInstruction("MOV D0 D1", messages, {}, {}));
    EXPECT_EQ(messages, QStringList({"Instruction not supported"}));
    messages.clear();
    EXPECT_FALSE(bare.operandInRange("D0"));
    EXPECT_EQ(bare.checkInstruction("OUT Y0", messages, {}, {}),
              checkOutInstruction({"OUT", "Y0"}, messages, {}, {}));
}
