/*
 * Checks the instruction catalogue, the parameters of its definitions, the device areas and the
 * comparison symbols. Definitions and areas are registered in lists that outlive a single test, so
 * tests that fill them use the Catalogue fixture, which empties both afterwards. Tables of
 * operands drive the checks against one parameter and against the configured areas. The last test
 * needs no catalogue and compares the cleaned range text with a regular expression.
 */
#include <PrintQt.h>
#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_Var.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds a heap object for registration. The tests compare its pointer with what findInstruction
// returns, so a lookup has to give back the registered object itself and not a copy.
PLCFun *definition(const char *name, quint32 family, QList<InstructionParam> params = {})
{
    auto *def = new PLCFun(QStringLiteral("group"), QString::fromUtf8(name), 0x28, 0, family, true);
    def->setParams(params);
    return def;
}

// The blanks around the name are deliberate input: ParametersAndOverloads expects the name to come
// back as a bare "s".
InstructionParam param(const char *range, const char *types, const char *attribute = "input")
{
    return InstructionParam(QStringLiteral(" s "), QString::fromUtf8(range), QString::fromUtf8(types), QString(),
                            QString::fromUtf8(attribute));
}

class Catalogue : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ended the test early, so no definition or area is left for the next
    // test to find.
    void TearDown() override
    {
        clearInstructionDefs();
        clearDeviceParams();
    }
};


TEST_F(Catalogue, RegistersByFamilyAndFindsByName)
{
    PLCFun *mov = definition("MOV", InstructionFamily::Instruction);
    PLCFun *fbMov = definition("MOV", 6);
    EXPECT_TRUE(registerInstruction(mov, InstructionFamily::Instruction));
    EXPECT_TRUE(registerInstruction(fbMov, 6));
    // Family 8 is refused with false. The object lives on the stack, so the catalogue must not
    // keep a pointer to it.
    PLCFun orphan(QString(), QStringLiteral("X"), 0, 0, 0, true);
    EXPECT_FALSE(registerInstruction(&orphan, 8));
    EXPECT_EQ(instructionList(InstructionFamily::Function).size(), 0);
    // Over all families the family 6 definition wins although mov was registered before it, so the
    // family counts here and not only the order of registration.
    EXPECT_EQ(findInstruction(QStringLiteral("MOV"), InstructionFamily::All), fbMov);
    EXPECT_EQ(findInstruction(QStringLiteral("MOV"), InstructionFamily::Instruction), mov);
    // A trailing P marks the pulse form and leads to the plain definition. The match is case
    // sensitive, as the lower case "mov" shows.
    EXPECT_EQ(findInstruction(QStringLiteral("MOVP"), InstructionFamily::Instruction), mov);
    EXPECT_EQ(findInstruction(QStringLiteral("mov"), InstructionFamily::Instruction), nullptr);
    // A conversion name has no definition of its own. It resolves to the one called AnyTo, so the
    // lookup fails before that is registered and succeeds after, even though AnyTo sits under
    // Instruction and FunctionBlock is asked for.
    EXPECT_EQ(findInstruction(QStringLiteral("INT_TO_REAL"), InstructionFamily::FunctionBlock), nullptr);
    PLCFun *anyTo = definition("AnyTo", InstructionFamily::Instruction);
    registerInstruction(anyTo, InstructionFamily::Instruction);
    EXPECT_EQ(findInstruction(QStringLiteral("INT_TO_REAL"), InstructionFamily::FunctionBlock), anyTo);
    // Outer blanks and letter case are ignored, and ANY counts as a type. Both sides of _TO_ must
    // be there and be known type names.
    EXPECT_TRUE(isConversionName(QStringLiteral(" any_to_ANY ")));
    EXPECT_FALSE(isConversionName(QStringLiteral("_TO_INT")));
    EXPECT_FALSE(isConversionName(QStringLiteral("INT_TO_")));
    EXPECT_FALSE(isConversionName(QStringLiteral("FOO_TO_INT")));
    clearInstructionDefs();
    EXPECT_TRUE(instructionList(InstructionFamily::All).isEmpty());
}

// The first definition in list order wins, whether it carries the name itself or the name is its
// pulse form; a cleared catalogue forgets every name.
TEST_F(Catalogue, FindsTheFirstDefinitionOfANameOrOfItsPulseForm)
{
    PLCFun *add = definition("ADD", InstructionFamily::Instruction);
    PLCFun *addP = definition("ADDP", InstructionFamily::Instruction);
    PLCFun *secondAdd = definition("ADD", InstructionFamily::Instruction);
    PLCFun *subP = definition("SUBP", InstructionFamily::Instruction);
    PLCFun *sub = definition("SUB", InstructionFamily::Instruction);
    // With an empty name its pulse form is the bare "P", so both "" and "P" must lead to it.
    PLCFun *unnamed = definition("", InstructionFamily::Function);
    for (PLCFun *def : {add, addP, secondAdd, subP, sub})
        registerInstruction(def, InstructionFamily::Instruction);
    registerInstruction(unnamed, InstructionFamily::Function);
    // ADDP finds add, because add stands first and ADDP is its pulse form, while SUBP finds subP,
    // which stands before sub. Only one P is taken off: ADDPP leads to addP, and taking off two
    // would have given add.
    const struct
    {
        const char *name;
        PLCFun *found;
    } cases[] = {
        {"ADD", add}, {"ADDP", add}, {"SUBP", subP}, {"SUB", sub}, {"SUBPP", subP}, {"P", unnamed}, {"", unnamed},
        {"ADDPP", addP}, {"MUL", nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findInstruction(QString::fromLatin1(c.name), InstructionFamily::All), c.found) << c.name;
    clearInstructionDefs();
    EXPECT_EQ(findInstruction(QStringLiteral("ADD"), InstructionFamily::All), nullptr);
    // A new ADD under another family must be found after the clearing, so nothing remembered from
    // the old list may answer for it.
    PLCFun *again = definition("ADD", InstructionFamily::Function);
    registerInstruction(again, InstructionFamily::Function);
    EXPECT_EQ(findInstruction(QStringLiteral("ADDP"), InstructionFamily::All), again);
}

TEST_F(Catalogue, ParametersAndOverloads)
{
    PLCFun def(QString(), QStringLiteral("ADD"), 0x38, 0, 1, true);
    def.setParams({param("K,H", "INT, DINT", "input"), param("D", "INT", "output"),
                   param("D", "INT", "var"), param("", "ARRAY[0..1, 0..3] OF INT, nonsense", "inout")});
    EXPECT_EQ(def.param(0).name(), QStringLiteral("s"));
    // An index outside the list gives an empty parameter of Unknown kind, and paramTypes gives a
    // list holding one Invalid type, so a caller may use first() without testing for an empty
    // list.
    EXPECT_EQ(def.param(-1).attribute(), PLC_VarKind::Unknown);
    EXPECT_TRUE(def.param(99).name().isEmpty());
    ASSERT_EQ(def.paramTypes(-1).size(), 1);
    EXPECT_EQ(def.paramTypes(-1).first().kind(), PLC_TypeKind::Invalid);
    // Of the four parameters input, var and inout are counted, and the output is not.
    EXPECT_EQ(def.inputParamCount(), 3);
    const QList<PLC_DataType> arrayTypes = def.paramTypes(3);
    // The comma inside the brackets does not split the type text, so there are two entries and not
    // three. The unknown type name keeps its place as Invalid instead of being dropped, and the
    // array prints without the blank after its comma.
    ASSERT_EQ(arrayTypes.size(), 2);
    EXPECT_EQ(arrayTypes.at(0).toText(), QStringLiteral("ARRAY[0..1,0..3] OF INT"));
    EXPECT_EQ(arrayTypes.at(1).kind(), PLC_TypeKind::Invalid);
    EXPECT_TRUE(def.param(3).rangeTokens().isEmpty());

    def.addOverload(QStringLiteral("ADD_REAL"), 0x1038, {{QStringLiteral("s"), {PLC_DataType(PLC_TypeKind::Real)}}});
    // The definition's own code is not an overload. The added one is found under 0x11038, which is
    // 0x10000 above the 0x1038 it was added with.
    EXPECT_FALSE(def.findOverload(0x38).has_value());
    ASSERT_TRUE(def.findOverload(0x11038).has_value());
    // Applying an overload rewrites the parameter types in place, so it is done on a copy. The
    // original must still say Int afterwards, which means that copies may not share their
    // parameters.
    PLCFun copy = def;
    copy.applyOverload(copy.overloads().first().pinTypes);
    EXPECT_EQ(copy.paramTypes(0).first().kind(), PLC_TypeKind::Real);
    EXPECT_EQ(def.paramTypes(0).first().kind(), PLC_TypeKind::Int);
    EXPECT_EQ(def.operandType(3, QStringLiteral("D0")).kind(), PLC_TypeKind::Array);
    EXPECT_EQ(def.operandType(7, QStringLiteral("D0")).kind(), PLC_TypeKind::Invalid);
}

// One operand tried against a single parameter that is built from a range text and a type text.
struct OperandCheck
{
    const char *range;
    const char *types;
    const char *operand;
    bool accepted;
    // Null leaves the token unchecked, while "" demands that no token of the range fits the
    // operand.
    const char *token;
};

class OperandAgainstParam : public ::testing::TestWithParam<OperandCheck> {};

TEST_P(OperandAgainstParam, ChecksAndNamesTheToken)
{
    const OperandCheck &c = GetParam();
    const InstructionParam p = param(c.range, c.types);
    const QString operand = QString::fromUtf8(c.operand);
    EXPECT_EQ(p.checkOperand(operand), c.accepted) << c.operand << " in " << c.range;
    if (c.token) {
        EXPECT_EQ(p.operandRangeToken(operand), QString::fromUtf8(c.token)) << c.operand;
    }
}

// The value must fit one of the listed types: H8000 is 32768, too big for INT but fine once UINT
// is listed. Bit groups count four bits each, so K4X0 fills a WORD and K5X0 with 20 bits does not
// fit. The whole area name counts, so SM8000 is not taken for M. The token need not stand in the
// range text: T accepts C5 and names it "C". A token can also be found for a refused operand, as
// with KnX and no type.
INSTANTIATE_TEST_SUITE_P(Operands, OperandAgainstParam, ::testing::Values(
    OperandCheck{"K,H", "INT", "K32767", true, "K"}, OperandCheck{"K,H", "INT", "K32768", false, nullptr},
    OperandCheck{"K,H", "INT", "H7FFF", true, "H"}, OperandCheck{"K,H", "INT", "H8000", false, nullptr},
    OperandCheck{"K, H", "INT,UINT", "H8000", true, nullptr}, OperandCheck{"D", "INT", "K5", false, ""},
    OperandCheck{"", "WORD", "K4X0", true, nullptr}, OperandCheck{"", "WORD", "K5X0", false, nullptr},
    OperandCheck{"KnX", "", "K4X0", false, "KnX"}, OperandCheck{"", "LWORD", "K1M0", false, nullptr},
    OperandCheck{"", "DINT", "K8M0", true, nullptr},
    OperandCheck{"X,M", "BOOL", "X10", true, "X"}, OperandCheck{"X,M", "BOOL", "M5", true, "M"},
    OperandCheck{"X,M", "BOOL", "Y0", false, ""}, OperandCheck{"X,M", "BOOL", "SM8000", false, nullptr},
    OperandCheck{"S,SM", "BOOL", "SM8000", true, "SM"},
    OperandCheck{"T", "INT", "C5", true, "C"}, OperandCheck{"D", "INT", "B12", true, "B"},
    OperandCheck{"Db", "BOOL", "D0.1", true, "Db"}, OperandCheck{"TOD", "TIME", "T#5s", true, nullptr},
    OperandCheck{"P", "", "P10", true, "P"}, OperandCheck{"E", "REAL", "E1.5", true, "E"},
    OperandCheck{"Str", "STRING", "\"x\"", true, "Str"}, OperandCheck{"Z", "INT", "D10Z2", true, nullptr},
    OperandCheck{"SD,D", "INT", "SD10", true, "SD"}, OperandCheck{"D", "INT", "Motor", false, ""}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Catalogue, DeviceRanges)
{
    addDeviceParam(new DeviceParam{QStringLiteral("word"), 8000, 0, QStringLiteral("D"), {}});
    addDeviceParam(new DeviceParam{QStringLiteral("bit"), 64, 0, QStringLiteral("X"), {}});
    addDeviceParam(new DeviceParam{QStringLiteral("bit"), 100, 0, QStringLiteral("M"), {}});
    // The second number is the size of the area and so lies one past the last address: D7999 is in
    // and D8000 is out. An area that was never added gives -1 for both.
    EXPECT_EQ(deviceParamRange(QStringLiteral("D100")), qMakePair(0, 8000));
    EXPECT_EQ(deviceParamRange(QStringLiteral("Q1")), qMakePair(-1, -1));
    // X counts in octal, so X77 is point 63 of 64 and X100 is point 64. T0 fails because no T area
    // was added, and D100Z8 fails on its index register, since D100Z7 passes. Constants, labels
    // and axis references pass without any area. For a bit group the first bit is compared, so
    // K4M99 passes with 100 bits.
    const QList<QPair<const char *, bool>> cases = {
        {"D7999", true}, {"D8000", false}, {"T0", false}, {"D100Z8", false}, {"D100Z7", true},
        {"X77", true}, {"X100", false}, {"K4M99", true}, {"K4M100", false}, {"D7999.F", true},
        {"K10", true}, {"P3", true}, {"AXIS_REF#AXIS_1", true}, {"Motor", false}};
    for (const auto &c : cases)
        EXPECT_EQ(checkOperandRange(QString::fromUtf8(c.first)), c.second) << c.first;
    clearDeviceParams();
    EXPECT_TRUE(deviceParamList().isEmpty());
}

// The areas of a compact PLC end at X1777, Y1777 and B15999; X and Y count in octal, in bit groups too.
TEST_F(Catalogue, DeviceRangesReachTheLastNumberOfEachArea)
{
    addDeviceParam(new DeviceParam{QStringLiteral("bit"), 1024, 0, QStringLiteral("X"), {}});
    addDeviceParam(new DeviceParam{QStringLiteral("bit"), 1024, 0, QStringLiteral("Y"), {}});
    addDeviceParam(new DeviceParam{QStringLiteral("byte"), 16000, 0, QStringLiteral("B"), {}});
    // 1024 points end at octal 1777, which is 1023. K4X1760 starts at 1008 and its 16 bits end
    // exactly there, while K4X2000 already starts at 1024.
    const QList<QPair<const char *, bool>> cases = {
        {"X1777", true}, {"X2000", false}, {"Y1777", true}, {"Y2000", false}, {"K4X1760", true},
        {"K4X2000", false}, {"K1Y1777", true}, {"K2X100", true}, {"B15999", true}, {"B16000", false}};
    for (const auto &c : cases)
        EXPECT_EQ(checkOperandRange(QString::fromUtf8(c.first)), c.second) << c.first;
    clearDeviceParams();
}

TEST(ComparisonMnemonics, SymbolsOfContacts)
{
    // The case of the input does not matter and the symbol comes back in upper case. A mnemonic
    // that is no comparison gives an empty text.
    EXPECT_EQ(comparisonSymbol(QStringLiteral("andd>")), QStringLiteral("D>"));
    EXPECT_TRUE(comparisonSymbol(QStringLiteral("MOV")).isEmpty());
    EXPECT_TRUE(isComparisonMnemonic(QStringLiteral("ld=")));
}

} // namespace

// A range text loses exactly the white space a regular expression's \s matches; the same text given
// pin after pin, or another in between, reads the same each time.
TEST(InstructionParamRange, LosesAsciiWhiteSpaceAndSplitsAtCommas)
{
    // Without Unicode properties \s matches ASCII blanks only, so the no-break space and the em
    // space must stay in the text. The empty and the null string are separate inputs because the
    // result has to keep the difference.
    const QString texts[] = {QStringLiteral("K, H ,D"),
                             QStringLiteral("\tK\n,\vH\f,\rD "),
                             QString::fromUtf8("K\u00a0,H\u2003"),
                             QStringLiteral("K,,D,"),
                             QStringLiteral(" "),
                             QStringLiteral(""),
                             QString()};
    // The inner loop gives the same text twice in a row and the outer one returns to it after all
    // the others, so a result remembered from an earlier parameter would show up as wrong.
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : texts) {
            for (int again = 0; again < 2; ++again) {
                const InstructionParam pin(QStringLiteral("S"), text, QStringLiteral("INT"), QString(),
                                           QStringLiteral("input"));
                const QString expected = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
                EXPECT_EQ(pin.rangeText(), expected) << text.toStdString();
                // Comparing two QStrings treats null and empty as equal, so this difference needs
                // its own check.
                EXPECT_EQ(pin.rangeText().isNull(), expected.isNull()) << text.toStdString();
                // Splitting an empty string would give a list with one empty entry, but an empty
                // range must have no tokens. Empty parts between commas do count: "K,,D," gives
                // four tokens.
                EXPECT_EQ(pin.rangeTokens(), expected.isEmpty() ? QStringList() : expected.split(QLatin1Char(',')))
                    << text.toStdString();
            }
        }
    }
    EXPECT_EQ(InstructionParam(QStringLiteral("S"), QStringLiteral(" K , D "), QStringLiteral("INT"), QString(),
                               QStringLiteral("input"))
                  .rangeTokens(),
              QStringList({QStringLiteral("K"), QStringLiteral("D")}));
}
