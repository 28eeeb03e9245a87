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
        EXPECT_EQ(ToolRegistry::toolKindTable().value(QString::fromLatin1(c.name).trimmed()), c.kind);
        EXPECT_EQ(ToolRegistry::isWriteTool(QString::fromLatin1(c.name)), c.write);
    }
    EXPECT_EQ(ToolRegistry::toolKindTable().size(), 29);
    int writes = 0;
    for (int kind : ToolRegistry::toolKindTable())
        writes += (kind & ToolKind::Write) ? 1 : 0;
    EXPECT_EQ(writes, 9);
}
