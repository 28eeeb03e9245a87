// A name the assistant's declarations bring, judged against the PLC's variables and the user variable tabs.
#include <variables/doc/UserVarTable.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PlcHostServices.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <memory>

namespace K = PLC_TypeKind;

// The table runs each symbol through classifyUserVarName and checks both the verdict and the exact
// message: 0 for a name not found or empty, 1 for a known name of the same type, 2 for a known
// name of another type.
TEST(UserVarName, ANameIsNewKnownOrTakenByAnotherType)
{
    // An empty notifier keeps the test independent of any host window.
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    auto plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
    plc->name = "PLC_1";
    auto level = std::make_shared<PLC_Var>(plc.get(), "Level", PLC_DataType(K::Int));
    level->setAddress("D300");
    plc->globalVars.push_back(level);
    const PLC_DataType intType(K::Int), boolType(K::Bool), dintType(K::Dint);
    // The padded names " Motors " and " Motor " are deliberate: the cases expect them to match and
    // to be reported trimmed. "Odd" stands in both tabs, first with an invalid type.
    const std::vector<UserVarTab> tabs{
        {" Motors ", {{"Odd", "D20", PLC_DataType::invalid(), false, false, {}, {}}, {" Motor ", "D21", intType, false, false, {}, {}}}},
        {"Spares", {{"Odd", "D22", boolType, false, false, {}, {}}}},
    };
    const struct {
        const char *symbol;
        PLC_DataType type;
        int verdict;
        const char *message;
    } cases[] = {
        {"Pump", intType, 0, ""},
        {"", intType, 0, ""},
        {"Level", intType, 1, ""},
        {"Level", boolType, 2,
         "Variable 'Level' already exists as INT, but the write requested BOOL. Use the existing variable or choose a "
         "different name."},
        {"motor.Speed", intType, 1, ""},
        {"MOTOR[2]", dintType, 2,
         "Variable 'MOTOR' already exists as INT (in tab 'Motors'), but the write requested DINT. Use the existing "
         "variable or choose a different name."},
        // A row whose type cannot be read stands for nothing: the next tab's row of that name answers.
        {"odd^", boolType, 1, ""},
        {"Odd", intType, 2,
         "Variable 'Odd' already exists as BOOL (in tab 'Spares'), but the write requested INT. Use the existing "
         "variable or choose a different name."},
    };
    for (const auto &c : cases) {
        // Starting from "stale" proves that verdicts 0 and 1 clear the message rather than leave
        // it alone.
        QString message = "stale";
        EXPECT_EQ(classifyUserVarName(plc.get(), tabs, c.symbol, c.type, &message), c.verdict) << c.symbol;
        EXPECT_EQ(message.toStdString(), c.message) << c.symbol;
    }
    QString message;
    EXPECT_EQ(classifyUserVarName(nullptr, tabs, "Level", boolType, &message), 0) << "no PLC: the tabs alone";
    // The PLC is destroyed while the silent notifier is still installed.
    plc.reset();
    PlcHostServices::reset();
}
