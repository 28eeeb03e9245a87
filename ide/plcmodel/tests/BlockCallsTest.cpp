/*
 * Checks that calls of one block instance merge into a single entry, and that a member name is
 * resolved through that entry to an address.
 */
#include <PrintQt.h>
#include <plcmodel/BlockCalls.h>

#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <gtest/gtest.h>

namespace {

TEST(BlockCalls, OneEntryPerInstanceWithItsMembers)
{
    userfunbase block(QStringLiteral("Motor"), QStringLiteral("FB/Motor"), 3);
    auto run = std::make_shared<PLC_Var>(nullptr, QStringLiteral("Run"), PLC_TypeKind::Bool);
    run->setId(2);
    block.setVariables({run});
    auto info = std::make_shared<userFunInfo>();
    info->callIndex = 5;

    QList<BlockCall> calls;
    // The name is trimmed and compared in any case, so M1 joins m1 and supplies the info it
    // lacked. A null block or a blank name adds nothing.
    addBlockCall(calls, makeBlockCall(QStringLiteral(" m1 "), &block, nullptr));
    addBlockCall(calls, makeBlockCall(QStringLiteral("M1"), &block, info));
    addBlockCall(calls, makeBlockCall(QStringLiteral("m2"), nullptr, info));
    addBlockCall(calls, makeBlockCall(QStringLiteral("  "), &block, info));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().instanceName, QStringLiteral("m1"));
    EXPECT_EQ(calls.first().info, info);

    PLC_DataType type;
    QString address;
    EXPECT_EQ(resolveFbMemberAddress(QStringLiteral("m1.run"), calls, type, address, nullptr), 1);
    // Call index 5, then the variable's id 2.
    EXPECT_EQ(address, QStringLiteral("@5.2"));
}

} // namespace
