// The records and texts of the instance monitor frame.
#include <project/FBVarMonitorForm.h>

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

// The base ends at the first dot, bracket or caret. An index on the base itself becomes a path
// part of its own, so Arr[3].x gives ARRAY3 and x, while an index further in stays with its
// member, as in arr[2]. A caret leaves no trace, and a bare name has an empty path.
TEST(InstanceMonitor, OperandsNameTheirBaseAndMemberPath)
{
    struct Case
    {
        const char *operand;
        const char *base;
        QStringList path;
    };
    const Case cases[] = {
        {"Axis.pos", "Axis", {"pos"}},
        {"Arr[3].x", "Arr", {"ARRAY3", "x"}},
        {"Arr[3]", "Arr", {"ARRAY3"}},
        {"MOTOR", "MOTOR", {}},
        {"p^.speed", "p", {"speed"}},
        {"Line.arr[2].x", "Line", {"arr[2]", "x"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FBVarMonitorForm::baseNameOf(c.operand), c.base) << c.operand;
        EXPECT_EQ(FBVarMonitorForm::memberPathOf(c.operand), c.path) << c.operand;
    }
}

TEST(InstanceMonitor, WriteRecordCarriesThePathAndEachVariable)
{
    std::vector<PLC_VAR_PTR> vars;
    for (int i = 0; i < 3; ++i) {
        auto var = std::make_shared<PLC_Var>(nullptr, QStringLiteral("v%1").arg(i), PLC_DataType(8));
        var->setId(i + 1);
        var->setValueBytes(QByteArray(1, char(0x10 + i)) + QByteArray(1, '\0'));
        vars.push_back(var);
    }
    // Numbers are 16 bits wide with the high byte first: the count 2, the ids 7 and 9, then one
    // group for each variable. For v1 that is its id 0002, then 0002, then its two value bytes 11
    // 00 in the order in which they were set.
    EXPECT_EQ(FBVarMonitorForm::fbValueWriteRecord({7, 9}, vars).toHex(),
              QByteArray("0002" "0007" "0009" "000100021000" "000200021100" "000300021200"));
    // Without a selected call path the record has the count 0 and no ids.
    EXPECT_EQ(FBVarMonitorForm::fbValueWriteRecord({}, {vars.at(0)}).toHex(), QByteArray("0000000100021000"));
}

TEST(InstanceMonitor, StepOutTargetsFollowTheCallers)
{
    struct Case
    {
        const char *callers;
        bool steps;
        const char *outer;
        const char *caller;
    };
    // The last name is the caller and everything before it the outer path. Main alone therefore
    // still steps out, with an empty outer path, whereas SubFun_1 alone gives false and leaves
    // both texts empty.
    const Case cases[] = {
        {"Main", true, "", "Main"},
        {"Main > Line1", true, "Main", "Line1"},
        {"Main > Line1 > Cell2", true, "Main > Line1", "Cell2"},
        {"SubFun_1", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case &c : cases) {
        QString outer, caller;
        EXPECT_EQ(FBVarMonitorForm::stepOutCaller(c.callers, &outer, &caller), c.steps) << c.callers;
        EXPECT_EQ(outer, c.outer) << c.callers;
        EXPECT_EQ(caller, c.caller) << c.callers;
    }
}
