#include <quillon/ILTextTable.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Keys that share a prefix, differ only past the first eight bytes or in length, and the empty
// text: each keeps its own value through the table's growth, and a key seen before is not
// added again.
TEST(ILTextTable, KeepsEachKeyThroughGrowth)
{
    QStringList keys = {QString(), QStringLiteral("L"), QStringLiteral("PLC1/Main0_labels@1"),
                        QStringLiteral("PLC1/Main0_labels@1 "), QStringLiteral("PLC1/Main0_labels@10")};
    for (int i = 0; i < 3000; ++i)
        keys << QStringLiteral("MOV K%1 D%2").arg(i).arg(i % 7);
    ILTextTable<int> table;
    for (int i = 0; i < keys.size(); ++i) {
        bool added = false;
        table.insert(keys.at(i), &added) = i;
        ASSERT_TRUE(added) << keys.at(i).toStdString();
    }
    EXPECT_EQ(table.size(), std::size_t(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        const int *value = table.find(keys.at(i));
        ASSERT_NE(value, nullptr) << keys.at(i).toStdString();
        EXPECT_EQ(*value, i);
        bool added = true;
        EXPECT_EQ(table.insert(keys.at(i), &added), i);
        EXPECT_FALSE(added);
    }
    EXPECT_EQ(table.find(QStringLiteral("PLC1/Main0_labels@2")), nullptr);
    EXPECT_EQ(table.find(QStringLiteral("MOV K1 D2")), nullptr);
    table.clear();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.find(keys.at(2)), nullptr);
}

// Keys added as copies outlive their text, across the table's blocks; a copy of the table finds
// them too, and what either adds afterwards stays its own.
TEST(ILTextTable, KeepsCopiedKeysAfterTheirTextGoes)
{
    ILTextTable<int> table;
    const int count = 2000;   // more characters than one block holds
    for (int i = 0; i < count; ++i) {
        bool added = false;
        table.insertCopy(QStringLiteral("D%1").arg(i), &added) = i;
        ASSERT_TRUE(added);
    }
    ILTextTable<int> copy(table);
    bool added = false;
    copy.insertCopy(QStringLiteral("only in the copy"), &added) = -1;
    table.insertCopy(QStringLiteral("only in the table"), &added) = -2;
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("D%1").arg(i);
        ASSERT_NE(table.find(key), nullptr) << i;
        EXPECT_EQ(*table.find(key), i);
        ASSERT_NE(copy.find(key), nullptr) << i;
        EXPECT_EQ(*copy.find(key), i);
    }
    EXPECT_EQ(*copy.find(QStringLiteral("only in the copy")), -1);
    EXPECT_EQ(copy.find(QStringLiteral("only in the table")), nullptr);
    EXPECT_EQ(*table.find(QStringLiteral("only in the table")), -2);
    EXPECT_EQ(table.find(QStringLiteral("only in the copy")), nullptr);
}
