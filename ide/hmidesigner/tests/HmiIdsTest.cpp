#include <hmidesigner/HmiIds.h>

#include <QStringList>

#include <gtest/gtest.h>

TEST(HmiIds, ValidIdsAreLettersDigitsAndUnderscores)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {{"Main", true},   {"Main_2", true}, {"Pumpe_Öl", true}, {"画面1", true}, {"", false},
                 {"Main 2", false}, {"Main-2", false}, {" Main", false}, {"a.b", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isValidHmiId(QString::fromUtf8(c.id)), c.valid) << c.id;
}

TEST(HmiIds, FreshIdsSkipUsedOnesWithoutRegardToCase)
{
    const QStringList used = {QStringLiteral("Tag"), QStringLiteral("TAG_2")};
    auto inUse = [&used](const QString &id) { return used.contains(id, Qt::CaseInsensitive); };
    EXPECT_EQ(hmiFreshId(QString(), QStringLiteral("Tag"), inUse), QStringLiteral("Tag_3"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("Pump"), QStringLiteral("Tag"), inUse), QStringLiteral("Pump"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("a b"), QStringLiteral("Tag"), inUse), QStringLiteral("Tag_3"));
    EXPECT_EQ(hmiFreshId(QStringLiteral("x-y"), QStringLiteral("Alarm"), inUse), QStringLiteral("Alarm"));
}

TEST(HmiIds, BuiltinSceneTypesStartWithScene)
{
    EXPECT_TRUE(isBuiltinSceneType(QStringLiteral(" scene_pump")));
    EXPECT_FALSE(isBuiltinSceneType(QStringLiteral("Scene")));
}
