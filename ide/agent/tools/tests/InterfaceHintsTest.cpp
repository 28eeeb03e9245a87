/*
 * Checks how failing lint results gain the pins and fields of the blocks and structs their source
 * uses, and how user types are described and locked. The fixture fills a PLC with the block
 * FB_Pump and the struct Recipe, then installs a project finder that answers only while mainWindow
 * is active. The tests hand made-up lint results to AgentV2Util, which reaches the project through
 * that finder, so activating otherWindow or clearing openProject takes the project away.
 */
#include "ProjectToolsFixture.h"

#include <agent/AgentV2Util.h>
#include <agent/tools/project/InterfaceHints.h>
#include <agent/tools/project/UserTypeSnapshots.h>
#include <frames/AiFrameAccess.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <project/ProjectMag.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QWidget>

namespace {

const QString kAdvice =
    "Use interface_hints for correct CALL pins / struct fields; do NOT Read FB/FC files for pins.";

// The line counts from 1 in the linted source; 0 leaves only the message to go by.
QJsonObject diagnostic(const QString &message, int line, const QString &severity = "error")
{
    return QJsonObject{{"severity", severity}, {"message", message}, {"line", line}};
}

// The project is the one of the active main window, as the IDE's finder gives it.
class InterfaceHints : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        addTextBlock(plc->getFBs(), "FB_Pump", "st",
                     "FUNCTION_BLOCK FB_Pump\nVAR_INPUT\n    run : BOOL;\nEND_VAR\nEND_FUNCTION_BLOCK");
        // The path names only the form. The type's own name comes from the TYPE declaration in the
        // content, and later tests find it under GLOBAL/UserStructForm/Recipe.
        ASSERT_TRUE(call("Write", {{"path", "GLOBAL/UserStructForm"},
                                   {"content", "TYPE Recipe : STRUCT\n    speed : INT;\n    name : STRING;\nEND_STRUCT "
                                               "END_TYPE"}})
                        .value("ok")
                        .toBool());
        openProject = project.get();
        // The lambda reads openProject and the active window at each call, so a test can change
        // the answer without installing a new finder.
        ToolContext::setProjectFinder([this](const QObject *) -> ProjectMag * {
            return QApplication::activeWindow() == &mainWindow ? openProject : nullptr;
        });
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
    }
    void TearDown() override
    {
        // Cleared first, since the installed lambda points into this fixture and must not be
        // called once it is gone.
        ToolContext::setProjectFinder({});
        ProjectToolsFixture::TearDown();
    }

    // ok stays true: it is lint_clean being false that marks the result as failing.
    static QJsonObject failing(const QString &content, const QJsonArray &diagnostics)
    {
        return QJsonObject{{"ok", true}, {"lint_clean", false}, {"content", content}, {"diagnostics", diagnostics}};
    }
    // Reduces the hints to sorted kind:name strings such as fb:TON, so a comparison does not
    // depend on their order. A result without interface_hints gives an empty list.
    static QStringList hintKeys(const QJsonObject &result)
    {
        QStringList keys;
        for (const QJsonValue &hint : result.value("interface_hints").toArray())
            keys << hint.toObject().value("kind").toString() + ":" + hint.toObject().value("name").toString();
        keys.sort();
        return keys;
    }

    QWidget mainWindow;
    QWidget otherWindow;
    // Not owned. It points at the fixture's project, and a test sets it to null to act as if none
    // were open.
    ProjectMag *openProject = nullptr;
};

const QString kCaller = "FUNCTION_BLOCK Caller\n"
                        "VAR\n"
                        "    pump : FB_Pump;\n"
                        "    mixer : fb_Mixer;\n"
                        "    r : Recipe;\n"
                        "    t : TON;\n"
                        "END_VAR\n"
                        "r.speedx := 1;\n"
                        "t(IN := TRUE, PTT := T#1s);\n"
                        "END_FUNCTION_BLOCK";

// Hints come from three places: the FB_ declarations in the source, a block name in the message,
// and the variable used on the reported line. The last needs an error, a line inside the source
// and a message about a member or a pin.
TEST_F(InterfaceHints, FailingLintGetsBlockAndStructHints)
{
    struct Case
    {
        const char *name;
        QJsonObject result;
        QStringList keys;
    };
    const Case cases[] = {
        {"warnings only: the FB_ declarations, any case, that the project has",
         failing(kCaller, {diagnostic("struct member speedx not found", 8, "warning")}), {"fb:FB_Pump"}},
        {"no lint_clean counts as clean", QJsonObject{{"content", kCaller}, {"diagnostics", QJsonArray{}}}, {}},
        {"a block named after \"in call to\", any case",
         failing("", {diagnostic("Unknown pin IN CALL TO TON here", 0)}), {"fb:TON"}},
        {"a block named after 调用", failing("", {diagnostic("调用TOF 时参数错误", 0)}), {"fb:TOF"}},
        {"a one-character name after the words is not taken", failing("", {diagnostic("in call to T", 0)}), {}},
        {"a member diagnostic on a line of a struct variable",
         failing(kCaller, {diagnostic("struct member speedx not found", 8)}), {"fb:FB_Pump", "struct:Recipe"}},
        {"a blank severity counts as an error",
         failing(kCaller, {diagnostic("struct member speedx not found", 8, "")}), {"fb:FB_Pump", "struct:Recipe"}},
        {"a pin diagnostic on a call of a standard block instance",
         failing(kCaller, {diagnostic("input parameter not found: PTT", 9)}), {"fb:FB_Pump", "fb:TON"}},
        {"line 0 uses the message only", failing(kCaller, {diagnostic("struct member speedx not found", 0)}),
         {"fb:FB_Pump"}},
        {"a line past the end uses the message only",
         failing(kCaller, {diagnostic("struct member speedx not found", 11)}), {"fb:FB_Pump"}},
        {"a member diagnostic that is no member or pin message",
         failing(kCaller, {diagnostic("syntax error", 8)}), {"fb:FB_Pump"}},
        {"with only variables the source begins with an empty line",
         QJsonObject{{"lint_clean", false},
                     {"variables", "r : Recipe;\nr.speedx := 1;"},
                     {"diagnostics", QJsonArray{diagnostic("结构体成员 speedx 不存在", 3)}}},
         {"struct:Recipe"}},
    };
    for (const Case &c : cases) {
        // addInterfaceHints changes its argument in place, while the table is const.
        QJsonObject result = c.result;
        AgentV2Util::addInterfaceHints(result);
        EXPECT_EQ(hintKeys(result), c.keys) << c.name;
        // fix_hint appears exactly when there are hints, so an empty key list must leave it out.
        EXPECT_EQ(result.contains("fix_hint"), !c.keys.isEmpty()) << c.name;
    }
}

TEST_F(InterfaceHints, HintsCarryTheLookUpAndTheTypeDefinition)
{
    QJsonObject result = failing(kCaller, {diagnostic("struct member speedx not found", 8),
                                           diagnostic("input parameter not found: PTT", 9)});
    // The outer spaces show that an existing fix_hint is trimmed before the advice follows it
    // after one space.
    result.insert("fix_hint", "  Fix the member.  ");
    AgentV2Util::addInterfaceHints(result);
    QHash<QString, QJsonObject> hints;
    const QJsonArray list = result.value("interface_hints").toArray();
    for (const QJsonValue &hint : list)
        hints.insert(hint.toObject().value("name").toString(), hint.toObject());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.last().toObject().value("kind").toString(), "struct") << "block hints come first";
    EXPECT_EQ(hints.value("FB_Pump").value("path").toString(), "PLC_0/FB/FB_Pump");
    EXPECT_EQ(hints.value("TON").value("call_template").toString(), "TON");
    // The four pins of the standard timer are IN, PT, Q and ET. Being no block of the project, it
    // has no path.
    EXPECT_EQ(hints.value("TON").value("pins").toArray().size(), 4);
    EXPECT_FALSE(hints.value("TON").contains("path"));
    EXPECT_EQ(hints.value("Recipe").value("fields").toArray().size(), 2);
    EXPECT_EQ(hints.value("Recipe").value("fields").toArray().first().toObject().value("name").toString(), "speed");
    EXPECT_EQ(result.value("fix_hint").toString(), "Fix the member. " + kAdvice);

    // A result that has hints is left alone, so the directive's second pass adds nothing.
    const QJsonObject again = AgentV2Util::withInterfaceHints(result);
    EXPECT_EQ(again, result);

    // The elision of an earlier failure keeps the hints it gets through the same function.
    const QString text = compactJson(failing(kCaller, {diagnostic("struct member speedx not found", 8)}));
    QJsonObject elided;
    ASSERT_TRUE(AgentV2Util::parseJsonObject(AgentV2Util::elideLintResult(text, AgentV2Util::withInterfaceHints),
                                             &elided));
    EXPECT_EQ(hintKeys(elided), QStringList({"fb:FB_Pump", "struct:Recipe"}));
}

// enrichLintResult takes and returns text. Clean results, text that is not JSON and calls without
// a project must come back unchanged, so those checks compare whole strings.
TEST_F(InterfaceHints, EnrichOnlyFailingResultsOfTheActiveMainWindowsProject)
{
    const QString failingText = compactJson(failing(kCaller, {diagnostic("struct member speedx not found", 8)}));
    QJsonObject enriched;
    ASSERT_TRUE(AgentV2Util::parseJsonObject(AgentV2Util::enrichLintResult(failingText), &enriched));
    EXPECT_EQ(hintKeys(enriched), QStringList({"fb:FB_Pump", "struct:Recipe"}));

    const QString clean = compactJson(QJsonObject{{"ok", true}, {"lint_clean", true}, {"content", kCaller}});
    EXPECT_EQ(AgentV2Util::enrichLintResult(clean), clean);
    EXPECT_EQ(AgentV2Util::enrichLintResult("not json"), "not json");

    otherWindow.show();
    QApplication::setActiveWindow(&otherWindow);
    EXPECT_EQ(AgentV2Util::enrichLintResult(failingText), failingText);
    QApplication::setActiveWindow(&mainWindow);
    openProject = nullptr;
    EXPECT_EQ(AgentV2Util::enrichLintResult(failingText), failingText);
}

TEST_F(InterfaceHints, UserTypeSnapshotsAndStructNameLock)
{
    ASSERT_TRUE(call("Write", {{"path", "GLOBAL/UserEnumForm"}, {"content", "TYPE Mode : (Auto, Manual) END_TYPE"}})
                    .value("ok")
                    .toBool());
    struct Case
    {
        const char *path;
        const char *tool;
        QString kind;
        QString byTool;
    };
    // The first two rows show that outer spaces are trimmed, the form name matches in any case and
    // a blank tool name reads back as empty. The last four name no user type: an unknown struct, a
    // path one level too deep, an empty name and a block.
    const Case cases[] = {
        {" GLOBAL/UserStructForm/Recipe ", "Write", "struct", "Write"},
        {"GLOBAL/userstructform/Recipe", "  ", "struct", ""},
        {"GLOBAL/UserEnumForm/Mode", "Upsert", "enum", "Upsert"},
        {"GLOBAL/UserStructForm/Missing", "Write", "", ""},
        {"GLOBAL/UserStructForm/Recipe/speed", "Write", "", ""},
        {"GLOBAL/UserStructForm/", "Write", "", ""},
        {"PLC_0/FB/FB_Pump", "Write", "", ""},
    };
    for (const Case &c : cases) {
        const QJsonObject snapshot = AgentV2Util::userTypeSnapshot(c.path, c.tool);
        EXPECT_EQ(snapshot.value("kind").toString(), c.kind) << c.path;
        EXPECT_EQ(snapshot.value("updated_by_tool").toString(), c.byTool) << c.path;
    }
    const QJsonObject recipe = AgentV2Util::userTypeSnapshot("GLOBAL/UserStructForm/Recipe", "Write");
    EXPECT_EQ(recipe.value("path").toString(), "GLOBAL/UserStructForm/Recipe");
    EXPECT_EQ(recipe.value("fields").toArray().size(), 2);
    // The default of true makes a missing locked key fail here instead of passing as unlocked.
    EXPECT_FALSE(recipe.value("locked").toBool(true));
    EXPECT_EQ(AgentV2Util::userTypeSnapshot("GLOBAL/UserEnumForm/Mode", "").value("members").toArray().size(), 2);

    auto *structs = dynamic_cast<UserTypeAccess *>(project->structForm);
    ASSERT_NE(structs, nullptr);
    EXPECT_TRUE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserStructForm/Recipe", true));
    EXPECT_TRUE(AgentV2Util::userTypeSnapshot("GLOBAL/UserStructForm/Recipe", "").value("locked").toBool());
    EXPECT_EQ(call("Write", {{"path", "GLOBAL/UserStructForm/Recipe"}, {"content", "STRUCT\n a : INT;\nEND_STRUCT"}})
                  .value("error")
                  .toString(),
              "type_locked");
    // Locking a locked struct succeeds as well, and the single unlock that follows undoes both
    // calls.
    EXPECT_TRUE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserStructForm/Recipe", true));
    EXPECT_TRUE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserStructForm/Recipe", false));
    EXPECT_FALSE(AgentV2Util::userTypeSnapshot("GLOBAL/UserStructForm/Recipe", "").value("locked").toBool(true));
    EXPECT_FALSE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserEnumForm/Mode", true));
    EXPECT_FALSE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserStructForm/Missing", true));

    // Without a project from the finder, the path that worked above gives an empty snapshot and
    // cannot be locked.
    otherWindow.show();
    QApplication::setActiveWindow(&otherWindow);
    EXPECT_TRUE(AgentV2Util::userTypeSnapshot("GLOBAL/UserStructForm/Recipe", "Write").isEmpty());
    EXPECT_FALSE(AgentV2Util::setUserStructNameLocked("GLOBAL/UserStructForm/Recipe", true));
}

} // namespace
