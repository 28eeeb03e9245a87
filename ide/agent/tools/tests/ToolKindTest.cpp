/*
 * Pins the table that gives each tool name its kind, and the write test built on the same names.
 * The first test probes odd spellings and names outside the table along with the totals; the
 * second compares the whole table in both directions. A new tool row therefore needs a row here
 * and new totals.
 */
#include <agent/tools/ToolKind.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

TEST(ToolKind, NamesTheirKindAndWriteFlag)
{
    struct Case
    {
        const char *name;
        int kind;
        bool write;
    };
    // Names outside the table read as 0, the default of value(), and are no write tools. That
    // holds for "write" in the wrong case, and for ask_user and plan_substep_reopen, which have no
    // row.
    const Case cases[] = {
        {" Write ", ToolKind::Write, true},  {"write", 0, false},
        {"Create", ToolKind::Write, true},   {"RestoreProjectBackup", ToolKind::Write, true},
        {"EipUnloadEds", ToolKind::Write, true}, {"Upsert", ToolKind::Write, true},
        {"ask_user", 0, false},              {"plan_substep_reopen", 0, false},
        {"Command", ToolKind::Read, false},  {"ReadLints", ToolKind::Lint, false},
        {"findtool", ToolKind::Read, false}, {"Task", ToolKind::Read, false},
        {"Glob", ToolKind::Read, false},     {"NoSuchTool", 0, false},
        {"", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table knows only trimmed names, so the test trims " Write " itself; isWriteTool gets
        // the raw name and must cope with the blanks.
        EXPECT_EQ(ToolRegistry::toolKindTable().value(QString::fromLatin1(c.name).trimmed()), c.kind);
        EXPECT_EQ(ToolRegistry::isWriteTool(QString::fromLatin1(c.name)), c.write);
    }
    EXPECT_EQ(ToolRegistry::toolKindTable().size(), 29);
    int writes = 0;
    // Looks at the Write bit, so a kind that combined it with others would be counted too.
    for (int kind : ToolRegistry::toolKindTable())
        writes += (kind & ToolKind::Write) ? 1 : 0;
    EXPECT_EQ(writes, 9);
}

TEST(ToolKind, EveryRowOfTheKindTable)
{
    // Holds 29 rows: 19 Read, 1 Lint and 9 Write, in line with the totals above.
    const std::pair<const char *, int> rows[] = {
        {"Glob", ToolKind::Read},          {"ListCatalog", ToolKind::Read},     {"ListHmiCatalog", ToolKind::Read},
        {"ListEipEds", ToolKind::Read},    {"SearchEipEds", ToolKind::Read},    {"ReadEipEds", ToolKind::Read},
        {"LookupBlockPins", ToolKind::Read}, {"Read", ToolKind::Read},          {"ReadBackup", ToolKind::Read},
        {"Grep", ToolKind::Read},          {"SearchManual", ToolKind::Read},    {"ReadManual", ToolKind::Read},
        {"ListAttachFolder", ToolKind::Read}, {"ViewAttachImage", ToolKind::Read}, {"CaptureHmiScreen", ToolKind::Read},
        {"SearchAttachDoc", ToolKind::Read}, {"Task", ToolKind::Read},          {"findtool", ToolKind::Read},
        {"Command", ToolKind::Read},       {"ReadLints", ToolKind::Lint},
        {"Write", ToolKind::Write},        {"Upsert", ToolKind::Write},         {"StrReplace", ToolKind::Write},
        {"Rename", ToolKind::Write},       {"Create", ToolKind::Write},         {"Delete", ToolKind::Write},
        {"RestoreProjectBackup", ToolKind::Write}, {"EipImportEds", ToolKind::Write}, {"EipUnloadEds", ToolKind::Write},
    };
    QHash<QString, int> expected;
    for (const auto &[name, kind] : rows)
        expected.insert(name, kind);
    const QHash<QString, int> &table = ToolRegistry::toolKindTable();
    // This direction finds missing rows and wrong kinds. The loop after it finds extra rows, which
    // would otherwise pass unnoticed.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(table.contains(it.key()));
        EXPECT_EQ(table.value(it.key()), it.value());
        EXPECT_EQ(ToolRegistry::isWriteTool(it.key()), it.value() == ToolKind::Write);
    }
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        EXPECT_TRUE(expected.contains(it.key())) << it.key().toStdString() << " has a row nobody expects";
}
