/*
 * Checks that default construction numbers breakpoints in sequence while copying keeps the number,
 * and that the type can be found by name once registered.
 */
#include <frames/BreakpointEntry.h>

#include <QMetaType>

#include <gtest/gtest.h>

namespace {

TEST(BreakpointEntry, IdsCountUpAndCopiesAreTheSameBreakpoint)
{
    const BreakpointEntry first;
    const BreakpointEntry second;
    EXPECT_EQ(second.id, first.id + 1);
    const BreakpointEntry copy = second;
    EXPECT_EQ(copy.id, second.id);
    // If second has id 6, its copy also has 6 and this one gets 7, so copying used up no number.
    BreakpointEntry filled;
    filled.line = second.line;
    filled.plcName = second.plcName;
    EXPECT_EQ(filled.id, second.id + 1) << "a field-by-field copy keeps its own id";

    EXPECT_EQ(first.line, -1);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.hitCount, 0);
    EXPECT_EQ(first.conditionOperator, 0);
    EXPECT_FALSE(first.atProgramEnd);
    EXPECT_EQ(first.frame, nullptr);
    EXPECT_TRUE(first.leftPath.isEmpty() && first.rightPath.isEmpty());

    // Must precede the lookups, which give UnknownType for an unregistered name.
    BreakpointEntry::registerMetaTypes();
    EXPECT_NE(QMetaType::type("BreakpointEntry"), int(QMetaType::UnknownType));
    EXPECT_NE(QMetaType::type("QList<BreakpointEntry>"), int(QMetaType::UnknownType));
}

} // namespace
