#include <plcmodel/PLC.h>

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <random>

namespace {

class PlcVariables : public ::testing::Test
{
protected:
    PlcVariables()
    {
        PlcHostServices::setNotifier([](const QString &, const QString &) {});  // no description needed
        plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
        plc->name = "PLC_1";
    }
    ~PlcVariables() override { PlcHostServices::reset(); }

    PLC_VAR_PTR global(const QString &name, qint32 kind, const QString &address = QString())
    {
        PLC_VAR_PTR var = plc->findOrAddTypedVar(name, PLC_DataType(kind));
        if (!address.isEmpty())
            var->setAddress(address);
        return var;
    }

    static PLC_DataType motorType()
    {
        return PLC_DataType("MotorData", PLC_NamedTypeList{{"On", PLC_DataType(PLC_TypeKind::Bool)},
                                                           {"Speed", PLC_DataType(PLC_TypeKind::Int)}},
                            PLC_TypeKind::Struct, true);
    }

    // The first variable whose name the operand compares equal to, one by one in the order of the lists.
    PLC_VAR_PTR scanFor(const QString &operand) const
    {
        const QString wanted = qualifyName(operand, plc->name);
        for (const auto *list : {&plc->systemVars, &plc->globalVars, &plc->remoteVars}) {
            for (const PLC_VAR_PTR &var : *list) {
                if (var && operandsEqual(qualifyName(var->name(), plc->name), wanted))
                    return var;
            }
        }
        return nullptr;
    }

    PLC_VAR_PTR pushGlobal(const QString &name)
    {
        auto var = std::make_shared<PLC_Var>(plc.get(), name, PLC_DataType(PLC_TypeKind::Int));
        plc->globalVars.push_back(var);
        return var;
    }

    std::unique_ptr<PLC> plc;
};

} // namespace

TEST_F(PlcVariables, ALookupAnswersAsTheComparisonOfEveryName)
{
    struct Case
    {
        const char *name;
        const char *operand;
        bool same;
    };
    const Case cases[] = {
        {"v0_1", "V0_1", true},     {"v0_1", "v0_2", false},   {"v0_1", "v0_10", false}, {"V1", "v1", true},
        {"V1", "V01", false},       {"Z3", "z3", true},        {"Z3", "Z03", false},     {"val1", "VAL1", true},
        {"val1", "val01", false},   {"vz", "VZ", true},        {"v", "vv", false},       {"M1", "M01", true},
        {"X10", "x010", true},      {"X10", "X8", false},      {"D0Z1", "d00z1", true},  {"D0V1", "D0V2", true},
        {"K4M0", "k4m00", true},    {"KV1", "kv1", true},      {"KV1", "KV01", false},   {"K1", "K01", true},
        {"1abc", "1ABC", true},     {"1abc", "01abc", false},  {"abc", "ABC", true},     {"abc", "abd", false},
        {"v0_1", "PLC_1::V0_1", true}, {"v0_1", "PLC_2::v0_1", false}, {"Vä1", "VÄ1", true}, {"Vä1", "Vä01", false},
    };
    const PLC_DataType any(PLC_TypeKind::Wildcard);
    for (const Case &c : cases) {
        plc->globalVars.clear();
        const PLC_VAR_PTR var = pushGlobal(c.name);
        EXPECT_EQ(scanFor(c.operand) == var, c.same) << c.name << " / " << c.operand;
        EXPECT_EQ(plc->lookupVar(c.operand, any) == var, c.same) << c.name << " / " << c.operand;
        EXPECT_EQ(plc->findOrAddTypedVar(c.operand, var->dataType()) == var, c.same) << c.name << " / " << c.operand;
    }

    // Names and operands drawn from the letters that change how a number is read.
    std::mt19937 random(20240611);
    const QString letters = QStringLiteral("vVzZxXyYkKmMdDsS_a0127890");
    const auto draw = [&] {
        QString text;
        const int length = 1 + int(random() % 6);
        for (int i = 0; i < length; ++i)
            text += letters.at(int(random() % letters.size()));
        switch (random() % 8) {
        case 0: return QStringLiteral("PLC_1::") + text;
        case 1: return QStringLiteral("PLC_2::") + text;
        case 2: return text + QStringLiteral(".1");
        default: return text;
        }
    };
    plc->globalVars.clear();
    std::vector<QString> names;
    for (int i = 0; i < 400; ++i) {
        names.push_back(draw());
        pushGlobal(names.back());
    }
    int found = 0;
    for (int i = 0; i < 6000; ++i) {
        QString operand = draw();
        if (i % 2) {  // a name of the PLC in other letter case or with a leading zero
            operand = names[random() % names.size()];
            operand = random() % 2 ? operand.toLower() : operand.toUpper();
            const int digit = operand.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
            if (digit >= 0 && random() % 2)
                operand.insert(digit, QLatin1Char('0'));
        }
        const PLC_VAR_PTR expected = scanFor(operand);
        const PLC_VAR_PTR looked = plc->lookupVar(operand, any);
        if (expected) {
            ++found;
            EXPECT_EQ(looked, expected) << operand.toStdString();
            if (std::find(plc->globalVars.begin(), plc->globalVars.end(), expected) != plc->globalVars.end()) {
                EXPECT_EQ(plc->findOrAddTypedVar(operand, expected->dataType()), expected) << operand.toStdString();
            }
        } else if (!operand.contains(QLatin1Char('.'))) {
            EXPECT_EQ(looked, nullptr) << operand.toStdString();
        }
    }
    EXPECT_GT(found, 1500);
}

TEST_F(PlcVariables, AGlobalLookupFollowsEveryChangeOfTheList)
{
    const PLC_DataType boolType(PLC_TypeKind::Bool);
    const PLC_VAR_PTR motor = plc->findOrAddTypedVar("Motor", boolType);
    ASSERT_EQ(plc->findOrAddTypedVar("MOTOR", boolType), motor);

    motor->setName("Pump");
    EXPECT_EQ(plc->findOrAddTypedVar("pump", boolType), motor);
    EXPECT_NE(plc->findOrAddTypedVar("Motor", boolType), motor);

    const PLC_VAR_PTR pushed = std::make_shared<PLC_Var>(plc.get(), "Valve", boolType);
    plc->globalVars.push_back(pushed);
    EXPECT_EQ(plc->findOrAddTypedVar("valve", boolType), pushed);

    PLC_Var renamedCopy(*pushed);
    renamedCopy.setName("Gate");
    *pushed = renamedCopy;
    EXPECT_EQ(plc->findOrAddTypedVar("GATE", boolType), pushed);

    ASSERT_TRUE(plc->removeVar(motor));
    EXPECT_NE(plc->findOrAddTypedVar("Pump", boolType), motor);

    plc->globalVars = {pushed};
    EXPECT_EQ(plc->globalVars.size(), 1u);
    const PLC_VAR_PTR x10 = plc->findOrAddBitVar("X010");
    EXPECT_EQ(plc->findOrAddBitVar("PLC_1::X10"), x10);
    EXPECT_EQ(plc->globalVars.size(), 2u);
}

TEST_F(PlcVariables, FindVarSearchesSystemThenGlobalThenRemoteVariables)
{
    EXPECT_EQ(plc->findVar("run", false), plc->runVar);
    EXPECT_EQ(plc->findVar("sm0", true), plc->runVar);
    EXPECT_EQ(plc->findVar("sm0", false), nullptr);
    EXPECT_EQ(plc->findVar("", true), nullptr);

    const PLC_VAR_PTR speed = global("Speed", PLC_TypeKind::Int, "D100");
    auto remote = std::make_shared<PLC_Var>(plc.get(), "Level", PLC_DataType(PLC_TypeKind::Int));
    plc->remoteVars.push_back(remote);
    EXPECT_EQ(plc->findVar("SPEED", false), speed);
    EXPECT_EQ(plc->findVar("d100", true), speed);
    EXPECT_EQ(plc->findVar("level", false), remote);
}

TEST_F(PlcVariables, ScopedNamesMatchTheirOwnPlcOnly)
{
    const PLC_VAR_PTR speed = global("Speed", PLC_TypeKind::Int);
    const PLC_DataType intType(PLC_TypeKind::Int);
    EXPECT_EQ(plc->lookupVar("PLC_1::speed", intType), speed);
    EXPECT_EQ(plc->lookupVar("speed", PLC_DataType(PLC_TypeKind::Wildcard)), speed);
    EXPECT_EQ(plc->lookupVar("PLC_2::Speed", intType), nullptr);
    EXPECT_EQ(plc->lookupVar("", intType), nullptr);
    EXPECT_EQ(plc->findOrAddTypedVar("PLC_1::SPEED", intType), speed);
    EXPECT_EQ(plc->globalVars.size(), 1u);

    const PLC_VAR_PTR level = global("Level", PLC_TypeKind::Int, "D7");
    EXPECT_EQ(plc->findScopedVar("d7", intType), level);  // by its address
    EXPECT_EQ(plc->findScopedVar("Level", intType), nullptr);
    EXPECT_EQ(plc->varDisplayName("PLC_1::D7", intType), "Level");
    EXPECT_EQ(plc->varDisplayName("D8", intType), "D8");
    EXPECT_TRUE(plc->varDisplayName("", intType).isEmpty());
}

TEST_F(PlcVariables, MemberAccessDerivesAVariableAtTheMembersAddress)
{
    PLC_VAR_PTR motor = plc->findOrAddTypedVar("Motor", motorType());
    motor->setAddress("D100");
    const PLC_DataType any(PLC_TypeKind::Wildcard);

    const PLC_VAR_PTR speed = plc->lookupVar("Motor.Speed", any);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->name(), "Motor.Speed");
    EXPECT_EQ(speed->address(), "D101");
    EXPECT_EQ(speed->typeKind(), PLC_TypeKind::Int);
    EXPECT_NE(plc->lookupVar("Motor.Speed", any), speed);  // made afresh, kept nowhere
    EXPECT_EQ(plc->globalVars.size(), 1u);
    EXPECT_EQ(plc->lookupVar("Motor.On", any)->address(), "D100.0");
    EXPECT_EQ(plc->lookupVar("Motor.Missing", any), nullptr);
    EXPECT_EQ(plc->lookupVar("Motor.Speed", PLC_DataType(PLC_TypeKind::String)), nullptr);

    plc->findOrAddTypedVar("Floating", motorType());  // no address: nowhere to derive from
    EXPECT_EQ(plc->lookupVar("Floating.Speed", any), nullptr);
}

TEST_F(PlcVariables, FindOrAddMakesSymbolsOnlyAndReusesThem)
{
    const PLC_DataType intType(PLC_TypeKind::Int);
    for (const char *text : {"D100", "K5", "'abc'", "M3", "D1.2", "T4", "K2Y0", "D0Z1", "H1F", "1.5E3"})
        EXPECT_EQ(plc->findOrAddVar(text, intType), nullptr) << text;
    const PLC_VAR_PTR speed = plc->findOrAddVar("Speed", intType);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(plc->findOrAddVar("speed", intType), speed);
    const PLC_VAR_PTR real = plc->findOrAddVar("Speed", PLC_DataType(PLC_TypeKind::Real));
    EXPECT_NE(real, speed);
    EXPECT_EQ(plc->globalVarNames(), QStringList({"Speed", "Speed"}));

    EXPECT_EQ(plc->findOrAddTypedVar("", intType), nullptr);
    EXPECT_EQ(plc->findOrAddTypedVar("Level", intType)->kind(), PLC_VarKind::Static);
    const PLC_VAR_PTR kn = plc->findOrAddKnVar("Group");
    EXPECT_EQ(kn->typeKind(), PLC_TypeKind::Kn);
    EXPECT_EQ(plc->findOrAddKnVar("PLC_1::group"), kn);
    const PLC_VAR_PTR constant = plc->findOrAddConstVar("Limit");
    EXPECT_EQ(constant->typeKind(), PLC_TypeKind::Const);
    EXPECT_EQ(plc->findOrAddConstVar("Limit"), constant);
    EXPECT_EQ(plc->findOrAddVarOfKind("Level", PLC_DataType(PLC_TypeKind::Int))->kind(), PLC_VarKind::Static);
}

TEST_F(PlcVariables, BitVariablesDropLeadingZerosAndTheirOwnScope)
{
    const PLC_VAR_PTR x10 = plc->findOrAddBitVar("PLC_1::X010");
    ASSERT_NE(x10, nullptr);
    EXPECT_EQ(x10->name(), "X10");
    EXPECT_EQ(x10->typeKind(), PLC_TypeKind::Bool);
    EXPECT_EQ(plc->findOrAddBitVar("X010"), x10);
    EXPECT_EQ(plc->findOrAddBitVar("X10"), x10);
    EXPECT_EQ(plc->findOrAddBitVar("PLC_2::M7")->name(), "PLC_2::M7");
    EXPECT_EQ(plc->findOrAddBitVar("7M"), nullptr);
    EXPECT_EQ(plc->globalVars.size(), 2u);
    // Each is read and written at its own device address, not at the first bit of the memory.
    struct Case
    {
        PLC_VAR_PTR var;
        const char *address;
        const char *area;
        int number;
    };
    const Case cases[] = {
        {x10, "X10", "X", 8},
        {plc->findOrAddBitVar("SM2"), "SM2", "SM", 2},
        {plc->findOrAddBitVar("PLC_2::M7"), "M7", "M", 7},
        {plc->findOrAddKnVar("K2M8"), "K2M8", "M", 8},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.var) << c.address;
        EXPECT_EQ(c.var->address(), c.address);
        EXPECT_EQ(c.var->areaLetters(), c.area) << c.address;
        EXPECT_EQ(c.var->addressNumber(), c.number) << c.address;
    }
}

TEST_F(PlcVariables, OperandVariablesLiveForOneBuild)
{
    const PLC_DataType wordType(PLC_TypeKind::Word);
    const PLC_VAR_PTR d5 = plc->findOrAddOperandVar("D5", wordType, "D5");
    EXPECT_EQ(d5->areaLetters(), "D");
    EXPECT_EQ(d5->addressNumber(), 5);
    EXPECT_EQ(plc->findOrAddOperandVar("PLC_1::D5", wordType, "D5"), d5);
    EXPECT_EQ(plc->findOperandVar("D5", wordType), d5);
    EXPECT_EQ(plc->findOperandVar("D5", PLC_DataType(PLC_TypeKind::Int)), nullptr);
    EXPECT_EQ(plc->findOperandVar("", wordType), nullptr);
    EXPECT_TRUE(plc->globalVars.empty());
    plc->resetBuildState();
    EXPECT_EQ(plc->findOperandVar("D5", wordType), nullptr);
}

TEST_F(PlcVariables, RemovingKeepsSystemVariablesAndTheOrder)
{
    const PLC_VAR_PTR a = global("A", PLC_TypeKind::Int);
    const PLC_VAR_PTR b = global("B", PLC_TypeKind::Int);
    const PLC_VAR_PTR c = global("C", PLC_TypeKind::Int);
    EXPECT_TRUE(plc->removeVar(b));
    EXPECT_EQ(plc->globalVarNames(), QStringList({"A", "C"}));
    EXPECT_TRUE(plc->removeVar(plc->runVar));
    EXPECT_EQ(plc->systemVars.size(), 10u);
    EXPECT_TRUE(plc->removeVar(nullptr));
    PLC other(nullptr, "Fam", "None", 1);
    EXPECT_FALSE(plc->removeVar(other.findOrAddTypedVar("A", PLC_DataType(PLC_TypeKind::Int))));
    EXPECT_FALSE(plc->removeVar(b));
    EXPECT_EQ(plc->globalVars.size(), 2u);
    (void)a;
    (void)c;
}

TEST_F(PlcVariables, RemoteUsageMarksCombineReadsAndWrites)
{
    auto remote = std::make_shared<PLC_Var>(plc.get(), "PLC_2::Level", PLC_DataType(PLC_TypeKind::Int));
    plc->remoteVars.push_back(remote);
    struct Case { std::vector<int> attributes; int mark; };
    const Case cases[] = {
        {{0, 0}, 0},       {{0, 1}, 2},    {{1, 0}, 2},  {{7}, 1},
        {{2}, 2},          {{1, 1}, 1},    {{3}, 255},   {{0, 3, 4, 6}, 0},
    };
    for (const Case &c : cases) {
        plc->resetBuildState();
        EXPECT_EQ(remote->kind(), 255);
        for (int attribute : c.attributes)
            plc->markRemoteUsage(remote, attribute);
        EXPECT_EQ(remote->kind(), c.mark) << c.attributes.size() << " attributes, first " << c.attributes.front();
    }
    plc->markRemoteUsage(nullptr, 1);  // nothing to mark
}
